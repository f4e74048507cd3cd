#pragma once

#include <QApplication>

namespace ravlo {

// Reports a failure that escapes an event handler instead of letting it end the
// process: the program never crashes on a database or mail error.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace ravlo
