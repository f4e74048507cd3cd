/*
 * Small widget helpers shared by the application's windows: placement and minimum size of MDI
 * child frames, text selection and clearing, label binding with accessible names, buttons and
 * password masks. Two pieces of process-wide state live here. bindLabel installs the combo-box
 * accessibility factory once, on its first call. usePasswordCharacter keeps one proxy style per
 * mask character, parented to the application and shared by every box that uses that mask.
 */
#include "foundation/formhelpers.h"

#include "foundation/twips.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QApplication>
#include <QHash>
#include <QPointer>

namespace ravlo {

void CenterForm(QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // geometry() is the whole screen, and frameGeometry includes the window decoration. Example: a
    // 1920x1080 screen at 0,0 and an 800x600 frame give move(560, 240).
    const QRect area = screen->geometry();
    const QSize size = window->frameGeometry().size();
    window->move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}

QWidget *frameOf(QWidget *window)
{
    // A window inside a QMdiSubWindow is sized and shown through that subwindow.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        return sub;
    return window;
}

void keepListMinimum(QWidget *window, bool evenMaximised)
{
    QWidget *frame = frameOf(window);
    if (frame->isMinimized() || (frame->isMaximized() && !evenMaximised))
        return;
    const int minWidth = twipsToPixels(kListMinWidthTwips, window);
    const int minHeight = twipsToPixels(kListMinHeightTwips, window);
    if (frame->width() < minWidth || frame->height() < minHeight)
        frame->resize(qMax(frame->width(), minWidth), qMax(frame->height(), minHeight));
}

void whenSubWindowActivated(QMdiSubWindow *sub, QObject *context, const std::function<void()> &activated)
{
    QObject::connect(sub, &QMdiSubWindow::windowStateChanged, context,
                     [activated](Qt::WindowStates before, Qt::WindowStates now) {
                         // Only the step from inactive to active counts, so other state changes of
                         // an already active subwindow do not rerun it.
                         if (!(before & Qt::WindowActive) && (now & Qt::WindowActive))
                             activated();
                     });
}

void ShowChildMaximized(QWidget *window)
{
    QWidget *frame = window;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        frame = sub;
    frame->show();
    frame->showMaximized();
    // Focus goes to the inner window rather than to the subwindow frame.
    window->setFocus();
}

void SelectAllText(QWidget *control)
{
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->selectAll();
    else if (auto *combo = qobject_cast<QComboBox *>(control); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
    else if (auto *box = qobject_cast<QPlainTextEdit *>(control))
        box->selectAll();
}

namespace {
class SelectAllOnFocus : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn) {
            auto *w = static_cast<QWidget *>(watched);
            // After the mouse press that gave the focus has placed the cursor.
            QTimer::singleShot(0, w, [w] { SelectAllText(w); });
            SelectAllText(w);
        }
        // Returning false lets the widget handle the focus event as usual.
        return false;
    }
};
} // namespace

void selectAllOnFocus(QWidget *control)
{
    // The filter is the control's child, so it is deleted with the control.
    control->installEventFilter(new SelectAllOnFocus(control));
}

void ClearTextBoxes(QWidget *window)
{
    // Clearing a text editor rebuilds its inner objects, so pick the boxes first.
    QList<QPointer<QWidget>> boxes;
    for (QWidget *child : window->findChildren<QWidget *>()) {
        // The line edit inside an editable combo box is skipped, so combo boxes keep their text.
        const bool comboEdit = qobject_cast<QComboBox *>(child->parentWidget()) != nullptr;
        if ((qobject_cast<QLineEdit *>(child) && !comboEdit) || qobject_cast<QTextEdit *>(child)
            || qobject_cast<QPlainTextEdit *>(child))
            boxes << child;
    }
    // QPointer becomes null if clearing an earlier box deleted this one, and qobject_cast on null
    // then matches nothing.
    for (const QPointer<QWidget> &box : boxes) {
        if (auto *e = qobject_cast<QLineEdit *>(box.data()))
            e->clear();
        else if (auto *t = qobject_cast<QTextEdit *>(box.data()))
            t->clear();
        else if (auto *p = qobject_cast<QPlainTextEdit *>(box.data()))
            p->clear();
    }
}

QString withoutAccessKey(const QString &caption)
{
    QString out;
    for (int i = 0; i < caption.size(); ++i) {
        // An ampersand takes the next character literally: "&Login" gives "Login", "&&" gives "&",
        // and a trailing "&" is kept.
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size()) {
            ++i;
        }
        out += caption.at(i);
    }
    return out;
}

QPushButton *makeButton(QWidget *parent, const QString &objectName, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(objectName);
    b->setAccessibleName(withoutAccessKey(caption));
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

namespace {
// Qt names a combo box on Linux by the text it shows, so two boxes that both
// show "Select" sound alike. Here a combo box is named by its label (its
// accessible name) and its text is its value, as for a text box.
class ComboAccessible : public QAccessibleWidget {
public:
    explicit ComboAccessible(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        // Value always reports the current text, while Name falls back to it only when the widget
        // has no name.
        if (t == QAccessible::Value)
            return combo()->currentText();
        QString s = QAccessibleWidget::text(t);
        // Nothing else to go by: the text is better than silence.
        if (t == QAccessible::Name && s.isEmpty())
            s = combo()->currentText();
        return s;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        // Reads true only while the popup list is open.
        s.expanded = combo()->view()->isVisible();
        s.editable = combo()->isEditable();
        return s;
    }
    QStringList actionNames() const override
    {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        // Both actions open the popup; any other action goes to the base class.
        if (action == showMenuAction() || action == pressAction())
            combo()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QComboBox *combo() const { return static_cast<QComboBox *>(widget()); }
};

QAccessibleInterface *comboAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("QComboBox") && object && object->isWidgetType())
        return new ComboAccessible(static_cast<QComboBox *>(object));
    // Null lets Qt try its other factories, so only combo boxes get this interface.
    return nullptr;
}
} // namespace

void bindLabel(QLabel *label, QWidget *input)
{
    // Installed once; it comes before Qt's own, installed with the application.
    static const bool namesCombos = [] {
        QAccessible::installFactory(comboAccessible);
        return true;
    }();
    Q_UNUSED(namesCombos);
    label->setBuddy(input);
    // Example: a label "&Login Name " names the input "Login Name".
    input->setAccessibleName(withoutAccessKey(label->text()).trimmed());
    // A combo box announces itself while it is built, which can come before the
    // first label: Qt's interface made then is dropped, so the next one is ours.
    if (qobject_cast<QComboBox *>(input)) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(input);
        // Only Qt's interface is deleted; ours is kept, so repeated calls do not recreate it.
        if (iface && !dynamic_cast<ComboAccessible *>(iface))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    }
}

namespace {
class MaskStyle : public QProxyStyle {
public:
    explicit MaskStyle(char16_t mask) : m_mask(mask) {}
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *ret) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return m_mask;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }

private:
    char16_t m_mask;
};
} // namespace

void usePasswordCharacter(QWidget *lineEdit, char16_t mask)
{
    // One style per mask for all password boxes, alive as long as the application.
    static QHash<char16_t, QPointer<MaskStyle>> styles;
    // operator[] inserts an empty pointer for a new mask, and a QPointer also empties if its style
    // was deleted; either way a new style is built.
    QPointer<MaskStyle> &style = styles[mask];
    if (!style) {
        style = new MaskStyle(mask);
        style->setParent(qApp);
    }
    lineEdit->setStyle(style);
}
} // namespace ravlo
