// A server that stops answering: the window gets its message in bounded time
// instead of hanging (the server is frozen with SIGSTOP).
#include "foundation/db.h"
#include "foundation/forms.h"
#include "support/scriptedprompter.h"
#include "support/freeze.h"
#include "support/testdb.h"
#include "support/testnavigator.h"
#include "wallet/frmlogin.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace ravlo;
using namespace ravlo::test;

// Runs a single test, against a server process it can stop.
class FrozenServerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RAVLO_REQUIRE_DB(); }
    void loginReportsAFrozenServer();
};

void FrozenServerTest::loginReportsAFrozenServer()
{
    if (!TestDb::isMysql())
        QSKIP("a server process is needed to freeze");
    const pid_t server = TestDb::serverPid();
    RAVLO_REQUIRE_SERVER_PART(server > 0, "the server's pid file is not known (RAVLO_TEST_MYSQL_SOCKET)");

    // The read and write timeouts are lowered to 2 on a copy of the current settings. The open
    // connection is closed so the login's next connection uses them.
    Settings all = Settings::current();
    all.db = TestDb::settings();
    all.db.readTimeout = 2;
    all.db.writeTimeout = 2;
    Settings::setCurrent(all);
    Db::close();
    ScriptedPrompter prompter;
    TestNavigator navigator;
    auto *login = Forms::get<frmLogin>();
    QVERIFY(login->load());
    login->show();
    login->txtUsername->setText(QStringLiteral("demo"));
    login->txtPassword->setText(QStringLiteral("secret"));

    FrozenProcess frozen(server);
    QVERIFY(frozen.frozen());
    QSignalSpy done(login, &frmLogin::attemptFinished);
    login->cmdLogin->click();
    // The signal may already have been emitted during click, so the spy is checked before waiting
    // up to 30 s.
    QVERIFY(!done.isEmpty() || done.wait(30000));
    // The server is resumed before any check so later tests find it answering.
    frozen.resume();

    // A false first argument of attemptFinished means the login failed. Exactly one message titled
    // Login must follow, starting with error number 2013.
    QCOMPARE(done.constFirst().constFirst().toBool(), false);
    QCOMPARE(prompter.messages.size(), 1);
    QCOMPARE(prompter.messages.constFirst().title, QStringLiteral("Login"));
    QVERIFY2(prompter.messages.constFirst().text.startsWith(QLatin1String("Error Number: 2013\n")),
             qPrintable(prompter.messages.constFirst().text));
    Forms::unloadAll();
}

QTEST_MAIN(FrozenServerTest)
#include "tst_frozen_db.moc"
