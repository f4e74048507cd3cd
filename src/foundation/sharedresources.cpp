/*
 * Shared images and the one save dialog that exports use. ImageList maps 1-based indexes to
 * resource files and builds each icon or pixmap on request. i16x16 and CDExporter are
 * function-local statics, made on the first call and kept for the process. showSave sends the
 * request through Prompter and writes the choice back only when the user did not cancel.
 */
#include "foundation/sharedresources.h"
#include "foundation/prompter.h"

#include <QHash>

namespace ravlo {

QIcon ImageList::icon(int index) const
{
    // Indexes run from 1 to count(); 0, negative or past-the-end indexes give a null icon instead
    // of throwing.
    if (index < 1 || index > count())
        return {};
    return QIcon(m_files.at(index - 1));
}

QPixmap ImageList::pixmap(int index) const
{
    if (index < 1 || index > count())
        return {};
    return QPixmap(m_files.at(index - 1));
}

QString SaveDialog::showSave()
{
    // selectedFilter travels in the request and is read back from r, so the prompter may change
    // it.
    SaveRequest r{dialogTitle, fileName, filters, selectedFilter};
    const QString chosen = Prompter::get().saveFile(r);
    // A cancel leaves the remembered name and filter untouched.
    if (!chosen.isEmpty()) {
        fileName = chosen;
        selectedFilter = r.selectedFilter;
    }
    return chosen;
}

const ImageList &i16x16()
{
    static const ImageList list([] {
        QStringList files;
        // Names are zero-padded to two digits: index 1 is i16_01.png and index 9 is i16_09.png.
        for (int i = 1; i <= 9; ++i)
            files << QStringLiteral(":/images/i16_%1.png").arg(i, 2, 10, QLatin1Char('0'));
        return files;
    }());
    return list;
}

QIcon toolbarIcon(const QString &key)
{
    static const QHash<QString, QString> files{
        {QStringLiteral("Lock"), QStringLiteral("lock")},
        {QStringLiteral("Supplier"), QStringLiteral("supplier")},
        {QStringLiteral("User"), QStringLiteral("user")},
        {QStringLiteral("UserType"), QStringLiteral("usertype")},
        {QStringLiteral("Category"), QStringLiteral("category")},
        {QStringLiteral("Product"), QStringLiteral("product")},
        {QStringLiteral("POS"), QStringLiteral("pos")},
        {QStringLiteral("About_1"), QStringLiteral("about")},
        {QStringLiteral("dashboard"), QStringLiteral("dashboard")},
        {QStringLiteral("transaction"), QStringLiteral("transaction")},
        {QStringLiteral("t_ravlo"), QStringLiteral("ravlo")},
        {QStringLiteral("t_bitcoin"), QStringLiteral("bitcoin")},
        {QStringLiteral("buy_ravlo"), QStringLiteral("buy")},
        {QStringLiteral("sell_ravlo"), QStringLiteral("sell")},
        {QStringLiteral("deposit_ravlo"), QStringLiteral("deposit")},
        {QStringLiteral("convert"), QStringLiteral("convert")},
        {QStringLiteral("profile"), QStringLiteral("profile")},
        {QStringLiteral("password"), QStringLiteral("password")},
        {QStringLiteral("security"), QStringLiteral("security")},
        {QStringLiteral("pandt"), QStringLiteral("pandt")},
        {QStringLiteral("signout"), QStringLiteral("signout")},
        {QStringLiteral("about"), QStringLiteral("about")},
    };
    // An unknown key gives a null QIcon; "About_1" and "about" both give tb_about.png.
    const auto it = files.find(key);
    return it == files.end() ? QIcon() : QIcon(QStringLiteral(":/images/tb_%1.png").arg(*it));
}

SaveDialog &CDExporter()
{
    static SaveDialog dialog;
    return dialog;
}

} // namespace ravlo
