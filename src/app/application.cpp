#include "app/application.h"

#include "foundation/errors.h"
#include "foundation/terminaltext.h"

#include <QDebug>

namespace ravlo {

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    // The name places the settings and data files. No display name: Qt would add
    // it to every title bar and message box, and captions show exactly their text.
    setApplicationName(QStringLiteral("ravlo"));
    setOrganizationName(QStringLiteral("ravlo"));
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const Failure &e) {
        qCritical().noquote() << "Unhandled failure in an event handler:" << escapeControls(e.number())
                              << escapeControls(e.description());
    } catch (const std::exception &e) {
        qCritical().noquote() << "Unhandled exception in an event handler:"
                              << escapeControls(QString::fromUtf8(e.what()));
    } catch (...) {
        qCritical() << "Unhandled exception of unknown type in an event handler";
    }
    return false;
}

} // namespace ravlo
