#pragma once

#include <QApplication>

namespace ravlo {

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    // The last guard around every event: handlers report their own failures
    // (connectGuarded, reportErrors), so whatever still escapes one is a fault
    // of the program. It is logged, not shown, and the program goes on.
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace ravlo
