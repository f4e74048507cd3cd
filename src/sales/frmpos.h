#pragma once

#include "foundation/retryablewrite.h"
#include "sales/salesbook.h"

#include <QDialog>
#include <QVector>
#include <optional>

class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;

namespace ravlo {

class ReportView;

// The sale screen: one cash sale rung up line by line and saved in one go.
// States: idle (no invoice number), open (F1 drew one), saved (the lines stay
// on view until F1 starts the next sale).
class frmPOS : public QDialog {
    Q_OBJECT
public:
    explicit frmPOS(QWidget *parent = nullptr);

    void FillListviewHeader();
    // Adds the line held in the entry boxes (the product looked up, the quantity typed).
    void FillListview();
    // "NewTrans", "ItemVoid", "CashTend", "SaveTrans", "Close", "Print"; any other word does nothing.
    void CommandPass(const QString &srcPerformWhat);

    // Prints the current sale's receipt on printer; false (after telling why) when it failed.
    bool printReceipt(QPrinter &printer);
    // The sale as it stands on the screen.
    Sale currentSale() const;
    bool isTransactionOpen() const { return !m_invoiceNo.isEmpty() && !m_saved; }
    bool isSaved() const { return m_saved; }

    QLabel *lblInvoiceNo;
    QLabel *lblTotal;
    QLabel *lblTotalAmount;
    QLabel *lblCashTend;
    QLabel *lblChange;
    QLineEdit *txtProductCD;
    QLineEdit *txtDescription;
    QLineEdit *txtUnitPrice;
    QLineEdit *txtQuantity;
    QLineEdit *txtSubTotal;
    ReportView *lvList;
    QPushButton *cmdNewTrans, *cmdItemVoid, *cmdLookup, *cmdCashTend, *cmdPrint, *cmdSave, *cmdClose;

    static const QString kCaption;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void place();
    void newTransaction();
    void lookUpCode();
    // True, after telling the cashier, when the sale already has a line for the code.
    bool refuseDuplicate(const QString &code);
    void enterQuantity();
    void refocusQuantity();
    void itemVoid();
    void saveTransaction();
    void closeScreen();
    void openLookUp();
    void openCashTend();
    void printFromDialog();
    void setTotal(Money total);
    void recomputeTotal();
    void clearSale();
    void warn(const QString &text, int icon = 0);

    QString m_invoiceNo;
    bool m_saved = false;
    RetryableWrite m_write;   // the sale's operation id, kept across retries
    bool m_closing = false;
    QDateTime m_savedAt;
    std::optional<ProductForSale> m_pending;
    QVector<SaleLine> m_lines;   // in the order added; the list may be sorted on view
};

} // namespace ravlo
