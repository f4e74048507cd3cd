#pragma once

#include <QString>

class QWidget;

namespace ravlo {

// Opens the entry dialog of a master list ("Supplier", "UserType", "Zip Codes",
// "User") modally over parent, with State and PK set, and returns when it is
// closed. A fresh dialog each time, so a new code is proposed every time.
// False for a key without such a dialog.
bool openMasterEntry(const QString &key, int state, const QString &pk, QWidget *parent);

} // namespace ravlo
