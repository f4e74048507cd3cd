// The program's application object and windows as the platform and assistive
// technology see them, and the test fixture's rule for a missing server under CI.
#include "app/application.h"
#include "foundation/errors.h"
#include "mainwindow/frmabout.h"
#include "mainwindow/mdimain.h"
#include "support/scriptedprompter.h"
#include "wallet/frm_ravlo_transactions.h"
#include "wallet/frmlogin.h"

#include <QAccessible>
#include <QProcess>
#include <QtTest>
#include <functional>
#include <memory>

using namespace ravlo;
using ravlo::test::ScriptedPrompter;

// Checks the program's application object, its main windows and the database test binary from
// outside. A plain event handler checks how an exception escaping an event handler is reported: as
// one critical log line, escaped, with no message box. Table-driven cases build each window fresh,
// show it and compare the role and name that accessibility reports. Another case runs the separate
// database test binary as a child process, once with and once without CI set, and checks its exit
// code and output.
Q_DECLARE_METATYPE(QAccessible::Role)

namespace {
using WindowMaker = std::function<QWidget *()>;

// An object whose event handler fails the way a careless handler would.
class Thrower : public QObject {
public:
    bool event(QEvent *e) override
    {
        // Only the user event throws; every other event goes to the base handler, so the object is
        // created and destroyed normally.
        if (e->type() == QEvent::User)
            throw DbError(QStringLiteral("1146"), QStringLiteral("Table 'tbluser' doesn't exist\n\x1b[2J"));
        return QObject::event(e);
    }
};

// Filled by recordCritical while it is the installed message handler; cleared by the test before
// each use.
QStringList g_critical;
void recordCritical(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtCriticalMsg)
        g_critical << text;
}
} // namespace

class WindowsTest : public QObject {
    Q_OBJECT
private slots:
    void titlesGetNoApplicationName();
    void escapedFailureIsOnlyLogged();
    void windowRoles_data();
    void windowRoles();
    void missingServerUnderCi_data();
    void missingServerUnderCi();
};

// Passes only if the program's application object sets no display name, so titles carry no added
// application name.
void WindowsTest::titlesGetNoApplicationName()
{
    // The platform adds the display name to every title bar and message box when
    // one is set. Unset, it follows the application name.
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("ravlo"));   // settings paths
    QCoreApplication::setApplicationName(QStringLiteral("probe"));
    const QString display = QGuiApplication::applicationDisplayName();
    // The real name is put back before comparing, so a failing compare cannot leave later cases
    // running under "probe".
    QCoreApplication::setApplicationName(QStringLiteral("ravlo"));
    QCOMPARE(display, QStringLiteral("probe"));
}

// The test expects the application object to catch the exception and log it: sendEvent reports the
// event unhandled, no prompt is raised, and exactly one critical line is logged.
void WindowsTest::escapedFailureIsOnlyLogged()
{
    ScriptedPrompter prompter;
    Thrower thrower;
    g_critical.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordCritical);
    QEvent event(QEvent::User);
    const bool handled = QCoreApplication::sendEvent(&thrower, &event);
    // The previous handler is restored before any check, so a failing check does not leave the
    // recorder installed.
    qInstallMessageHandler(previous);
    QVERIFY(!handled);
    QVERIFY(prompter.messages.isEmpty());   // no box: the handler should have reported it
    QCOMPARE(g_critical.size(), 1);
    // The expected text is the error number and message joined by a space, with the newline and
    // escape character written out as visible escapes rather than sent raw.
    QVERIFY2(g_critical.constFirst().contains(QStringLiteral("1146 Table 'tbluser' doesn't exist\\n\\x1b[2J")),
             qPrintable(g_critical.constFirst()));
}

// Each row pairs a factory with the role expected for that window; the factory runs only inside
// windowRoles, so each row gets its own new window.
void WindowsTest::windowRoles_data()
{
    QTest::addColumn<WindowMaker>("make");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::newRow("login") << WindowMaker([] { return new frmLogin; }) << QAccessible::Dialog;
    QTest::newRow("dashboard") << WindowMaker([] { return new frm_ravlo_transactions; }) << QAccessible::Window;
    QTest::newRow("main window") << WindowMaker([] { return new MDIMain; }) << QAccessible::Window;
    QTest::newRow("about box") << WindowMaker([] { return new frmAbout; }) << QAccessible::Dialog;
}

void WindowsTest::windowRoles()
{
    QFETCH(WindowMaker, make);
    QFETCH(QAccessible::Role, role);
    // Accessibility is switched on before the window exists, so an interface is available for it
    // when queried.
    QAccessible::setActive(true);
    const std::unique_ptr<QWidget> window(make());
    // With delete-on-close off, the unique_ptr stays the only owner and deletes the window once,
    // when the case ends.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(window.get());
    QVERIFY(iface);
    QCOMPARE(iface->role(), role);
    // The accessible name must equal the window title, not a title with anything added to it.
    QCOMPARE(iface->text(QAccessible::Name), window->windowTitle());
}

void WindowsTest::missingServerUnderCi_data()
{
    QTest::addColumn<QString>("ci");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("not under CI: skipped") << QString() << 0;
    QTest::newRow("under CI: failed") << QStringLiteral("true") << 1;
}

// Runs tst_login_db with the MySQL backend chosen but no port given; alone it should skip with
// exit 0, under CI it should fail with exit 1, and both times it must name the missing variable.
void WindowsTest::missingServerUnderCi()
{
    QFETCH(QString, ci);
    QFETCH(int, exitCode);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RAVLO_TEST_BACKEND"), QStringLiteral("mysql"));
    env.remove(QStringLiteral("RAVLO_TEST_MYSQL_PORT"));
    // Any CI value inherited from the machine running these tests is removed first, so only the
    // row decides whether the child sees CI.
    env.remove(QStringLiteral("CI"));
    if (!ci.isEmpty())
        env.insert(QStringLiteral("CI"), ci);
    QProcess run;
    run.setProcessEnvironment(env);
    run.start(QStringLiteral(RAVLO_BINARY_DIR "/tests/wallet/tst_login_db"), {});
    // The child gets a minute; a hang fails the case here instead of blocking the run.
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    // The child's output is attached to the failure message so the reason for a wrong exit code
    // shows in the log.
    QVERIFY2(run.exitCode() == exitCode, qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("RAVLO_TEST_MYSQL_PORT")), qPrintable(out));
}

int main(int argc, char **argv)
{
    // The tests run under the program's own application object, so its names and event handling
    // are what they check.
    ravlo::Application app(argc, argv);   // the program's own, as main.cpp makes it
    WindowsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windows.moc"
