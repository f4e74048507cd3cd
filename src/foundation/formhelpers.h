#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace ravlo {

// Centres the window on its screen in one move (negative left/top when larger).
void CenterForm(QWidget *window);
// Shows a child window of the main window maximised and focused.
void ShowChildMaximized(QWidget *window);
// Selects the whole text of a line edit or editable combo box; anything else is left alone.
void SelectAllText(QWidget *control);
// Makes the control select its whole text whenever it gains the focus.
void selectAllOnFocus(QWidget *control);
// Empties every text box (QLineEdit, QTextEdit, QPlainTextEdit) of the window.
void ClearTextBoxes(QWidget *window);
// Links a label to its input: buddy for the access key, and the input's
// accessible name becomes the label's visible text.
void bindLabel(QLabel *label, QWidget *input);
// A push button with its object name, caption and accessible name (the caption
// without its access key). It never acts as a default button: Enter belongs to
// the fields that have an action of their own.
QPushButton *makeButton(QWidget *parent, const QString &objectName, const QString &caption);
// The visible text of a caption with an access key: "&Login Name" -> "Login Name".
QString withoutAccessKey(const QString &caption);
// Shows `mask` for each typed character of a password box.
void usePasswordCharacter(QWidget *lineEdit, char16_t mask);
inline void usePasswordStars(QWidget *lineEdit) { usePasswordCharacter(lineEdit, u'*'); }

} // namespace ravlo
