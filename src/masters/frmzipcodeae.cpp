/*
 * Builds the zip-code entry form: a three-row grid for the zip code, the city or town, and the
 * province. The boxes are filled from the stored record when modifying and written back as three
 * fields. The zip-code table has no code digits, so load() proposes nothing and the zip code must
 * be typed on create.
 */
#include "masters/frmzipcodeae.h"

#include "foundation/formhelpers.h"

#include <QGridLayout>
#include <QLineEdit>

namespace ravlo {

frmZipCodeAE::frmZipCodeAE(QWidget *parent)
    : MasterEntryDialog({"frmZipCodeAE", MasterEntryStore::zipCodes(), QStringLiteral("Zip Codes"),
                         QStringLiteral("Please fill up all fields provided below. Add/Update zipcode records."),
                         QStringLiteral("&Modification History"),
                         QStringLiteral("New zipcode record has been successfully saved!"), ErrorLabels::spaced(),
                         QString()},
                        parent)
{
    addLabel("lblZipCode", QStringLiteral("ZipCode"), 0, 0);
    txtZipCode = addLineEdit("txtZipCode", 0, 1);
    // With no proposal the box is still bold, and on modify it turns read-only because the zip
    // code is the record's key.
    setCodeBox(txtZipCode);
    addLabel("lblCityTown", QStringLiteral("CityTown"), 1, 0);
    txtCityTown = addLineEdit("txtCityTown", 1, 1);
    addLabel("lblProvince", QStringLiteral("Province"), 2, 0);
    txtProvince = addLineEdit("txtProvince", 2, 1);
    grid()->setColumnMinimumWidth(1, 280);

    chainTabOrder({txtZipCode, txtCityTown, txtProvince});
    // Each box selects its whole text when it is entered, so typing replaces it.
    for (QLineEdit *box : {txtZipCode, txtCityTown, txtProvince})
        selectAllOnFocus(box);
}

void frmZipCodeAE::showRecord(const QVariantMap &r)
{
    txtCityTown->setText(fieldText(r, "CityTown"));
    txtProvince->setText(fieldText(r, "Province"));
    txtZipCode->setText(fieldText(r, "ZipCode"));
}

QVariantMap frmZipCodeAE::typedValues() const
{
    return {{QStringLiteral("ZipCode"), txtZipCode->text()},
            {QStringLiteral("CityTown"), txtCityTown->text()},
            {QStringLiteral("Province"), txtProvince->text()}};
}

// Save checks these in this order: the zip code, then the province, then the city or town, and
// stops at the first empty one.
QList<QWidget *> frmZipCodeAE::requiredBoxes() const { return {txtZipCode, txtProvince, txtCityTown}; }

// The focus starts on the zip code, which on create is empty and must be typed.
QWidget *frmZipCodeAE::firstBox() const { return txtZipCode; }

} // namespace ravlo
