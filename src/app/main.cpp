/*
 * Starts the program: loads and installs the settings, installs the navigator that the windows
 * reach each other through, then shows the login form and runs the event loop, unloading every
 * form once the loop ends.
 */
#include "app/application.h"
#include "app/appnavigator.h"
#include "foundation/errors.h"
#include "foundation/forms.h"
#include "foundation/prompter.h"
#include "foundation/settings.h"
#include "wallet/frmlogin.h"

int main(int argc, char *argv[])
{
    ravlo::Application app(argc, argv);
    // A settings fault stops the program before anything opens a database.
    try {
        ravlo::Settings::setCurrent(ravlo::Settings::load());
    } catch (const ravlo::Failure &e) {
        ravlo::say(QStringLiteral("RAVLO"), e.description(), ravlo::Icon::Critical);
        return 1;
    }
    ravlo::AppNavigator navigator;
    ravlo::Navigator::install(&navigator);

    auto *login = ravlo::Forms::get<ravlo::frmLogin>();
    // A login form that fails to load ends the program with status 0, without entering the event
    // loop.
    if (!login->load())
        return 0;
    login->show();
    const int rc = app.exec();
    ravlo::Forms::unloadAll();
    return rc;
}
