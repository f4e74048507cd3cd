#pragma once

#include "foundation/errors.h"
#include "foundation/retryablewrite.h"
#include "masters/masterentrystore.h"

#include <QDialog>
#include <QVariantMap>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ravlo {

// What the entry dialogs (supplier, user type, zip code, back-office user,
// product) share: the header band, State and PK, the load (caption, proposed code,
// record), the required-field walk, the save with its history, Enter as Tab,
// the modification history and the unloading that refreshes the list.
class MasterEntryDialog : public QDialog {
    Q_OBJECT
public:
    // Set by the caller before load(): 0 = create new entry, 1 = modify the record PK.
    int State = 0;
    QString PK;

    // Once, after State and PK are set. A failure is shown in the load's error
    // form; the dialog still opens with the boxes filled as far as it got.
    void load();
    // Save: the required fields, then the INSERT or UPDATE. A refused statement
    // is shown and the dialog stays open with what was typed.
    void save();
    // The record's history, newest first.
    void showHistory();

    QPushButton *cmdHistory, *cmdSave, *cmdCancel;

protected:
    struct Setup {
        const char *objectName;
        const EntryTable &table;
        QString listKey;           // the list refreshed on unloading (Navigator::refreshMasterList)
        QString bandText;          // the header band's text
        QString historyCaption;    // "Modification &History"
        QString insertedMessage;   // after an INSERT
        ErrorLabels loadLabels;    // the load's error form, also for a refused save
        QString loadTitle;         // empty: the caption at that moment
        QString modifiedMessage = QStringLiteral("Information saved successfully!");   // after an UPDATE
        // A refused save: this text (error icon) with the error in the load's form
        // under it; empty: the error alone, in the load's form.
        QString saveFailedMessage;
    };
    explicit MasterEntryDialog(const Setup &setup, QWidget *parent = nullptr);

    // The form's own part of the load; State 1 gets the stored record.
    virtual void initialize() {}
    virtual void showRecord(const QVariantMap &record) = 0;
    // The values to write: field -> text, the key included.
    virtual QVariantMap typedValues() const = 0;
    // The boxes that must not be empty, in the form's control order.
    virtual QList<QWidget *> requiredBoxes() const = 0;
    // The box that gets the focus when the dialog comes up.
    virtual QWidget *firstBox() const = 0;
    // Checks of the form's own before the required fields; false stops the
    // save (after telling the user).
    virtual bool checkTyped() { return true; }

    // Where the form puts its labels and boxes.
    QGridLayout *grid() const { return m_grid; }
    // A label bound to its box, in the grid.
    QLabel *addLabel(const char *name, const QString &text, int row, int column);
    QLineEdit *addLineEdit(const char *name, int row, int column, int columnSpan = 1);
    // Puts a box in the grid and binds the label in the cell to its left, which it returns (or null).
    QLabel *placeBox(QWidget *box, int row, int column, int columnSpan = 1);
    // A multi-line box with a vertical scroll bar; Tab leaves it, and entering it selects its text.
    QPlainTextEdit *addMultiLine(const char *name, int row, int column, int columnSpan = 1);
    // The code box: bold brown, proposed on create, read-only when modifying.
    void setCodeBox(QLineEdit *box);
    // Enter in these controls also moves the focus to the next control; it is
    // still handled by the control, so a multi-line box gets its new line. A
    // look-up box reports its keys itself and is followed through that.
    void enterMovesFocus(const QList<QWidget *> &controls);
    // Fixes the tab order (and so the order Enter moves in): the form's controls, then the buttons.
    void chainTabOrder(const QList<QWidget *> &controls);

    // Unloads the dialog and refreshes its list; once, however it closes.
    void unload();
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Setup m_setup;
    QGridLayout *m_grid;
    QLineEdit *m_codeBox = nullptr;
    QString m_proposed;   // the code proposed on load (State 0)
    bool m_unloading = false;
    RetryableWrite m_write;   // the save's operation id, kept across an unclear failure
    bool m_forwardingEnter = false;
};

// The text a required box holds (line edit, multi-line box, combo box).
QString boxText(const QWidget *box);
// A stored field as text; NULL gives an empty text.
QString fieldText(const QVariantMap &record, const char *field);
// The status drop-down list: "ACTIVE" (chosen) and "INACTIVE", no typing.
QComboBox *makeStatusBox(QWidget *parent);
// Selects the status entry with that text; a stored status that is not offered fails.
void selectStatus(QComboBox *box, const QString &status);

} // namespace ravlo
