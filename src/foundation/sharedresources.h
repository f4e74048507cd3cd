#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace ravlo {

// An image list addressed 1-based, as the screens name their pictures.
class ImageList {
public:
    explicit ImageList(QStringList files) : m_files(std::move(files)) {}
    int count() const { return int(m_files.size()); }
    QIcon icon(int index) const;
    QPixmap pixmap(int index) const;

private:
    QStringList m_files;
};

// The save dialog shared by every export. It remembers the last chosen file name
// and filter while the program runs.
class SaveDialog {
public:
    QStringList filters;
    QString selectedFilter;
    QString fileName;
    QString dialogTitle = QStringLiteral("Save As");

    // Shows the dialog; returns the chosen name, empty when cancelled.
    QString showSave();
};

// The 16-pixel images: 1 record row, 2 address book, 3 folder, 4 find, 5 save,
// 6 arrow, 7 signed-in user, 8 transaction history / dashboard, 9 product.
const ImageList &i16x16();
// The 24-pixel toolbar pictures by button key ("Lock", "Supplier", ...).
QIcon toolbarIcon(const QString &key);
SaveDialog &CDExporter();

} // namespace ravlo
