#pragma once

#include "masters/masterentrydialog.h"

#include <QDate>

class QComboBox;
class QDateEdit;
class QPlainTextEdit;

namespace ravlo {

class NSDataCombo;

// Creates or modifies one supplier (tblsupplier). The city or town comes from
// the zip-code table and brings its province and zip code along; the button
// beside it adds a zip code.
class frmSupplierAE : public MasterEntryDialog {
    Q_OBJECT
public:
    explicit frmSupplierAE(QWidget *parent = nullptr);

    // Configures the city/town look-up box and reads its rows.
    void InitializeNSD();

    QLineEdit *txtSupplierCD, *txtDescription, *txtSearchTerm;
    QDateEdit *DTStartOn;
    QPlainTextEdit *txtAddress;
    QComboBox *cboStatus;
    QLineEdit *txtContactPerson, *txtBusinessNo, *txtEmailAddress, *txtTeleFaxNo, *txtMobileNo;
    NSDataCombo *txtCityTown;
    QPushButton *cmdNew;
    QLineEdit *txtProvince, *txtZipcode;
    QPlainTextEdit *txtRemarks;

protected:
    void initialize() override;
    void showRecord(const QVariantMap &record) override;
    QVariantMap typedValues() const override;
    QList<QWidget *> requiredBoxes() const override;
    QWidget *firstBox() const override;

private:
    // The start date as stored, kept as it was unless the picker is changed.
    QString m_storedStart;
};

} // namespace ravlo
