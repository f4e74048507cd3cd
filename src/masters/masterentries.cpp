#include "masters/masterentries.h"

#include "foundation/forms.h"
#include "masters/frmbackofficeuserae.h"
#include "masters/frmsupplierae.h"
#include "masters/frmusertypeae.h"
#include "masters/frmzipcodeae.h"

namespace ravlo {

namespace {

template <class T>
bool open(int state, const QString &pk, QWidget *parent)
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

} // namespace

bool openMasterEntry(const QString &key, int state, const QString &pk, QWidget *parent)
{
    if (key == QLatin1String("Supplier"))
        return open<frmSupplierAE>(state, pk, parent);
    if (key == QLatin1String("UserType"))
        return open<frmUserTypeAE>(state, pk, parent);
    if (key == QLatin1String("Zip Codes"))
        return open<frmZipCodeAE>(state, pk, parent);
    if (key == QLatin1String("User"))
        return open<frmBackOfficeUserAE>(state, pk, parent);
    return false;
}

} // namespace ravlo
