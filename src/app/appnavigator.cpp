#include "app/appnavigator.h"

#include "foundation/forms.h"
#include "foundation/formhelpers.h"
#include "foundation/settings.h"

#include "foundation/signedin.h"
#include "mainwindow/mdimain.h"
#include "masters/frmcategoryae.h"
#include "masters/masterentries.h"
#include "masters/masterlist.h"
#include "sales/frminventoryadjustment.h"
#include "sales/frmpos.h"
#include "sales/frmproduct.h"
#include "sales/frmproductae.h"
#include "sales/stocklists.h"
#include "wallet/autolock.h"
#include "wallet/frm_ravlo_exchange1.h"
#include "wallet/frm_ravlo_receive.h"
#include "wallet/frm_ravlo_send.h"
#include "wallet/frm_ravlo_support.h"
#include "wallet/frm_ravlo_transactions.h"
#include "wallet/frmlock.h"
#include "wallet/frmpcategoryae.h"
#include "wallet/frmuserae.h"
#include "wallet/wallethistory.h"

#include <QApplication>

namespace ravlo {

namespace {
// The form's one instance, loaded first when it is new, so a hidden form comes
// back with what was typed.
template <class T>
T *loadedForm()
{
    const bool fresh = !Forms::isLoaded<T>();
    T *w = Forms::get<T>();
    if (fresh)
        w->load();
    return w;
}

// The screen's one instance in front.
template <class T>
bool showWalletScreen()
{
    T *w = loadedForm<T>();
    w->show();
    w->raise();
    w->activateWindow();
    return true;
}

// A back-office window as a child of the main window, read as it opens.
template <class T>
T *showChild(bool maximised)
{
    auto *main = Forms::find<MDIMain>();
    if (!main)
        return nullptr;
    T *w = loadedForm<T>();
    main->showChild(w);
    if (maximised)
        ShowChildMaximized(w);
    return w;
}

// The sizable master lists open maximised.
template <class T>
MasterList *showMasterList()
{
    T *w = showChild<T>(false);
    if (w && w->table().window == MasterTable::Window::Sizable)
        ShowChildMaximized(w);
    return w;
}

template <class T>
MasterList *findMasterList()
{
    return Forms::find<T>();
}

struct MasterListClass {
    const MasterTable &(*table)();
    MasterList *(*find)();
    MasterList *(*show)();
};

const MasterListClass *masterListClass(const QString &key)
{
    static const MasterListClass classes[] = {
        {&MasterTables::supplier, &findMasterList<frmSupplier>, &showMasterList<frmSupplier>},
        {&MasterTables::category, &findMasterList<frmPCategory>, &showMasterList<frmPCategory>},
        {&MasterTables::userType, &findMasterList<frmUserType>, &showMasterList<frmUserType>},
        {&MasterTables::zipCode, &findMasterList<frmZipCode>, &showMasterList<frmZipCode>},
        {&MasterTables::user, &findMasterList<frmUser>, &showMasterList<frmUser>},
        {&MasterTables::product, &findMasterList<frmProduct>, &showMasterList<frmProduct>},
    };
    for (const MasterListClass &c : classes)
        if (c.table().key == key)
            return &c;
    return nullptr;
}

} // namespace

void AppNavigator::showDashboard()
{
    showWalletScreen<frm_ravlo_transactions>();
    // The login brings the dashboard first: from then on the wallet locks itself.
    AutoLock::install(std::chrono::minutes(Settings::current().security.lockAfterMinutes));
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

bool AppNavigator::showSendForm() { return showWalletScreen<frmPCategoryAE>(); }

bool AppNavigator::showProfileForm(const QString &pk)
{
    frmUserAE::State = 1;
    frmUserAE::PK = pk;
    // A hidden create-mode form would show empty boxes that save nothing.
    if (auto *form = Forms::find<frmUserAE>(); form && form->loadedState() != 1)
        Forms::unloadWidget(form);
    return showWalletScreen<frmUserAE>();
}

bool AppNavigator::showExchange() { return showWalletScreen<frm_ravlo_exchange1>(); }

bool AppNavigator::showReceive() { return showWalletScreen<frm_ravlo_receive>(); }

bool AppNavigator::showSimpleSend() { return showWalletScreen<frm_ravlo_send>(); }

void AppNavigator::refreshDashboard()
{
    if (auto *dashboard = Forms::find<frm_ravlo_transactions>())
        dashboard->CommandPass(QStringLiteral("Refresh"));
}

bool AppNavigator::showSupport() { return showWalletScreen<frm_ravlo_support>(); }

bool AppNavigator::showLockScreen() { return frmLock::lockWallet(*this); }

bool AppNavigator::showBackOfficeWindow(const QString &key)
{
    if (const MasterListClass *c = masterListClass(key))
        return c->show() != nullptr;
    if (key == QLatin1String("POS")) {
        // Modal and on its own, not a child of the main window; each opening starts idle.
        Forms::unload<frmPOS>();
        Forms::get<frmPOS>()->exec();
        return true;
    }
    if (key == QLatin1String("Inventory Adjustment"))
        return showChild<frmInventoryAdjustment>(true) != nullptr;
    if (key == QLatin1String("Critical Stock Checker"))
        return showChild<frmCSList>(true) != nullptr;
    if (key == QLatin1String("Out of Stock List"))
        return showChild<frmOSList>(true) != nullptr;
    return false;
}

void AppNavigator::refreshMasterList(const QString &key)
{
    const MasterListClass *c = masterListClass(key);
    if (!c)
        return;
    // A list that was closed reads the whole table as it opens.
    if (MasterList *w = c->find())
        w->CommandPass(QStringLiteral("Refresh"));
    else
        c->show();
}

bool AppNavigator::showMasterEntry(const QString &key, int state, const QString &pk)
{
    // Over the dialog in front (the zip-code entry over the supplier entry), else over the main window.
    QWidget *parent = QApplication::activeModalWidget();
    if (!parent)
        parent = mainWindow();
    if (key == QLatin1String("Product"))
        return openEntryDialog<frmProductAE>(state, pk, parent);
    if (key == QLatin1String("Category"))
        return openEntryDialog<frmCategoryAE>(state, pk, parent);
    return openMasterEntry(key, state, pk, parent);
}

void AppNavigator::endProgram()
{
    QCoreApplication::exit(0);
}

} // namespace ravlo
