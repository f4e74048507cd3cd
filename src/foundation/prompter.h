#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace ravlo {

enum class Icon { None, Information, Exclamation, Critical, Question };
// OkCancelSafe: OK and Cancel with Cancel the default, for a step that cannot be undone.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, OkCancelSafe };
enum class Answer { Ok, Cancel, Yes, No, Retry };

struct SaveRequest {
    QString title;
    QString fileName;          // proposed name (the last one chosen); empty: the dialog opens in Documents
    QStringList filters;       // "Excel Workbook (.xls)", ...
    QString selectedFilter;    // in: the filter offered first; out: the one chosen
};

// Every message box and the save-file dialog go through here, so windows can be
// driven in tests by a scripted implementation.
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual Answer message(const QString &title, const QString &text, Icon icon,
                           Buttons buttons = Buttons::Ok) = 0;
    // Returns the chosen file name, or an empty text when cancelled.
    virtual QString saveFile(SaveRequest &request) = 0;

    static Prompter &get();
    // Installs p (not owned) as the prompter; nullptr restores the dialog-based one.
    static void install(Prompter *p);
};

// The application's implementation: QMessageBox and QFileDialog.
class DialogPrompter : public Prompter {
public:
    Answer message(const QString &title, const QString &text, Icon icon, Buttons buttons) override;
    QString saveFile(SaveRequest &request) override;
};

// A message box titled with the program's title when no title is given.
Answer say(const QString &title, const QString &text, Icon icon, Buttons buttons = Buttons::Ok);

} // namespace ravlo
