// The lock screen's attempt throttle: the login's, shared, driven offscreen.
#include "foundation/forms.h"
#include "foundation/passwords.h"
#include "foundation/signedin.h"
#include "support/scriptedprompter.h"
#include "wallet/frmlock.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace ravlo;
using ravlo::test::ScriptedPrompter;

namespace {
// The exact text the lock screen shows for a wrong password; only the failing row checks the last
// message against it.
const QString kWrongUnlock = QStringLiteral("Password did not match to the current user's password!");
const QString kRight = QStringLiteral("pw-dana");
} // namespace

// Each data row gives three wrong passwords, then a fourth that must wait out the one-second
// throttle delay before it is checked at all.
class LockTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void waitsAfterThreeFailures_data();
    void waitsAfterThreeFailures();

private:
    frmLock *m_lock = nullptr;
    ScriptedPrompter *m_prompter = nullptr;
};

// The lock screen checks against SignedIn::gUserPwd, so that is set to the hash of kRight after
// clearing any session an earlier test left behind; the prompter exists before the form is
// fetched, so every message lands in its list.
void LockTest::init()
{
    SignedIn::clearForTests();
    SignedIn::gUserPwd = hashPassword(kRight);
    SignedIn::gFullname = QStringLiteral("Dana Reyes");
    SignedIn::gUsername = QStringLiteral("dana");
    m_prompter = new ScriptedPrompter;
    m_lock = Forms::get<frmLock>();
    m_lock->load();
    m_lock->show();
}

// m_lock is cleared because unloadAll takes away the form it pointed to.
void LockTest::cleanup()
{
    Forms::unloadAll();
    m_lock = nullptr;
    delete m_prompter;
}

void LockTest::waitsAfterThreeFailures_data()
{
    QTest::addColumn<QString>("fourth");
    QTest::addColumn<bool>("unlocks");
    QTest::newRow("right password, after the wait") << kRight << true;
    QTest::newRow("wrong password, after the wait") << QStringLiteral("wrong") << false;
}

void LockTest::waitsAfterThreeFailures()
{
    QFETCH(QString, fourth);
    QFETCH(bool, unlocks);
    // Three failures reach the throttle's threshold; none of them waits, so each click adds
    // exactly one message before the next.
    for (int i = 0; i < 3; ++i) {
        m_lock->txtPassword->setText(QStringLiteral("wrong"));
        m_lock->cmdUnlock->click();   // answered at once
        QCOMPARE(m_prompter->messages.size(), i + 1);
    }
    // Three failures give a 1000 ms wait, the same value LoginThrottle::delayForFailures(3)
    // returns in the login test.
    QCOMPARE(m_lock->throttle().failures(), 3);
    QCOMPARE(m_lock->throttle().delayMs(), 1000);

    m_lock->txtPassword->setText(fourth);
    QElapsedTimer t;
    t.start();
    // Enter starts the fourth check; the button is disabled at once, so neither the click nor the
    // second Enter starts another check or shows a message.
    QTest::keyClick(m_lock->txtPassword, Qt::Key_Return);
    QVERIFY(!m_lock->cmdUnlock->isEnabled());
    m_lock->cmdUnlock->click();   // disabled, and Enter is dropped while it waits
    QTest::keyClick(m_lock->txtPassword, Qt::Key_Return);
    QVERIFY(!m_lock->unlocked());
    QCOMPARE(m_prompter->messages.size(), 3);

    // The 5000 ms timeout leaves room over the 1000 ms wait; the 900 ms floor allows for timer
    // slack.
    QTRY_VERIFY_WITH_TIMEOUT(m_lock->cmdUnlock->isEnabled(), 5000);
    QVERIFY(t.elapsed() >= 900);
    QCOMPARE(m_lock->unlocked(), unlocks);
    // Success shows nothing and clears the failure count; a wrong password adds exactly one
    // message.
    QCOMPARE(m_prompter->messages.size(), unlocks ? 3 : 4);   // one answer for the one check
    if (unlocks) {
        QCOMPARE(m_lock->throttle().failures(), 0);
        return;
    }
    QCOMPARE(m_prompter->texts().constLast(), kWrongUnlock);
    // Each further failure doubles the wait; the next one is not answered before it.
    QCOMPARE(m_lock->throttle().delayMs(), 2000);
    // Even the right password now waits 2000 ms, so at 1200 ms it has not been checked yet.
    m_lock->txtPassword->setText(kRight);
    m_lock->cmdUnlock->click();
    QVERIFY(!m_lock->cmdUnlock->isEnabled());
    QTest::qWait(1200);
    QVERIFY(!m_lock->unlocked());
}

QTEST_MAIN(LockTest)
#include "tst_lock.moc"
