/*
 * The dashboard window holds the navigation column, the balance and price cards and the
 * transaction history with its search, refresh, export and close commands. The constructor builds
 * these in three steps and then sets the tab order. load() reads the history once. Each window
 * activation copies the sign-in values into the labels and refills the search-field box from the
 * list's column headers. m_history holds the rows on display and is replaced by search results or
 * by a reload. The buttons funnel through CommandPass or navigate(), and closing this window ends
 * the program.
 */
#include "wallet/frm_ravlo_transactions.h"

#include "foundation/errors.h"
#include "foundation/exportflow.h"
#include "foundation/formhelpers.h"
#include "foundation/forms.h"
#include "foundation/guarded.h"
#include "foundation/navigator.h"
#include "foundation/prompter.h"
#include "foundation/reportview.h"
#include "foundation/sharedresources.h"
#include "foundation/signedin.h"
#include "foundation/twips.h"
#include "wallet/wallethistory.h"
#include "wallet/walletcolumn.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace ravlo {

namespace {
// This title is used for the window and as the caption of every message it shows.
const QString kTitle = QStringLiteral("Dashboard");

const char *kCardStyle = "QFrame { background: white; border: 1px solid #d5dde6; border-radius: 6px; }";
} // namespace

frm_ravlo_transactions::frm_ravlo_transactions(QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frm_ravlo_transactions"));
    setWindowTitle(kTitle);
    // Closing deletes the window, and closeEvent ends the program as well.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(i16x16().icon(8));
    // At 96 dpi, where 15 twips make a pixel, 18120 by 9345 twips is 1208 by 623 pixels.
    setFixedSize(twipsToPixels(18120, this), twipsToPixels(9345, this));
    m_background = QPixmap(QStringLiteral(":/images/dashboard_bg.png"));

    buildNavigation();
    buildPanels();
    buildHistory();

    // The navigation items were chained in buildNavigation; this continues the order through the
    // history controls.
    setTabOrder(txtSearch, cmdSearch);
    setTabOrder(cmdSearch, cmdRefresh);
    setTabOrder(cmdRefresh, lvButtons_H1);
    setTabOrder(lvButtons_H1, lvButtons_H2);
    setTabOrder(lvButtons_H2, cboFields);
    setTabOrder(cboFields, lvList);
}

void frm_ravlo_transactions::buildNavigation()
{
    buildNavColumnInto(this, 560);
    // The dashboard item is marked as the current one through a dynamic property that style sheets
    // can select on.
    navDashboard->setProperty("current", true);
    navBackOffice = navItem(this, "lblBackOffice", QStringLiteral("Back Office"), 372);
    // The item stays hidden until load() learns whether the signed-in user is a back office user.
    navBackOffice->setVisible(false);
    // Back Office is inserted between Profile and Logout in the tab order.
    setTabOrder(navProfile, navBackOffice);
    setTabOrder(navBackOffice, navLogout);
    for (QPushButton *item : {navDashboard, navSendReceive, navExchange, navSupport, navProfile, navBackOffice, navLogout}) {
        // The screens behind these items read the database.
        connectGuarded(item, &QPushButton::clicked, this, ErrorLabels::brief(), kTitle, [this, item] { navigate(item); });
    }
}

void frm_ravlo_transactions::buildPanels()
{
    placedLabel(this, "lblHeading", QStringLiteral("Dashboard"), {224, 16, 400, 32},
          "color: #0b2545; font-size: 17pt; font-weight: bold;");
    placedLabel(this, "lblSubHeading", QStringLiteral("Balances, prices and your transaction history"),
          {225, 52, 400, 20}, "color: #5b6b7c;");

    const char *key = "color: #5b6b7c;";
    const char *value = "color: #0b2545; font-weight: bold;";
    Label18 = placedLabel(this, "Label18", QStringLiteral("Ravlo Coin Price: "), {880, 22, 140, 22}, key);
    lbl_ravlo_price = placedLabel(this, "lbl_ravlo_price", QString(), {1020, 22, 170, 22}, value);
    Label19 = placedLabel(this, "Label19", QStringLiteral("BITCOIN Price: "), {880, 48, 140, 22}, key);
    Label20 = placedLabel(this, "Label20", QString(), {1020, 48, 170, 22}, value);
    // The captions are right-aligned, so they end next to their values.
    for (QLabel *l : {Label18, Label19})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto card = [this](const char *name, int x) {
        auto *f = new QFrame(this);
        f->setObjectName(QString::fromLatin1(name));
        f->setStyleSheet(QString::fromLatin1(kCardStyle));
        f->setGeometry(px96(x, this), px96(104, this), px96(312, this), px96(84, this));
        // The card is pushed below its siblings, so the captions and amounts placed over it stay
        // visible.
        f->lower();
        return f;
    };
    card("fraRavlo", 224);
    card("fraBitcoin", 552);
    card("fraKestro", 880);
    const char *caption = "color: #5b6b7c; font-size: 8pt; font-weight: bold; letter-spacing: 1px;";
    const char *big = "color: #0b2545; font-size: 17pt; font-weight: bold;";
    const char *unit = "color: #13607c; font-weight: bold;";
    Label13 = placedLabel(this, "Label13", QStringLiteral("RAVLO COIN"), {240, 114, 200, 18}, caption);
    lbl_balance = placedLabel(this, "lbl_balance", QString(), {240, 136, 210, 36}, big);
    Label10 = placedLabel(this, "Label10", QStringLiteral("RAVLO"), {456, 146, 70, 20}, unit);
    Label15 = placedLabel(this, "Label15", QStringLiteral("BITCOIN"), {568, 114, 200, 18}, caption);
    lbl_bitcoin = placedLabel(this, "lbl_bitcoin", QString(), {568, 136, 210, 36}, big);
    Label14 = placedLabel(this, "Label14", QStringLiteral("BITCOIN"), {784, 146, 70, 20}, unit);
    Label21 = placedLabel(this, "Label21", QStringLiteral("Kestro Coin"), {896, 114, 200, 18}, caption);
    // The Kestro balance is fixed text; no stored value is read for it.
    Label22 = placedLabel(this, "Label22", QStringLiteral("0"), {896, 136, 210, 36}, big);
    Label23 = placedLabel(this, "Label23", QStringLiteral("Balance"), {1112, 146, 70, 20}, unit);
    // Plain text keeps the balance strings from sign-in from being taken as rich text.
    for (QLabel *l : {lbl_balance, lbl_bitcoin})
        l->setTextFormat(Qt::PlainText);
}

void frm_ravlo_transactions::buildHistory()
{
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("fraHistory"));
    panel->setStyleSheet(QString::fromLatin1(kCardStyle));
    panel->setGeometry(px96(224, this), px96(200, this), px96(968, this), px96(412, this));

    Label17 = placedLabel(this, "Label17", QStringLiteral("Transaction History"), {238, 208, 300, 24},
                    "color: #0b2545; font-size: 11pt; font-weight: bold;");
    shpBar = new QFrame(this);
    shpBar->setObjectName(QStringLiteral("shpBar"));
    shpBar->setStyleSheet(QStringLiteral("background: #6b7785; border: none;"));
    shpBar->setGeometry(px96(238, this), px96(236, this), px96(940, this), px96(24, this));
    lblTitle = placedLabel(this, "lblTitle", QStringLiteral("Transaction List"), {246, 236, 300, 24},
                     "color: white; font-weight: bold;");

    Label5 = placedLabel(this, "Label5", QStringLiteral("Quick Search:"), {238, 270, 92, 26});
    cboFields = new QComboBox(this);
    cboFields->setObjectName(QStringLiteral("cboFields"));
    // The box is not editable, and activate() fills it from the list's column headers.
    cboFields->setEditable(false);
    cboFields->setGeometry(px96(330, this), px96(270, this), px96(150, this), px96(26, this));
    bindLabel(Label5, cboFields);
    picArrow = placedLabel(this, "picArrow", QString(), {486, 275, 16, 16});
    txtSearch = new QLineEdit(this);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setGeometry(px96(508, this), px96(270, this), px96(230, this), px96(26, this));
    txtSearch->setPlaceholderText(QStringLiteral("Starts with..."));
    txtSearch->setAccessibleName(QStringLiteral("Search text"));
    txtSearch->setClearButtonEnabled(true);
    selectAllOnFocus(txtSearch);
    cmdSearch = placedButton(this, "cmdSearch", QStringLiteral("&Search"), {744, 270, 80, 26});
    cmdRefresh = placedButton(this, "cmdRefresh", QStringLiteral("&Refresh"), {828, 270, 80, 26});
    lvButtons_H1 = placedButton(this, "lvButtons_H1", QStringLiteral("&Export"), {1010, 270, 80, 26});
    lvButtons_H1->setToolTip(QStringLiteral("Export the list to a workbook"));
    lvButtons_H2 = placedButton(this, "lvButtons_H2", QStringLiteral("&Close"), {1094, 270, 80, 26});
    lvButtons_H2->setToolTip(QStringLiteral("Close RAVLO"));

    lvList = new ReportView(this);
    lvList->setObjectName(QStringLiteral("lvList"));
    lvList->setAccessibleName(QStringLiteral("Transaction List"));
    lvList->setGeometry(px96(238, this), px96(304, this), px96(940, this), px96(298, this));

    // Below the visible area of the fixed-size window, as the layout always had them.
    fraCommands = new QFrame(this);
    fraCommands->setObjectName(QStringLiteral("fraCommands"));
    // height() is the fixed height set in the constructor, so this frame starts 20 below the
    // bottom edge; its buttons are out of view and disabled.
    fraCommands->setGeometry(px96(238, this), height() + px96(20, this), px96(400, this), px96(40, this));
    cmdNew = placedButton(fraCommands, "cmdNew", QStringLiteral("&New"), {0, 4, 90, 28});
    cmdUpdate = placedButton(fraCommands, "cmdUpdate", QStringLiteral("&Update"), {96, 4, 90, 28});
    cmdDelete = placedButton(fraCommands, "cmdDelete", QStringLiteral("&Delete"), {192, 4, 90, 28});
    for (QPushButton *b : {cmdNew, cmdUpdate, cmdDelete})
        b->setEnabled(false);

    connectGuarded(cmdSearch, &QPushButton::clicked, this, ErrorLabels::brief(), kTitle, [this] { search(); });
    connectGuarded(txtSearch, &QLineEdit::returnPressed, this, ErrorLabels::brief(), kTitle, [this] { search(); });
    // Refresh, Export and Close go through CommandPass, whose reportErrors handles their failures,
    // while search is wrapped by connectGuarded.
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { CommandPass(QStringLiteral("Refresh")); });
    connect(lvButtons_H1, &QPushButton::clicked, this, [this] { CommandPass(QStringLiteral("Export")); });
    connect(lvButtons_H2, &QPushButton::clicked, this, [this] { CommandPass(QStringLiteral("Close")); });
}

void frm_ravlo_transactions::load()
{
    // Any failure in the icon, the role check or the history read is reported under "Connection
    // Failure".
    reportErrors(ErrorLabels::spaced(), QStringLiteral("Connection Failure"), [this] {
        CenterForm(this);
        picArrow->setPixmap(i16x16().pixmap(6));
        navBackOffice->setVisible(WalletHistory::isBackOfficeUser(SignedIn::gUsername));
        m_history = WalletHistory::forAccount(SignedIn::gUserID);
        // With no history, FillListview is not called, so the list gets no columns and activate()
        // leaves the search-field box empty.
        if (!m_history.isEmpty())
            FillListview();
        else
            say(kTitle, QStringLiteral("No Records on the database!"), Icon::Exclamation);
    });
}

// This runs on every WindowActivate, so the labels show the current sign-in values after the user
// returns from another screen.
void frm_ravlo_transactions::activate()
{
    move(0, 0);
    setWindowIcon(i16x16().icon(8));
    cboFields->clear();
    for (int c = 0; c < lvList->columnCount(); ++c)
        cboFields->addItem(lvList->headerText(c));
    // The second column is selected when there are at least two, the only column when there is
    // one, and -1 when there are none: with 5 columns the index is 1.
    cboFields->setCurrentIndex(cboFields->count() > 1 ? 1 : cboFields->count() - 1);
    lbl_id->setText(SignedIn::gUserID);
    lbl_name->setText(SignedIn::gFullname);
    lbl_email->setText(SignedIn::gEmail);
    lbl_balance->setText(SignedIn::gBalance);
    lbl_bitcoin->setText(SignedIn::gBitcoin);
    lbl_ravlo_price->setText(SignedIn::gCoinPrice);
    // The Bitcoin price is shown with " USD" appended, and the Ravlo price as stored.
    Label20->setText(SignedIn::gBitcoinPrice + QStringLiteral(" ") + QStringLiteral("USD"));
    txtSearch->setFocus();
}

void frm_ravlo_transactions::FillListview()
{
    lvList->clearColumns();
    const QStringList &headers = WalletHistory::headers();
    for (int c = 0; c < headers.size(); ++c)
        lvList->addColumn(headers.at(c), WalletHistory::widthsTwips().at(c));
    lvList->clearRows();
    lvList->setFullRowSelect(true);
    // Every row gets the same icon.
    lvList->setRows(m_history, i16x16().icon(8));
}

void frm_ravlo_transactions::ReloadListview()
{
    // A failed read empties the list without a message, rather than leaving old rows on show.
    bool read = ignoreErrors([this] { m_history = WalletHistory::forAccount(SignedIn::gUserID); });
    if (!read)
        m_history.clear();
    FillListview();
}

void frm_ravlo_transactions::search()
{
    QVector<QStringList> found;
    // A failing query (a header that names no column) counts as finding nothing.
    ignoreErrors([&] { found = WalletHistory::search(SignedIn::gUserID, cboFields->currentText(), txtSearch->text()); });
    if (!found.isEmpty()) {
        m_history = found;
        FillListview();
        return;
    }
    say(kTitle, QStringLiteral("Record not found!"), Icon::Exclamation);
    txtSearch->setFocus();
}

void frm_ravlo_transactions::CommandPass(const QString &word)
{
    reportErrors(ErrorLabels::brief(), kTitle, [&] {
        if (word == QLatin1String("New")) {
            // The dashboard is hidden only if the send form was shown, so it stays visible when
            // that fails.
            if (Navigator::get().showSendForm())
                hide();
        } else if (word == QLatin1String("Update")) {
            Navigator::get().showProfileForm(SignedIn::gUserID);
        } else if (word == QLatin1String("Refresh") || word == QLatin1String("Send")
                   || word == QLatin1String("Receive")) {
            // Send and Receive reload the list the same way Refresh does.
            ReloadListview();
        } else if (word == QLatin1String("Export")) {
            // After an export the list is reloaded through the callback.
            runExportCommand(lvList, kTitle, [this] { ReloadListview(); });
        } else if (word == QLatin1String("Close")) {
            // close() leads to closeEvent, which ends the program.
            close();
        }
    });
}

void frm_ravlo_transactions::navigate(QPushButton *item)
{
    Navigator &nav = Navigator::get();
    if (item == navSendReceive) {
        CommandPass(QStringLiteral("New"));
    } else if (item == navExchange) {
        if (nav.showExchange())
            hide();
    } else if (item == navSupport) {
        if (nav.showSupport())
            hide();
    } else if (item == navProfile) {
        if (nav.showProfileForm(SignedIn::gUserID))
            hide();
    } else if (item == navLogout) {
        // For logout the dashboard is hidden first and shown again if the lock screen could not be
        // shown.
        hide();
        if (!nav.showLockScreen())
            show();
    } else if (item == navBackOffice) {
        // Back Office opens without hiding the dashboard.
        nav.showBackOffice();
    }
}

bool frm_ravlo_transactions::event(QEvent *e)
{
    // activate() runs before the base class handles the event.
    if (e->type() == QEvent::WindowActivate)
        activate();
    return QMainWindow::event(e);
}

void frm_ravlo_transactions::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The background is stretched over the whole window.
    p.drawPixmap(rect(), m_background);
}

void frm_ravlo_transactions::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    // The window is pinned to the top-left corner after every resize, as activate() also does.
    move(0, 0);
}

void frm_ravlo_transactions::closeEvent(QCloseEvent *e)
{
    // The close is accepted and the program ends, so closing the dashboard ends the wallet.
    e->accept();
    Navigator::get().endProgram();
}

} // namespace ravlo
