#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QMdiSubWindow;
class QPushButton;

namespace ravlo {

// Centres the window on its screen in one move (negative left/top when larger).
void CenterForm(QWidget *window);
// Shows a child window of the main window maximised and focused.
void ShowChildMaximized(QWidget *window);
// What the user sees of a child of the main window: its subwindow, or the window itself.
QWidget *frameOf(QWidget *window);
// The back-office lists are never made smaller than this, frame included: a
// smaller frame grows back (a minimised one is left alone, and a maximised one
// too unless evenMaximised).
inline constexpr int kListMinWidthTwips = 9195;
inline constexpr int kListMinHeightTwips = 4500;
void keepListMinimum(QWidget *window, bool evenMaximised);
// Runs `activated` whenever the subwindow becomes the active one, while context lives.
void whenSubWindowActivated(QMdiSubWindow *sub, QObject *context, const std::function<void()> &activated);
// Selects the whole text of a line edit, multi-line box or editable combo box; anything else is left alone.
void SelectAllText(QWidget *control);
// Makes the control select its whole text whenever it gains the focus.
void selectAllOnFocus(QWidget *control);
// Empties every text box (QLineEdit, QTextEdit, QPlainTextEdit) of the window.
void ClearTextBoxes(QWidget *window);
// Links a label to its input: buddy for the access key, and the input's
// accessible name becomes the label's visible text. Combo boxes, too, report
// that name, with their text as their value.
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
// The wallet's own password boxes (send, exchange, simple send, profile) show '@'.
inline void usePasswordAt(QWidget *lineEdit) { usePasswordCharacter(lineEdit, u'@'); }

} // namespace ravlo
