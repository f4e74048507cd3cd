#pragma once

#include "foundation/money.h"
#include "foundation/retryablewrite.h"
#include "wallet/walletledger.h"

#include <QDialog>
#include <QPixmap>
#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ravlo {

// What the wallet's screens (send, exchange, receive, simple send, support,
// profile) share: the dashboard's navigation column with the signed-in id,
// name and e-mail above it, the title with "(RAVLO)" beside it, the tab row over
// a thin line ("Send" / "Receive", or a single caption), and the unloading rule
// (one instance, forgotten when closed).
class WalletScreen : public QDialog {
    Q_OBJECT
public:
    enum class Tab { Send, Receive };
    enum class Target { Dashboard, SendReceive, Exchange, Support, Profile, Logout, SendTab, ReceiveTab };

    // Shows the signed-in id, name and e-mail; runs whenever the window becomes active.
    virtual void activate();

    // User ID panel
    QLabel *Label12, *lbl_id, *lbl_name, *lbl_email;
    // Navigation column (object names as on the dashboard: Label11, Label2,
    // Label16, Label3, Label4, Label1, Label6)
    QPushButton *navDashboard, *navSendReceive, *navExchange;
    QLabel *navMore;
    QPushButton *navSupport, *navProfile, *navLogout;
    // Title and tabs
    QLabel *lblTitle, *lblRavlo;
    QPushButton *lblSend, *lblReceive;
    QFrame *linTabs;

protected:
    // caption: the window title, also the title of the screen's messages.
    WalletScreen(const QString &objectName, const QString &caption, const QString &title, Tab tab, Target current);

    // What a navigation item does on this screen.
    virtual void navigate(Target target) = 0;
    // The usual action of an item: the dashboard in front and this screen
    // hidden, another screen in front (this one hidden once it is), or the
    // lock screen. Screens pass on every item they do not treat otherwise.
    void navigateCommon(Target target);
    // What closing the window brings back (the dashboard, refreshed or not).
    virtual void unloaded() = 0;

    // Unloads the window: forgotten by the form registry, hidden, deleted; unloaded() runs.
    void unload();
    // Hides this screen when the navigator brought another one to the front.
    void hideIf(bool otherShown);
    // Hides this screen and shows the lock screen; back in front when there is none.
    void logout();

    // Layout in pixels at 96 dpi, scaled with the screen's resolution.
    int px(int pixelsAt96) const;
    QRect at(int x, int y, int w, int h) const;
    QFrame *addCard(const char *name, const QRect &geometry96);
    QLabel *addLabel(const char *name, const QString &text, const QRect &geometry96, const char *style = nullptr);
    // A caption above a text box, bound to it; the box gets the field look.
    QLineEdit *addField(const char *boxName, const char *labelName, const QString &caption, int x, int y, int width);
    QPushButton *addAction(const char *name, const QString &caption, const QRect &geometry96);
    // A text box out of sight that only carries a value.
    QLineEdit *addHidden(const char *name);

    // The amount typed in the box, or nothing after telling the user what an
    // amount looks like: a plain number above 0 with at most 8 decimals.
    std::optional<Money> typedAmount(const QLineEdit *box);
    // The signed-in account as stored, or nothing after telling the user it is
    // no longer there or active.
    std::optional<WalletLedger::Account> storedAccount();
    bool passwordMatches(const QLineEdit *box) const;
    // The account coins from `sender` would go to, or nothing after `refused`
    // was told why there is none (unknown, inactive, or the sender's own).
    static std::optional<WalletLedger::Account> recipient(const WalletLedger::Recipient &to, qint64 sender,
                                                          const std::function<void(const LedgerRefusal &)> &refused);
    // Asks before coins move; Cancel is the default answer.
    bool confirmed(const QString &question);

    // Runs a ledger operation under the operation id of the write `what` (the
    // values that make it this write; the same write tried again after an
    // unknown outcome keeps its id). A refusal goes to `refused`; a database
    // failure is shown in the window's style, saying that nothing was written,
    // or that the outcome is not known and the history tells. True when it was
    // saved; then the signed-in balances are read again.
    bool commit(const QString &what, const std::function<void(const QString &opId)> &operation,
                const std::function<void(const LedgerRefusal &)> &refused);
    // The message for a refusal every screen words the same way.
    void sayRefusal(const LedgerRefusal &refusal);
    void sayOutcomeUnknown(const Failure &error);

    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Esc closes the window as its close box does.
    void reject() override;

private:
    QPixmap m_background;
    bool m_unloading = false;
    RetryableWrite m_write;
};

// The message for an amount that is not a plain positive number.
QString amountRule();

} // namespace ravlo
