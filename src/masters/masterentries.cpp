/*
 * Maps a master list's key to its entry dialog class and opens that dialog through
 * openEntryDialog.
 */
#include "masters/masterentries.h"

#include "masters/frmbackofficeuserae.h"
#include "masters/frmsupplierae.h"
#include "masters/frmusertypeae.h"
#include "masters/frmzipcodeae.h"

namespace ravlo {

bool openMasterEntry(const QString &key, int state, const QString &pk, QWidget *parent)
{
    if (key == QLatin1String("Supplier"))
        return openEntryDialog<frmSupplierAE>(state, pk, parent);
    if (key == QLatin1String("UserType"))
        return openEntryDialog<frmUserTypeAE>(state, pk, parent);
    if (key == QLatin1String("Zip Codes"))
        return openEntryDialog<frmZipCodeAE>(state, pk, parent);
    if (key == QLatin1String("User"))
        return openEntryDialog<frmBackOfficeUserAE>(state, pk, parent);
    // The comparisons are exact and case-sensitive, so "supplier" or an unknown key opens nothing.
    return false;
}

} // namespace ravlo
