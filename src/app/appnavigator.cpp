#include "app/appnavigator.h"

#include "foundation/forms.h"

#include "foundation/signedin.h"
#include "mainwindow/mdimain.h"
#include "wallet/frm_ravlo_transactions.h"
#include "wallet/wallethistory.h"

#include <QApplication>

namespace ravlo {

void AppNavigator::showDashboard()
{
    const bool fresh = !Forms::isLoaded<frm_ravlo_transactions>();
    auto *w = Forms::get<frm_ravlo_transactions>();
    if (fresh)
        w->load();
    w->show();
    w->raise();
    w->activateWindow();
}

void AppNavigator::showBackOffice()
{
    // Only an active back-office user gets past the wallet.
    if (!WalletHistory::isBackOfficeUser(SignedIn::gUsername))
        return;
    const bool fresh = !Forms::isLoaded<MDIMain>();
    auto *w = Forms::get<MDIMain>();
    if (fresh && !w->load())
        return;
    w->showMaximized();
    w->raise();
    w->activateWindow();
}

QWidget *AppNavigator::mainWindow() { return Forms::find<MDIMain>(); }

void AppNavigator::endProgram()
{
    QCoreApplication::exit(0);
}

} // namespace ravlo
