#include "foundation/prompter.h"
#include "foundation/errors.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QFileDialog>
#include <QMessageBox>

namespace ravlo {

namespace {
Prompter *g_installed = nullptr;

QMessageBox::StandardButtons toQt(Buttons b)
{
    switch (b) {
    case Buttons::Ok: return QMessageBox::Ok;
    case Buttons::OkCancel:
    case Buttons::OkCancelSafe: return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon toQt(Icon i)
{
    switch (i) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}
} // namespace

Prompter &Prompter::get()
{
    static DialogPrompter dialogs;
    return g_installed ? *g_installed : dialogs;
}

void Prompter::install(Prompter *p) { g_installed = p; }

Answer DialogPrompter::message(const QString &title, const QString &text, Icon icon, Buttons buttons)
{
    QMessageBox box(toQt(icon), title.isEmpty() ? QStringLiteral("RAVLO") : title, text,
                    toQt(buttons), QApplication::activeWindow());
    // Texts may hold what a user typed; never interpret them as markup.
    box.setTextFormat(Qt::PlainText);
    if (buttons == Buttons::OkCancelSafe)
        box.setDefaultButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Retry: return Answer::Retry;
    default: return Answer::Cancel;
    }
}

namespace {
// "Excel Workbook (.xls)" lists only files named ".xls" in a file dialog; show
// "(*.xls)" instead and map the choice back to the caller's text.
QString dialogFilter(const QString &filter) { return QString(filter).replace(QStringLiteral("(."), QStringLiteral("(*.")); }

// Where the dialog opens when no file was chosen before: the user's documents,
// else the home folder, never the folder the program was started from.
QString startFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QString suffixOf(const QString &filter)
{
    const int open = filter.indexOf(QStringLiteral("(*."));
    const int close = filter.indexOf(QLatin1Char(')'), open);
    return open < 0 || close < 0 ? QString() : filter.mid(open + 3, close - open - 3);
}
} // namespace

QString DialogPrompter::saveFile(SaveRequest &request)
{
    QStringList shown;
    for (const QString &f : request.filters)
        shown << dialogFilter(f);
    QFileDialog dialog(QApplication::activeWindow(), request.title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(shown);
    const QString first = dialogFilter(request.selectedFilter.isEmpty() ? request.filters.value(0)
                                                                         : request.selectedFilter);
    dialog.selectNameFilter(first);
    // The dialog adds the extension itself, so its overwrite question sees the real name.
    dialog.setDefaultSuffix(suffixOf(first));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString &f) { dialog.setDefaultSuffix(suffixOf(f)); });
    dialog.setDirectory(startFolder());
    // The last chosen name, with its folder: the dialog opens where the last export went.
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const int chosen = shown.indexOf(dialog.selectedNameFilter());
    if (chosen >= 0)
        request.selectedFilter = request.filters.at(chosen);
    return dialog.selectedFiles().constFirst();
}

Answer say(const QString &title, const QString &text, Icon icon, Buttons buttons)
{
    return Prompter::get().message(title.isEmpty() ? QStringLiteral("RAVLO") : title, text, icon, buttons);
}

void showError(const ErrorLabels &labels, const QString &title, const Failure &error)
{
    say(title, labels.format(error), Icon::Exclamation);
}

} // namespace ravlo
