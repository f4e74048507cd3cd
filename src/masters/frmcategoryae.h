#pragma once

#include "masters/masterentrydialog.h"

class QPlainTextEdit;

namespace ravlo {

// Creates or modifies one product category (tblpcategory): the category list's
// entry dialog, and the product entry's way to add a category.
class frmCategoryAE : public MasterEntryDialog {
    Q_OBJECT
public:
    explicit frmCategoryAE(QWidget *parent = nullptr);

    // tblpcategory as this dialog writes it; codes are proposed as "CAT-001".
    static const EntryTable &table();

    QLineEdit *txtCategoryCD, *txtDescription;
    QPlainTextEdit *txtRemarks;

protected:
    void showRecord(const QVariantMap &record) override;
    QVariantMap typedValues() const override;
    QList<QWidget *> requiredBoxes() const override;
    QWidget *firstBox() const override;
};

} // namespace ravlo
