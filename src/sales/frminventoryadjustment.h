#pragma once

#include "foundation/retryablewrite.h"
#include <QStringList>
#include <QVector>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ravlo {

class NSDataCombo;
class ReportView;

// Sets a product's stock count to the count found on the shelf: the product
// list below, the clicked product's details and its new count above.
class frmInventoryAdjustment : public QWidget {
    Q_OBJECT
public:
    explicit frmInventoryAdjustment(QWidget *parent = nullptr);

    // The opening: reads the products ("No records found!" when there are none).
    void load();
    // The field box rebuilt, the focus in the search text.
    void activate();
    void FillListview();
    void ReloadListview();
    void search();
    // Replaces the shown product's count with the typed one.
    void adjust();

    // The code of the row last clicked; empty after every refill.
    QString selectedKey() const { return m_selectedKey; }

    QLineEdit *txtProductCD, *txtDescription, *txtUnitPrice, *txtSellingPrice;
    NSDataCombo *txtCategoryCD, *txtSupplierCD, *txtStatusCD;
    QLineEdit *txtQTY;
    QPlainTextEdit *txtRemarks;
    QPushButton *cmdAdjust;
    QComboBox *cboFields;
    QLabel *picArrow;
    QLineEdit *txtSearch;
    QPushButton *cmdSearch;
    ReportView *lvList;

protected:
    bool event(QEvent *event) override;

private:
    void showRow(int displayRow);

    QVector<QStringList> m_rows;
    RetryableWrite m_write;   // the count's operation id, kept across an unclear failure
    QString m_selectedKey;
};

} // namespace ravlo
