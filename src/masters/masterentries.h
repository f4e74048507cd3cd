#pragma once

#include "foundation/forms.h"

#include <QString>
#include <QWidget>

namespace ravlo {

// Opens the entry dialog of a master list ("Supplier", "UserType", "Zip Codes",
// "User") modally over parent, with State and PK set, and returns when it is
// closed. A fresh dialog each time, so a new code is proposed every time.
// False for a key without such a dialog.
bool openMasterEntry(const QString &key, int state, const QString &pk, QWidget *parent);

// The same for one entry dialog class; one already open is brought to the front.
template <class T>
bool openEntryDialog(int state, const QString &pk, QWidget *parent)
{
    if (T *open = Forms::find<T>(); open && open->isVisible()) {
        open->raise();
        open->activateWindow();
        return true;
    }
    Forms::unload<T>();
    T *w = Forms::get<T>();
    if (parent)
        w->setParent(parent, w->windowFlags());
    w->State = state;
    w->PK = pk;
    w->load();
    // The dialog unloads itself (deleted later), which ends exec().
    w->exec();
    return true;
}

} // namespace ravlo
