#include "foundation/prompter.h"
#include "foundation/errors.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace ravlo {

namespace {
Prompter *g_installed = nullptr;

QMessageBox::StandardButtons toQt(Buttons b)
{
    switch (b) {
    case Buttons::Ok: return QMessageBox::Ok;
    case Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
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
    switch (box.exec()) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Retry: return Answer::Retry;
    default: return Answer::Cancel;
    }
}

QString DialogPrompter::saveFile(SaveRequest &request)
{
    QFileDialog dialog(QApplication::activeWindow(), request.title, request.fileName);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(request.filters);
    if (!request.selectedFilter.isEmpty())
        dialog.selectNameFilter(request.selectedFilter);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    request.selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().constFirst();
}

Answer say(const QString &title, const QString &text, Icon icon, Buttons buttons)
{
    return Prompter::get().message(title.isEmpty() ? QStringLiteral("RAVLO") : title, text, icon, buttons);
}

void showError(const ErrorLabels &labels, const QString &title, const DbError &error)
{
    say(title, labels.format(error), Icon::Exclamation);
}

} // namespace ravlo
