// Schema versions and their steps, and the one-account-per-user-name rule, on a
// real SQLite file and a real MariaDB server; ravloctl runs as a process.
#include "foundation/db.h"
#include "support/scriptedprompter.h"
#include "support/testdb.h"
#include "wallet/accountadmin.h"
#include "wallet/loginservice.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace ravlo;
using ravlo::test::ScriptedPrompter;
using ravlo::test::TestDb;

namespace {

// A database as the program made it before schema versions existed: the
// first schema's tables and rows, no version table.
void makeUnversionedDatabase()
{
    TestDb::openFresh();
    TestDb::rebuildAt(1);
    Db::ExecuteCommand(QStringLiteral("DROP TABLE schema_version"));
}

qint64 addUser(const QString &name)
{
    return Db::insert(QStringLiteral("INSERT INTO users (username, balance, status) VALUES (?, ?, ?)"),
                      {name, QStringLiteral("12.5"), QStringLiteral("1")});
}

QString configFor(const QTemporaryDir &dir)
{
    QFile f(dir.filePath(QStringLiteral("ravlo.ini")));
    f.open(QIODevice::WriteOnly);
    f.write(TestDb::configText());
    return f.fileName();
}

QProcess *startRavloctl(const QString &config, const QStringList &args, QObject *parent)
{
    auto *p = new QProcess(parent);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RAVLO_CONFIG"), config);
    env.insert(QStringLiteral("RAVLO_DB_PASSWORD"), TestDb::settings().password);
    p->setProcessEnvironment(env);
    p->start(QStringLiteral(RAVLO_BINARY_DIR "/ravloctl"), args);
    return p;
}

} // namespace

class SchemaTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RAVLO_REQUIRE_DB(); }
    void cleanup() { TestDb::openFresh(); }

    void upgradesInPlaceKeepingRows();
    void collidingUserNamesStopTheUpgrade();
    void refusesANewerDatabase();
    void programRefusesAnOutdatedServerSchema();
    void concurrentCreateAccountMakesOne();
    void userNamesAreUniqueWithoutRegardToCase();
};

void SchemaTest::upgradesInPlaceKeepingRows()
{
    makeUnversionedDatabase();
    QCOMPARE(Db::schemaVersion(), 0);
    const qint64 dana = addUser(QStringLiteral("dana"));
    addUser(QStringLiteral("bob"));
    Db::ExecuteCommand(QStringLiteral("INSERT INTO prices (price) VALUES (?)"), {QStringLiteral("2.25")});

    Db::migrate();
    QCOMPARE(Db::schemaVersion(), Dialect::latestSchemaVersion());
    QCOMPARE(Db::query(QStringLiteral("SELECT COUNT(*) AS n FROM users")).text(QStringLiteral("n")), QStringLiteral("2"));
    QCOMPARE(Db::query(QStringLiteral("SELECT balance FROM users WHERE id = ?"), {dana}).text(QStringLiteral("balance")),
             QStringLiteral("12.5"));
    QCOMPARE(LoginService::highestPrice(), QStringLiteral("2.25"));
    // The new step is in force, and running it all again changes nothing.
    QVERIFY_THROWS_EXCEPTION(DbError, addUser(QStringLiteral("dana")));
    Db::migrate();
    QCOMPARE(Db::schemaVersion(), Dialect::latestSchemaVersion());
}

void SchemaTest::collidingUserNamesStopTheUpgrade()
{
    makeUnversionedDatabase();
    QList<qint64> ids;
    for (const char *name : {"dana", "Dana", "bob", "bob", "carla"})
        ids << addUser(QString::fromLatin1(name));
    try {
        Db::migrate();
        QFAIL("the upgrade should stop on names used twice");
    } catch (const DbError &e) {
        QVERIFY2(e.description().contains(QLatin1String("\"bob\" (2 accounts)"))
                     && e.description().contains(QLatin1String("(2 accounts)"))
                     && !e.description().contains(QLatin1String("carla")),
                 qPrintable(e.description()));
        QVERIFY2(e.description().contains(QLatin1String("\"Dana\"")) || e.description().contains(QLatin1String("\"dana\"")),
                 qPrintable(e.description()));
    }
    // The steps before it stand; nothing else changed.
    QCOMPARE(Db::schemaVersion(), 1);
    QCOMPARE(Db::query(QStringLiteral("SELECT COUNT(*) AS n FROM users")).text(QStringLiteral("n")), QStringLiteral("5"));

    Db::ExecuteCommand(QStringLiteral("UPDATE users SET username = ? WHERE id = ?"), {QStringLiteral("Dana2"), ids.at(1)});
    Db::ExecuteCommand(QStringLiteral("DELETE FROM users WHERE id = ?"), {ids.at(3)});
    Db::migrate();
    QCOMPARE(Db::schemaVersion(), Dialect::latestSchemaVersion());
}

void SchemaTest::refusesANewerDatabase()
{
    Db::ExecuteCommand(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"),
                       {Dialect::latestSchemaVersion() + 1});
    QVERIFY_THROWS_EXCEPTION(DbError, Db::migrate());
    if (!TestDb::isMysql()) {
        // The program opens SQLite itself, and refuses it the same way.
        Db::close();
        DbError e;
        QVERIFY(!Db::tryOpen(TestDb::settings(), &e));
        QVERIFY2(e.description().contains(QLatin1String("newer")), qPrintable(e.description()));
    }
}

void SchemaTest::programRefusesAnOutdatedServerSchema()
{
    if (!TestDb::isMysql())
        QSKIP("the program brings its own SQLite file up to date");
    Db::ExecuteCommand(QStringLiteral("DELETE FROM schema_version WHERE version > 1"));
    Db::close();
    Settings all = Settings::current();
    all.db = TestDb::settings();
    Settings::setCurrent(all);
    ScriptedPrompter prompter;
    prompter.answers << Answer::Cancel;
    const bool opened = Db::OpenConnection();
    QVERIFY(!opened);
    QCOMPARE(prompter.messages.size(), 1);
    QVERIFY2(prompter.messages.at(0).text.contains(QLatin1String("ravloctl init-db")),
             qPrintable(prompter.messages.at(0).text));
}

void SchemaTest::concurrentCreateAccountMakesOne()
{
    QTemporaryDir dir;
    const QString config = configFor(dir);
    Db::close();   // the processes migrate and write on their own
    QList<QProcess *> runs;
    for (int i = 0; i < 4; ++i)
        runs << startRavloctl(config,
                              {QStringLiteral("create-account"), QStringLiteral("--username"), QStringLiteral("twin"),
                               QStringLiteral("--password"), QStringLiteral("pw%1").arg(i), QStringLiteral("--email"),
                               QStringLiteral("t@example.com"), QStringLiteral("--first"), QStringLiteral("T"),
                               QStringLiteral("--last"), QStringLiteral("W")},
                              this);
    int made = 0, refused = 0;
    for (QProcess *p : runs) {
        QVERIFY(p->waitForFinished(60000));
        const QString err = QString::fromUtf8(p->readAllStandardError());
        if (p->exitCode() == 0)
            ++made;
        else if (p->exitCode() == 1 && err.contains(QLatin1String("exists already")))
            ++refused;
        else
            QFAIL(qPrintable(QStringLiteral("exit %1: %2").arg(p->exitCode()).arg(err)));
    }
    QCOMPARE(made, 1);
    QCOMPARE(refused, 3);
    DbError e;
    QVERIFY(Db::tryOpen(TestDb::settings(), &e));
    QCOMPARE(Db::query(QStringLiteral("SELECT COUNT(*) AS n FROM users")).text(QStringLiteral("n")), QStringLiteral("1"));
}

void SchemaTest::userNamesAreUniqueWithoutRegardToCase()
{
    NewAccount a;
    a.username = QStringLiteral("Dana");
    a.password = QStringLiteral("secret-1");
    a.email = QStringLiteral("d@example.com");
    AccountAdmin::createAccount(a);
    for (const char *other : {"Dana", "dana", "DANA"}) {
        a.username = QString::fromLatin1(other);
        try {
            AccountAdmin::createAccount(a);
            QFAIL(other);
        } catch (const DbError &e) {
            QCOMPARE(e.number(), QStringLiteral("1062"));
        }
    }
    // The login reads the one account and still compares the name exactly.
    QVERIFY(LoginService::authenticate(QStringLiteral("Dana"), QStringLiteral("secret-1")).has_value());
    QVERIFY(!LoginService::authenticate(QStringLiteral("dana"), QStringLiteral("secret-1")).has_value());
}

QTEST_GUILESS_MAIN(SchemaTest)
#include "tst_schema_db.moc"
