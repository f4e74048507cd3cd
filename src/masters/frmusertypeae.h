#pragma once

#include "masters/masterentrydialog.h"

class QPlainTextEdit;

namespace ravlo {

// Creates or modifies one user type, a title of back-office users (tbldesignation).
class frmUserTypeAE : public MasterEntryDialog {
    Q_OBJECT
public:
    explicit frmUserTypeAE(QWidget *parent = nullptr);

    QLineEdit *txtDesignationCD, *txtDescription;
    QPlainTextEdit *txtRemarks;

protected:
    void showRecord(const QVariantMap &record) override;
    QVariantMap typedValues() const override;
    QList<QWidget *> requiredBoxes() const override;
    QWidget *firstBox() const override;
};

} // namespace ravlo
