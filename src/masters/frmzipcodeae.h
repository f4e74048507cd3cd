#pragma once

#include "masters/masterentrydialog.h"

namespace ravlo {

// Creates or modifies one zip code with its city or town and province
// (tblcitytown). The zip code, typed by the user, is the key.
class frmZipCodeAE : public MasterEntryDialog {
    Q_OBJECT
public:
    explicit frmZipCodeAE(QWidget *parent = nullptr);

    QLineEdit *txtZipCode, *txtCityTown, *txtProvince;

protected:
    void showRecord(const QVariantMap &record) override;
    QVariantMap typedValues() const override;
    QList<QWidget *> requiredBoxes() const override;
    QWidget *firstBox() const override;
};

} // namespace ravlo
