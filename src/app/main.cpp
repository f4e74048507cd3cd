#include "app/application.h"
#include "app/appnavigator.h"
#include "foundation/forms.h"
#include "wallet/frmlogin.h"

int main(int argc, char *argv[])
{
    ravlo::Application app(argc, argv);
    ravlo::AppNavigator navigator;
    ravlo::Navigator::install(&navigator);

    auto *login = ravlo::Forms::get<ravlo::frmLogin>();
    if (!login->load())
        return 0;
    login->show();
    const int rc = app.exec();
    ravlo::Forms::unloadAll();
    return rc;
}
