#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace ravlo {

class CtlLiner;

// The About box: title, version, maker and the copyright warning.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);

    // Creates the box, shows it modal and deletes it once closed.
    static void showModal(QWidget *parent);

    QLabel *picIcon;
    QLabel *lblTitle;
    QLabel *lblVersion;
    QLabel *lblDescription;
    QLabel *lblContact;
    QLabel *picWarning;
    QLabel *lblDisclaimer;
    CtlLiner *CtlLiner1;
    QPushButton *cmdOK;
};

} // namespace ravlo
