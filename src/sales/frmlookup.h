#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTimer;

namespace ravlo {

class frmPOS;
class ReportView;

// Finds a product by browsing or by the start of a column's value and hands its
// code to the sale screen's code box.
class frmLookUp : public QDialog {
    Q_OBJECT
public:
    explicit frmLookUp(frmPOS *pos);

    // Shows these rows (the five look-up columns each).
    void FillListview(const QVector<QStringList> &rows);
    // Reads the next page of the current search onto the end of the list (scrolling to the end does it).
    void fetchMore();
    // Runs the search for the text in the box now (typing runs it ~200 ms after the last key).
    void search();
    void select();

    QComboBox *cboFields;
    QLineEdit *txtSearch;
    ReportView *lvList;
    QPushButton *cmdSelect;
    QPushButton *cmdCancel;
    QTimer *searchTimer;

    static const QString kCaption;

protected:
    void showEvent(QShowEvent *event) override;

private:
    frmPOS *m_pos;
    QString m_recordedCode;
    // The search on show and where its next page starts; empty column: every product.
    QString m_column;
    QString m_typed;
    QString m_lastCode;
    bool m_more = false;
};

} // namespace ravlo
