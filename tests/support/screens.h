#pragma once

#include "foundation/forms.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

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

} // namespace ravlo::test
