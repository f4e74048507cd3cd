#pragma once

#include <QStringList>
#include <QVector>
#include <QMainWindow>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ravlo {

class ReportView;

// The wallet's home window: the signed-in account, its balances, the prices and
// the transaction history. Closing it ends the program. A main window, so
// assistive technology announces it as the application's window.
class frm_ravlo_transactions : public QMainWindow {
    Q_OBJECT
public:
    explicit frm_ravlo_transactions(QWidget *parent = nullptr);

    // Runs once after creation: fills the history ("No Records on the database!"
    // when there is none).
    void load();
    // What every return to the front does: position, search fields, labels, focus.
    void activate();

    // "New", "Update", "Refresh", "Send", "Receive", "Export", "Close"; other words do nothing.
    void CommandPass(const QString &srcPerformWhat);
    void FillListview();
    void ReloadListview();
    void search();

    // Account and price panels
    QLabel *Label12, *lbl_id, *lbl_name, *lbl_email;
    QLabel *Label13, *lbl_balance, *Label10, *Label15, *lbl_bitcoin, *Label14;
    QLabel *Label21, *Label23, *Label22, *Label18, *lbl_ravlo_price, *Label19, *Label20;
    // Navigation column (object names Label11, Label2, Label16, Label3, Label4,
    // Label1, lblBackOffice, Label6)
    QPushButton *navDashboard, *navSendReceive, *navExchange;
    QLabel *navMore;
    QPushButton *navSupport, *navProfile, *navBackOffice, *navLogout;
    // History area
    QLabel *Label17, *lblTitle, *Label5, *picArrow;
    QFrame *shpBar;
    QComboBox *cboFields;
    QLineEdit *txtSearch;
    QPushButton *cmdSearch, *cmdRefresh;
    ReportView *lvList;
    // Commands: New/Update/Delete stay out of sight and disabled; Export and Close are visible.
    QFrame *fraCommands;
    QPushButton *cmdNew, *cmdUpdate, *cmdDelete, *lvButtons_H1, *lvButtons_H2;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildNavigation();
    void buildPanels();
    void buildHistory();
    void navigate(QPushButton *item);

    QVector<QStringList> m_history;   // the rows of the last query
    QPixmap m_background;
};

} // namespace ravlo
