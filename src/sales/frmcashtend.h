#pragma once

#include "foundation/money.h"

#include <QDialog>

class QLineEdit;

namespace ravlo {

class frmPOS;

// The cash handed over for the sale: Enter writes the tender and the change into
// the sale screen's footer; Esc leaves it as it was.
class frmCashTend : public QDialog {
    Q_OBJECT
public:
    explicit frmCashTend(frmPOS *pos);
    ~frmCashTend() override;

    QLineEdit *txtCashTend;
    Money CASH_TEND;
    Money CASH_CHANGE;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reformat();
    void tender();

    frmPOS *m_pos;
    QString m_shown;   // the box's text after the last reformatting
};

} // namespace ravlo
