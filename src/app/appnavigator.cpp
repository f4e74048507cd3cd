#include "app/appnavigator.h"

#include "foundation/forms.h"

#include "foundation/signedin.h"
#include "mainwindow/mdimain.h"
#include "masters/masterentries.h"
#include "wallet/frm_ravlo_exchange1.h"
#include "wallet/frm_ravlo_receive.h"
#include "wallet/frm_ravlo_send.h"
#include "wallet/frm_ravlo_transactions.h"
#include "wallet/frmpcategoryae.h"
#include "wallet/wallethistory.h"

#include <QApplication>

namespace ravlo {

namespace {
// The screen's one instance in front; loaded first when it is new, so a
// hidden screen comes back with what was typed.
template <class T>
bool showWalletScreen()
{
    const bool fresh = !Forms::isLoaded<T>();
    T *w = Forms::get<T>();
    if (fresh)
        w->load();
    w->show();
    w->raise();
    w->activateWindow();
    return true;
}
} // namespace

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

bool AppNavigator::showSendForm()
{
    frmPCategoryAE::State = 0;
    return showWalletScreen<frmPCategoryAE>();
}

bool AppNavigator::showExchange() { return showWalletScreen<frm_ravlo_exchange1>(); }

bool AppNavigator::showReceive() { return showWalletScreen<frm_ravlo_receive>(); }

bool AppNavigator::showSimpleSend() { return showWalletScreen<frm_ravlo_send>(); }

void AppNavigator::refreshDashboard()
{
    if (auto *dashboard = Forms::find<frm_ravlo_transactions>())
        dashboard->CommandPass(QStringLiteral("Refresh"));
}

bool AppNavigator::showMasterEntry(const QString &key, int state, const QString &pk)
{
    if (key == QLatin1String("Category")) {
        // The send screen is the category's entry form; its caption and boxes follow State when it is made.
        frmPCategoryAE::State = state;
        frmPCategoryAE::PK = pk;
        Forms::unload<frmPCategoryAE>();
        auto *w = Forms::get<frmPCategoryAE>();
        w->load();
        w->exec();
        return true;
    }
    // Over the dialog in front (the zip-code entry over the supplier entry), else over the main window.
    QWidget *parent = QApplication::activeModalWidget();
    return openMasterEntry(key, state, pk, parent ? parent : mainWindow());
}

void AppNavigator::endProgram()
{
    QCoreApplication::exit(0);
}

} // namespace ravlo
