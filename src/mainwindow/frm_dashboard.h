#pragma once

#include <QPixmap>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ravlo {

// A dashboard laid out inside the main window; it only shows the layout and
// reacts to nothing, so its boxes are read-only and its button is disabled.
class frm_dashboard : public QWidget {
    Q_OBJECT
public:
    explicit frm_dashboard(QWidget *parent = nullptr);

    QLabel *lblDashboard;
    QLabel *lblSendReceive;
    QLabel *lblExchange;
    QLabel *lblMore;
    QLabel *lblSupport;
    QLabel *lblProfile;
    QLabel *lblLogout;
    QLabel *lblTitle;
    QLabel *lblAddress;
    QLineEdit *txtAddress;
    QLabel *lblAmount;
    QLineEdit *txtAmount;
    QLabel *lblTotal;
    QLineEdit *txtTotal;
    QLabel *lblPassword;
    QLineEdit *txtPassword;
    QPushButton *cmdSend;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_background;
};

} // namespace ravlo
