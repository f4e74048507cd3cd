#include "app/application.h"

#include "foundation/errors.h"

namespace ravlo {

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("ravlo"));
    setOrganizationName(QStringLiteral("ravlo"));
    setApplicationDisplayName(QStringLiteral("RAVLO"));
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const DbError &e) {
        showError(ErrorLabels::spaced(), QStringLiteral("RAVLO"), e);
    } catch (const std::exception &e) {
        showError(ErrorLabels::spaced(), QStringLiteral("RAVLO"),
                  DbError(QStringLiteral("0"), QString::fromUtf8(e.what())));
    }
    return false;
}

} // namespace ravlo
