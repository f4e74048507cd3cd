#pragma once

#include "foundation/forms.h"
#include "foundation/reportview.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QStringList>

namespace ravlo::test {

// After each test: unloads the registered forms and deletes the dialogs a test
// left open. Deleting one dialog may delete others it owns, hence the guards.
inline void closeLeftWindows()
{
    Forms::unloadAll();
    QList<QPointer<QWidget>> left;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog *>(w))
            left << w;
    for (const QPointer<QWidget> &w : left)
        delete w.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A registered screen loaded, shown and activated, as the navigator opens it.
template <class T>
T *openScreen()
{
    T *w = Forms::get<T>();
    w->load();
    w->show();
    w->activate();
    return w;
}

// The texts of one column of a list, top to bottom as shown.
inline QStringList columnTexts(const ReportView &view, int c)
{
    QStringList texts;
    for (int r = 0; r < view.rowCount(); ++r)
        texts << view.text(r, c);
    return texts;
}

} // namespace ravlo::test
