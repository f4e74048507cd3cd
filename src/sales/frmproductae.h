#pragma once

#include "masters/masterentrydialog.h"

class QPlainTextEdit;

namespace ravlo {

class NSDataCombo;
class PriceBox;

// Creates or modifies one product (tblproduct). Category, supplier and status
// come from their tables; the buttons beside the first two add one.
class frmProductAE : public MasterEntryDialog {
    Q_OBJECT
public:
    explicit frmProductAE(QWidget *parent = nullptr);

    // Configures the three look-up boxes and reads their rows.
    void InitializeNSD();

    QLineEdit *txtProductCD, *txtDescription;
    NSDataCombo *txtCategoryCD, *txtSupplierCD, *txtStatusCD;
    QPushButton *cmdNewCategory, *cmdNewSupplier;
    PriceBox *txtUnitPrice, *txtSellingPrice;
    QPlainTextEdit *txtRemarks;

protected:
    void initialize() override;
    void showRecord(const QVariantMap &record) override;
    QVariantMap typedValues() const override;
    QList<QWidget *> requiredBoxes() const override;
    QWidget *firstBox() const override;
    // Refuses a price that is not an amount.
    bool checkTyped() override;

private:
    PriceBox *addPriceBox(const char *name, int row, int column);
    QPushButton *addNewButton(const char *name, NSDataCombo *combo, int row);
};

} // namespace ravlo
