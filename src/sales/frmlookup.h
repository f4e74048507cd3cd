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
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Enter in the search box: the search typed so far, then the first match.
    void goToFirstMatch();
    // Hands over the code of this display row.
    void handOver(int row);

    frmPOS *m_pos;
    QString m_recordedCode;
    // The search on show and where its next page starts; empty column: every product.
    QString m_column;
    QString m_typed;
    QString m_lastCode;
    bool m_more = false;
    // The context of every connection that reads the members above. Declared
    // last, it is destroyed first, so a signal raised while ~QDialog destroys
    // the list (the scroll bar moving) no longer reaches them.
    QObject m_alive;
};

} // namespace ravlo
