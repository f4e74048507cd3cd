#pragma once

#include "masters/masterentrydialog.h"

class QComboBox;
class QPlainTextEdit;

namespace ravlo {

class NSDataCombo;

// Creates or modifies one back-office user (tbluser): code, full name, login
// name, user type from the user-type table, status and remarks.
class frmBackOfficeUserAE : public MasterEntryDialog {
    Q_OBJECT
public:
    explicit frmBackOfficeUserAE(QWidget *parent = nullptr);

    QLineEdit *txtUserCD, *txtFullname, *txtUsername;
    NSDataCombo *cboDesignation;
    QComboBox *cboStatus;
    QPlainTextEdit *txtRemarks;

protected:
    void initialize() override;
    void showRecord(const QVariantMap &record) override;
    QVariantMap typedValues() const override;
    QList<QWidget *> requiredBoxes() const override;
    QWidget *firstBox() const override;
};

} // namespace ravlo
