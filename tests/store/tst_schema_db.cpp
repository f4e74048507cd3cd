// Schema versions and their steps, and the one-account-per-user-name rule, on a
// real SQLite file and a real MariaDB server; ravloctl runs as a process.
#include "foundation/db.h"
#include "masters/audit.h"
#include "masters/masterentrystore.h"
#include "sales/productstore.h"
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
    // Version 1's tables are built first, then the version table is dropped, so
    // Db::schemaVersion() reads 0 while the tables and any rows added afterwards stay for
    // Db::migrate() to upgrade.
    TestDb::openAtVersion(1);
    Db::ExecuteCommand(QStringLiteral("DROP TABLE schema_version"));
}

// Returns the new row's id so a test can read that row back after the upgrade. Once the upgrade is
// done, a second account under a name already used is refused with DbError, as
// upgradesInPlaceKeepingRows checks.
qint64 addUser(const QString &name)
{
    return Db::insert(QStringLiteral("INSERT INTO users (username, balance, status) VALUES (?, ?, ?)"),
                      {name, QStringLiteral("12.5"), QStringLiteral("1")});
}

// A database at version 5, as the program left it before codes had counters.
void makeVersion5Database()
{
    // The check fixes the starting point, so anything the tests below see after Db::migrate()
    // comes from the steps above version 5.
    TestDb::openAtVersion(5);
    QCOMPARE(Db::schemaVersion(), 5);
}

// A history row as version 5 wrote it.
void addOldHistory(const QString &table, const QString &key, const QString &field, const QVariant &oldValue,
                   const QVariant &newValue)
{
    // The author is fixed as 'old' and the time is given as text. A row with a null old value
    // records a creation, and one with a null new value records a deletion. The step 6 test counts
    // and groups these rows after the upgrade.
    Db::ExecuteCommand(QStringLiteral("INSERT INTO tblaudit (table_name, record_key, field, old_value, new_value, "
                                      "changed_by, changed_at) VALUES (?, ?, ?, ?, ?, 'old', '3/7/2024 4:05:09 PM')"),
                       {table, key, field, oldValue, newValue});
}

// A null QVariant of string type, so a statement that binds it stores SQL NULL rather than text.
// It is used for the empty side of creation and deletion history rows and for back-office users
// with no name.
const QVariant kNull = QVariant(QMetaType::fromType<QString>());

// The QFile closes when it goes out of scope after the return value is taken, so the text is on
// disk before any ravloctl process reads it. The file lives only as long as the QTemporaryDir
// passed in.
QString configFor(const QTemporaryDir &dir)
{
    QFile f(dir.filePath(QStringLiteral("ravlo.ini")));
    f.open(QIODevice::WriteOnly);
    f.write(TestDb::configText());
    return f.fileName();
}

// Each process is parented to the caller, so Qt deletes it with the test object. It starts without
// waiting, so several can run at once, and the caller must wait for each one to finish.
QProcess *startRavloctl(const QString &config, const QStringList &args, QObject *parent)
{
    auto *p = new QProcess(parent);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RAVLO_CONFIG"), config);
    // The child gets the config path and the database password through its environment.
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
    // Every test ends by reopening a fresh database, so a test that closes, downgrades or breaks
    // the schema does not leak into the next one.
    void cleanup() { TestDb::openFresh(); }

    void upgradesInPlaceKeepingRows();
    void collidingUserNamesStopTheUpgrade();
    void refusesANewerDatabase();
    void programRefusesAnOutdatedServerSchema();
    void concurrentCreateAccountMakesOne();
    void userNamesAreUniqueWithoutRegardToCase();
    void step6KeepsCodesGrowingAndHistoriesApart();
    void backOfficeUserNamesUsedTwiceStopStep6();
};

void SchemaTest::upgradesInPlaceKeepingRows()
{
    makeUnversionedDatabase();
    QCOMPARE(Db::schemaVersion(), 0);
    const qint64 dana = addUser(QStringLiteral("dana"));
    addUser(QStringLiteral("bob"));
    Db::ExecuteCommand(QStringLiteral("INSERT INTO prices (price) VALUES (?)"), {QStringLiteral("2.25")});

    // Db::migrate() has to run every step from 0 on tables that already exist and keep their rows.
    // The checks below read back the count, dana's balance by id and the price.
    Db::migrate();
    QCOMPARE(Db::schemaVersion(), Dialect::latestSchemaVersion());
    QCOMPARE(Db::query(QStringLiteral("SELECT COUNT(*) AS n FROM users")).text(QStringLiteral("n")), QStringLiteral("2"));
    QCOMPARE(Db::query(QStringLiteral("SELECT balance FROM users WHERE id = ?"), {dana}).text(QStringLiteral("balance")),
             QStringLiteral("12.5"));
    QCOMPARE(LoginService::highestPrice(), QStringLiteral("2.25"));
    // The new step is in force, and running it all again changes nothing.
    QVERIFY_THROWS_EXCEPTION(DbError, addUser(QStringLiteral("dana")));
    // A second run on a database that is already at the latest version must leave the version
    // where it is.
    Db::migrate();
    QCOMPARE(Db::schemaVersion(), Dialect::latestSchemaVersion());
}

void SchemaTest::collidingUserNamesStopTheUpgrade()
{
    makeUnversionedDatabase();
    QList<qint64> ids;
    // ids holds, in order, dana, Dana, bob, bob and carla. dana and Dana collide without regard to
    // case, and the two bob rows collide exactly.
    for (const char *name : {"dana", "Dana", "bob", "bob", "carla"})
        ids << addUser(QString::fromLatin1(name));
    try {
        Db::migrate();
        QFAIL("the upgrade should stop on names used twice");
    } catch (const DbError &e) {
        // Each colliding name must be reported with its count, and carla, used once, must not be
        // reported at all.
        QVERIFY2(e.description().contains(QLatin1String("\"bob\" (2 accounts)"))
                     && e.description().contains(QLatin1String("(2 accounts)"))
                     && !e.description().contains(QLatin1String("carla")),
                 qPrintable(e.description()));
        // Either spelling of the dana group may name it, so both are accepted.
        QVERIFY2(e.description().contains(QLatin1String("\"Dana\"")) || e.description().contains(QLatin1String("\"dana\"")),
                 qPrintable(e.description()));
    }
    // The steps before it stand; nothing else changed.
    QCOMPARE(Db::schemaVersion(), 1);
    // The failed step left all five accounts in place.
    QCOMPARE(Db::query(QStringLiteral("SELECT COUNT(*) AS n FROM users")).text(QStringLiteral("n")), QStringLiteral("5"));

    // ids.at(1) is "Dana", and "Dana2" no longer matches "dana" in any letter case. ids.at(3) is
    // the second "bob". After these two changes no name is used twice, so the upgrade completes.
    Db::ExecuteCommand(QStringLiteral("UPDATE users SET username = ? WHERE id = ?"), {QStringLiteral("Dana2"), ids.at(1)});
    Db::ExecuteCommand(QStringLiteral("DELETE FROM users WHERE id = ?"), {ids.at(3)});
    Db::migrate();
    QCOMPARE(Db::schemaVersion(), Dialect::latestSchemaVersion());
}

void SchemaTest::refusesANewerDatabase()
{
    // The row claims a version one step past the newest this program knows.
    Db::ExecuteCommand(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"),
                       {Dialect::latestSchemaVersion() + 1});
    QVERIFY_THROWS_EXCEPTION(DbError, Db::migrate());
    if (!TestDb::isMysql()) {
        // The program opens SQLite itself, and refuses it the same way.
        Db::close();
        // Filled in by tryOpen when the open fails. Its description must say the database is
        // newer.
        DbError e;
        QVERIFY(!Db::tryOpen(TestDb::settings(), &e));
        QVERIFY2(e.description().contains(QLatin1String("newer")), qPrintable(e.description()));
    }
}

void SchemaTest::programRefusesAnOutdatedServerSchema()
{
    if (!TestDb::isMysql())
        QSKIP("the program brings its own SQLite file up to date");
    // Only the version 1 row is kept, so the server's schema reads as outdated.
    Db::ExecuteCommand(QStringLiteral("DELETE FROM schema_version WHERE version > 1"));
    Db::close();
    Settings all = Settings::current();
    all.db = TestDb::settings();
    Settings::setCurrent(all);
    ScriptedPrompter prompter;
    // Cancel ends the prompt, so OpenConnection returns false after a single message. That message
    // must point to ravloctl init-db rather than upgrade the server in place.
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
    // Four processes race to create the same user name "twin", each with its own password.
    for (int i = 0; i < 4; ++i)
        runs << startRavloctl(config,
                              {QStringLiteral("create-account"), QStringLiteral("--username"), QStringLiteral("twin"),
                               QStringLiteral("--password"), QStringLiteral("pw%1").arg(i), QStringLiteral("--email"),
                               QStringLiteral("t@example.com"), QStringLiteral("--first"), QStringLiteral("T"),
                               QStringLiteral("--last"), QStringLiteral("W")},
                              this);
    int made = 0, refused = 0;
    for (QProcess *p : runs) {
        // Each process gets up to 60 seconds. Exit 0 counts as made, and exit 1 counts as refused
        // only with "exists already" on stderr. Any other result fails the test.
        QVERIFY(p->waitForFinished(60000));
        const QString err = QString::fromUtf8(p->readAllStandardError());
        if (p->exitCode() == 0)
            ++made;
        else if (p->exitCode() == 1 && err.contains(QLatin1String("exists already")))
            ++refused;
        else
            QFAIL(qPrintable(QStringLiteral("exit %1: %2").arg(p->exitCode()).arg(err)));
    }
    // One winner and three refusals: the database rule, not timing, must settle the race.
    QCOMPARE(made, 1);
    QCOMPARE(refused, 3);
    DbError e;
    // The test's own connection was closed above, so it is opened again before counting the rows.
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
            // On either backend, each refusal must carry number 1062, whatever the letter case of
            // the name.
            QCOMPARE(e.number(), QStringLiteral("1062"));
        }
    }
    // The login reads the one account and still compares the name exactly.
    QVERIFY(LoginService::authenticate(QStringLiteral("Dana"), QStringLiteral("secret-1")).has_value());
    // "dana" finds the "Dana" account, but the password check still fails because the name differs
    // exactly.
    QVERIFY(!LoginService::authenticate(QStringLiteral("dana"), QStringLiteral("secret-1")).has_value());
}

void SchemaTest::step6KeepsCodesGrowingAndHistoriesApart()
{
    makeVersion5Database();
    const QString supplier = QStringLiteral("tblsupplier");
    // Each supplier gets a creation history row: a null old value and the code as the new value.
    for (const char *code : {"SUP-00001", "SUP-00002", "SUP-00003"}) {
        Db::ExecuteCommand(QStringLiteral("INSERT INTO tblsupplier (SupplierCD, Description) VALUES (?, 'S')"),
                           {QString::fromLatin1(code)});
        addOldHistory(supplier, QString::fromLatin1(code), QStringLiteral("SupplierCD"), kNull, QString::fromLatin1(code));
    }
    // Products get no history rows. Only their highest code matters below.
    for (const char *code : {"0000000001", "0000000002"})
        Db::ExecuteCommand(QStringLiteral("INSERT INTO tblproduct (ProductCD, Description) VALUES (?, 'P')"),
                           {QString::fromLatin1(code)});
    // The last supplier and the last product were deleted before the upgrade.
    addOldHistory(supplier, QStringLiteral("SUP-00003"), QStringLiteral("Description"), QStringLiteral("S"), kNull);
    // These three rows record the deletion of SUP-00003, each with a null new value.
    addOldHistory(supplier, QStringLiteral("SUP-00003"), QStringLiteral("SupplierCD"), QStringLiteral("SUP-00003"), kNull);
    addOldHistory(supplier, QStringLiteral("SUP-00003"), QStringLiteral("ZipCode"), QStringLiteral("1000"), kNull);
    // SUP-00003 and product 0000000002 are both removed, so the highest live codes are SUP-00002
    // and 0000000001.
    Db::ExecuteCommand(QStringLiteral("DELETE FROM tblsupplier WHERE SupplierCD = 'SUP-00003'"));
    Db::ExecuteCommand(QStringLiteral("DELETE FROM tblproduct WHERE ProductCD = '0000000002'"));
    // An earlier change of a supplier that is still there.
    addOldHistory(supplier, QStringLiteral("SUP-00001"), QStringLiteral("Description"), QStringLiteral("R"),
                  QStringLiteral("S"));

    Db::migrate();
    QCOMPARE(Db::schemaVersion(), Dialect::latestSchemaVersion());
    // Codes go on from the highest ids the tables have had.
    QCOMPARE(MasterEntryStore::proposedCode(MasterEntryStore::suppliers()), QStringLiteral("SUP-00004"));
    // Codes continue from the highest ever used, not the highest still present: SUP-00003 gives
    // SUP-00004, and 0000000002 gives 0000000003. A table with no rows, like user types, starts at
    // 00001.
    QCOMPARE(MasterEntryStore::proposedCode(ProductStore::entryTable()), QStringLiteral("0000000003"));
    QCOMPARE(MasterEntryStore::proposedCode(MasterEntryStore::userTypes()), QStringLiteral("UST-00001"));
    // The code taken is SUP-00004, so the next proposal moves on to SUP-00005.
    const QString saved = MasterEntryStore::insert(MasterEntryStore::suppliers(),
                                                   {{QStringLiteral("SupplierCD"), QStringLiteral("SUP-00004")}},
                                                   QStringLiteral("SUP-00004"), Db::newOperationId());
    QCOMPARE(saved, QStringLiteral("SUP-00004"));
    QCOMPARE(MasterEntryStore::proposedCode(MasterEntryStore::suppliers()), QStringLiteral("SUP-00005"));

    // The deletion made before the upgrade ends the old record's history;
    // other earlier rows stay in theirs.
    MasterEntryStore::insert(MasterEntryStore::suppliers(), {{QStringLiteral("SupplierCD"), QStringLiteral("SUP-00003")}},
                             QString(), Db::newOperationId());
    // SUP-00003 is reused, but its history holds only the new creation row: column 1 null and
    // column 2 the code. The older creation and deletion rows are not mixed in.
    const ResultSet reused = Audit::history(supplier, QStringLiteral("SUP-00003"));
    QCOMPARE(reused.rowCount(), 1);
    QCOMPARE(reused.text(0, 2), QStringLiteral("SUP-00003"));
    QVERIFY(reused.value(0, 1).isNull());
    // SUP-00001 keeps its creation row and the earlier change.
    QCOMPARE(Audit::history(supplier, QStringLiteral("SUP-00001")).rowCount(), 2);
    // Only the three rows written for the deletion, the ones with a null new value, are marked
    // 'delete'.
    QCOMPARE(Db::query(QStringLiteral("SELECT COUNT(*) FROM tblaudit WHERE change_kind = 'delete'")).text(0, 0),
             QStringLiteral("3"));
}

void SchemaTest::backOfficeUserNamesUsedTwiceStopStep6()
{
    makeVersion5Database();
    int n = 0;
    // The element type is given because a braced list mixing string literals and nullptr cannot be
    // deduced. ++n numbers the rows USR-1 to USR-6, and the last two have no name.
    for (const char *name : std::initializer_list<const char *>{"demo", "Demo", "bob", "carla", nullptr, nullptr})
        Db::ExecuteCommand(QStringLiteral("INSERT INTO tbluser (UserCD, Username) VALUES (?, ?)"),
                           {QStringLiteral("USR-%1").arg(++n), name ? QVariant(QString::fromLatin1(name)) : kNull});
    try {
        Db::migrate();
        QFAIL("the upgrade should stop on back-office user names used twice");
    } catch (const DbError &e) {
        // demo and Demo collide as "(2 users)". The check looks for "emo\"" so either spelling
        // passes. bob and carla are used once and must not be reported.
        QVERIFY2(e.description().contains(QLatin1String("(2 users)")) && e.description().contains(QLatin1String("emo\""))
                     && !e.description().contains(QLatin1String("bob")) && !e.description().contains(QLatin1String("carla")),
                 qPrintable(e.description()));
        QVERIFY2(e.description().contains(QLatin1String("ravloctl init-db")), qPrintable(e.description()));
    }
    QCOMPARE(Db::schemaVersion(), 5);
    QCOMPARE(Db::query(QStringLiteral("SELECT COUNT(*) FROM tbluser")).text(0, 0), QStringLiteral("6"));

    // Renaming only USR-2 is enough for the upgrade to pass, so the two null names do not count as
    // a collision.
    Db::ExecuteCommand(QStringLiteral("UPDATE tbluser SET Username = 'Demo2' WHERE UserCD = 'USR-2'"));
    Db::migrate();
    QCOMPARE(Db::schemaVersion(), Dialect::latestSchemaVersion());
    try {
        // "BOB" differs from the existing "bob" only in case and must be refused as a duplicate
        // key.
        Db::ExecuteCommand(QStringLiteral("INSERT INTO tbluser (UserCD, Username) VALUES ('USR-x', 'BOB')"));
        QFAIL("a name in other letters should be refused");
    } catch (const DbError &e) {
        QVERIFY(Db::dialect().isDuplicateKey(e.number()));
    }
}

QTEST_GUILESS_MAIN(SchemaTest)
#include "tst_schema_db.moc"
