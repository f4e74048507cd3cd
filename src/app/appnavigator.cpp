#include "app/appnavigator.h"

#include "foundation/forms.h"

#include "wallet/frm_ravlo_transactions.h"
#include "wallet/wallethistory.h"
#include "foundation/signedin.h"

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
}

QWidget *AppNavigator::mainWindow() { return nullptr; }

void AppNavigator::endProgram()
{
    QCoreApplication::exit(0);
}

} // namespace ravlo
