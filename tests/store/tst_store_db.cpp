// The database layer on a real SQLite file and a real MariaDB server.
#include "foundation/db.h"
#include "support/scriptedprompter.h"
#include "support/testdb.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace ravlo;
using ravlo::test::ScriptedPrompter;
using ravlo::test::TestDb;

class StoreTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RAVLO_REQUIRE_DB(); }
    // Each test starts from a reset database, so the row counts below count only the test's own
    // inserts.
    void init()
    {
        TestDb::reset();
    }

    void nextId_data();
    void nextId();
    void snapshotReadsAndSorts();
    void valuesStoredVerbatim();
    void amountsStayExact();
    void likePrefixIsLiteral_data();
    void likePrefixIsLiteral();
    void searchColumnsAreMapped();
    void deleteMatchingNothingSucceeds();
    void accountViewSharesTheBalance();
    void failedTransactionLeavesNothing();
    void openConnectionRetriesUntilItOpens();
    void openConnectionCancelGivesUp();
    void openWhenOpenIsANoOp();
    void failedStatementCarriesNumberAndText();
    void lostConnectionOpensAgainForTheNextStatement();
};

void StoreTest::nextId_data()
{
    QTest::addColumn<qint64>("highest");
    QTest::addColumn<qint64>("expected");
    // Each row sets the highest existing id and the value GetNextID must return, one above it. The
    // last rows go past the 16-bit and 32-bit ranges, so any truncation would show.
    QTest::newRow("empty table") << qint64(0) << qint64(1);
    QTest::newRow("41") << qint64(41) << qint64(42);
    QTest::newRow("past 16 bits") << qint64(32767) << qint64(32768);
    QTest::newRow("past 32 bits") << qint64(4294967296) << qint64(4294967297);
}

void StoreTest::nextId()
{
    QFETCH(qint64, highest);
    QFETCH(qint64, expected);
    // With 0 no row is inserted, so the empty table must give 1.
    if (highest > 0)
        Db::ExecuteCommand(QStringLiteral("INSERT INTO tblsupplier (id, SupplierCD) VALUES (?, ?)"),
                           {highest, QStringLiteral("SUP-X")});
    QCOMPARE(Db::GetNextID(QStringLiteral("tblsupplier")), expected);
    // A table name carrying extra SQL must throw rather than run.
    QVERIFY_THROWS_EXCEPTION(DbError, Db::GetNextID(QStringLiteral("tblsupplier; DROP TABLE users")));
}

void StoreTest::snapshotReadsAndSorts()
{
    for (const char *p : {"0.5", "2.25", "1.0", "10"})
        Db::ExecuteCommand(QStringLiteral("INSERT INTO prices (price) VALUES (?)"), {QString::fromLatin1(p)});
    ResultSet rs = Db::query(QStringLiteral("SELECT prices.* FROM prices"));
    QCOMPARE(rs.rowCount(), 4);
    QVERIFY(!rs.eof());
    QVERIFY(!rs.bof());
    // The sort is numeric: as text, "2.25" would come before "10". "1.0" is stored and reads back
    // as "1".
    rs.sort(QStringLiteral("price desc"));
    QStringList order;
    for (; !rs.eof(); rs.moveNext())
        order << rs.text(QStringLiteral("PRICE"));   // any letter case
    QCOMPARE(order, (QStringList{"10", "2.25", "1", "0.5"}));
    QVERIFY(rs.eof());

    // A snapshot stays as read while the table changes.
    Db::ExecuteCommand(QStringLiteral("DELETE FROM prices"));
    // The result set holds its rows after the table is emptied.
    QCOMPARE(rs.rowCount(), 4);

    Db::ExecuteCommand(QStringLiteral("INSERT INTO users (username, status) VALUES (?, ?)"),
                       {QStringLiteral("u"), QStringLiteral("1")});
    const ResultSet acc = Db::query(QStringLiteral("SELECT user_details.* FROM user_details"));
    QCOMPARE(acc.text(QStringLiteral("status")), QStringLiteral("1"));
    QCOMPARE(acc.text(QStringLiteral("Status")), QStringLiteral("1"));
    // accnum is null for this row and reads back as empty text. A column not in the result throws.
    QCOMPARE(acc.text(QStringLiteral("accnum")), QString());   // null reads as empty text
    QVERIFY_THROWS_EXCEPTION(DbError, acc.text(QStringLiteral("nosuchcolumn")));

    // An empty result is at both ends at once.
    const ResultSet none = Db::query(QStringLiteral("SELECT * FROM prices"));
    QCOMPARE(none.rowCount(), 0);
    QVERIFY(none.eof());
    QVERIFY(none.bof());
}

void StoreTest::valuesStoredVerbatim()
{
    // Quotes, backslashes, LIKE wildcards, comment and statement text, non-Latin letters and
    // emoji, padding and a null string must each come back unchanged. The SUP-n codes keep each
    // row unique.
    const QStringList values{
        QStringLiteral("O'Brien's \"store\""), QStringLiteral("back\\slash\\"), QStringLiteral("100% _off_"),
        QStringLiteral("`tick` -- ; DROP TABLE users"), QStringLiteral("Ñoño café 東京 😀"),
        QStringLiteral("  padded  "), QString()};
    int n = 0;
    for (const QString &v : values)
        Db::ExecuteCommand(QStringLiteral("INSERT INTO tblsupplier (SupplierCD, Description) VALUES (?, ?)"),
                           {QStringLiteral("SUP-%1").arg(++n), v});
    const ResultSet rs = Db::query(QStringLiteral("SELECT Description FROM tblsupplier ORDER BY id"));
    QCOMPARE(rs.rowCount(), values.size());
    for (int i = 0; i < values.size(); ++i)
        QCOMPARE(rs.text(i, 0), values.at(i));
    // COUNT(*) returns one row whenever the table exists, so this passes only if users survived
    // the stored DROP text.
    QCOMPARE(Db::query(QStringLiteral("SELECT COUNT(*) AS n FROM users")).rowCount(), 1);   // still there
}

void StoreTest::amountsStayExact()
{
    // Twenty significant digits survive on both databases; trailing zeros go.
    const QList<QPair<QString, QString>> cases{{"123456789012.12345678", "123456789012.12345678"},
                                               {"0.00000001", "0.00000001"},
                                               {"97.50", "97.5"},
                                               {"100.000", "100"},
                                               {"0", "0"}};
    for (const auto &[written, read] : cases) {
        // A separate user name per case keeps the inserts from colliding on the user name rule.
        const qint64 id = Db::insert(QStringLiteral("INSERT INTO users (username, balance) VALUES (?, ?)"),
                                     {QStringLiteral("u") + written, written});
        const ResultSet rs = Db::query(QStringLiteral("SELECT balance FROM user_details WHERE id = ?"), {id});
        QCOMPARE(rs.text(QStringLiteral("balance")), read);
    }
}

void StoreTest::likePrefixIsLiteral_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");
    // Each row gives the typed prefix and the descriptions expected, in id order. "%" and "_" must
    // match only themselves: "a_" finds "a_b" but not "axb". "!" is matched literally too.
    QTest::newRow("percent") << "50%" << QStringList{"50% off"};
    QTest::newRow("underscore") << "a_" << QStringList{"a_b"};
    QTest::newRow("escape char") << "x!" << QStringList{"x!y"};
    QTest::newRow("plain prefix") << "50" << QStringList{"50% off", "500 units", "50x"};
    QTest::newRow("empty lists all") << "" << QStringList{"50% off", "500 units", "50x", "a_b", "axb", "x!y"};
}

void StoreTest::likePrefixIsLiteral()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    int n = 0;
    for (const char *d : {"50% off", "500 units", "50x", "a_b", "axb", "x!y"})
        Db::ExecuteCommand(QStringLiteral("INSERT INTO tblsupplier (SupplierCD, Description) VALUES (?, ?)"),
                           {QStringLiteral("S%1").arg(++n), QString::fromUtf8(d)});
    // The column is quoted for the dialect. The pattern made from the typed text is bound as a
    // parameter, not written into the statement.
    const QString col = Db::dialect().quoteIdentifier(QStringLiteral("Description"));
    const ResultSet rs = Db::query(QStringLiteral("SELECT Description FROM tblsupplier WHERE ") + likeClause(col)
                                       + QStringLiteral(" ORDER BY id"),
                                   {likePrefixPattern(typed)});
    QStringList got;
    for (int r = 0; r < rs.rowCount(); ++r)
        got << rs.text(r, 0);
    QCOMPARE(got, expected);
}

void StoreTest::searchColumnsAreMapped()
{
    // The keys are labels and the values are columns. Lookups go by label only, so a column name
    // such as user_id is not a key and quoted() throws.
    const ColumnMap map{{QStringLiteral("Transaction ID"), QStringLiteral("id")},
                        {QStringLiteral("desc"), QStringLiteral("desc")}};
    QCOMPARE(*map.column(QStringLiteral("Transaction ID")), QStringLiteral("id"));
    // Text that is not a label gives no column, so it never reaches a statement.
    QVERIFY(!map.column(QStringLiteral("id) OR 1=1 --")));
    QVERIFY_THROWS_EXCEPTION(DbError, map.quoted(QStringLiteral("user_id")));
    // A reserved word, quoted for the dialect, works in a statement.
    const ResultSet rs = Db::query(QStringLiteral("SELECT ") + map.quoted(QStringLiteral("desc"))
                                   + QStringLiteral(" FROM uwdlogs"));
    // uwdlogs is empty after the reset, so the check is that the statement runs at all with the
    // reserved word quoted.
    QCOMPARE(rs.rowCount(), 0);
}

void StoreTest::deleteMatchingNothingSucceeds()
{
    // The call returns the number of rows affected, here 0, and does not throw.
    QCOMPARE(Db::ExecuteCommand(QStringLiteral("DELETE FROM tblsupplier WHERE SupplierCD = ?"),
                                {QStringLiteral("none")}), qint64(0));
}

void StoreTest::accountViewSharesTheBalance()
{
    const qint64 id = Db::insert(QStringLiteral("INSERT INTO users (username, balance, status) VALUES (?, ?, ?)"),
                                 {QStringLiteral("ann"), QStringLiteral("100.5"), QStringLiteral("1")});
    // Writing through the user_details view must change the same row in users.
    Db::ExecuteCommand(QStringLiteral("UPDATE user_details SET balance = ? WHERE id = ?"),
                       {QStringLiteral("97.25"), id});
    const ResultSet rs = Db::query(QStringLiteral("SELECT balance FROM users WHERE id = ?"), {id});
    QCOMPARE(rs.text(QStringLiteral("balance")), QStringLiteral("97.25"));
    const ResultSet view = Db::query(QStringLiteral("SELECT id, balance FROM user_details WHERE id = ?"), {id});
    QCOMPARE(view.text(QStringLiteral("id")), QString::number(id));
    QCOMPARE(view.text(QStringLiteral("balance")), QStringLiteral("97.25"));
}

void StoreTest::failedTransactionLeavesNothing()
{
    // The exception leaves the transaction, and the first insert must be rolled back with it.
    QVERIFY_THROWS_EXCEPTION(DbError, Db::transaction([] {
        Db::ExecuteCommand(QStringLiteral("INSERT INTO tblsupplier (SupplierCD) VALUES (?)"), {QStringLiteral("A")});
        // The UNIQUE key refuses the second row; the first must go too.
        Db::ExecuteCommand(QStringLiteral("INSERT INTO tblsupplier (SupplierCD) VALUES (?)"), {QStringLiteral("A")});
    }));
    QCOMPARE(Db::query(QStringLiteral("SELECT * FROM tblsupplier")).rowCount(), 0);

    // A body that returns normally is committed.
    Db::transaction([] {
        Db::ExecuteCommand(QStringLiteral("INSERT INTO tblsupplier (SupplierCD) VALUES (?)"), {QStringLiteral("B")});
    });
    QCOMPARE(Db::query(QStringLiteral("SELECT * FROM tblsupplier")).rowCount(), 1);
}

namespace {
// Settings that cannot open for this backend.
DbSettings broken()
{
    DbSettings s = TestDb::settings();
    if (s.isMysql())
        s.port = 1;   // nothing listens there
    else
        s.path = QStringLiteral("/proc/no-such-dir/ravlo.sqlite");
    return s;
}

void useSettings(const DbSettings &db)
{
    // Only the database part of the current settings is replaced. OpenConnection reads the
    // settings each time it tries.
    Settings s = Settings::current();
    s.db = db;
    Settings::setCurrent(s);
}
} // namespace

void StoreTest::openConnectionRetriesUntilItOpens()
{
    Db::close();
    useSettings(broken());
    ScriptedPrompter prompter;
    prompter.answers << Answer::Retry;
    // The broken settings produce one failure message, which swaps in working settings. The Retry
    // answer then opens.
    prompter.onMessage = [](const auto &) { useSettings(TestDb::settings()); };
    QVERIFY(Db::OpenConnection());
    QCOMPARE(prompter.messages.size(), 1);
    const auto &m = prompter.messages.constFirst();
    // The title is compared exactly as it stands.
    QCOMPARE(m.title, QStringLiteral("COnnection Failure"));
    QCOMPARE(m.icon, Icon::Exclamation);
    QCOMPARE(m.buttons, Buttons::RetryCancel);
    QVERIFY2(m.text.startsWith(QStringLiteral("Error Number:")) && m.text.contains(QStringLiteral("\nDescription:")),
             qPrintable(m.text));
    QVERIFY(Db::isOpen());
}

void StoreTest::openConnectionCancelGivesUp()
{
    Db::close();
    useSettings(broken());
    ScriptedPrompter prompter;
    int attempts = 0;
    prompter.onMessage = [&](const auto &) { ++attempts; };
    prompter.answers << Answer::Cancel;
    // Cancel after the first failure gives up: one attempt, no connection. Working settings then
    // open normally.
    QVERIFY(!Db::OpenConnection());
    QCOMPARE(attempts, 1);
    QVERIFY(!Db::isOpen());
    useSettings(TestDb::settings());
    QVERIFY(Db::OpenConnection());
}

void StoreTest::openWhenOpenIsANoOp()
{
    QVERIFY(Db::isOpen());
    // OpenConnection returns true with no message, so an open connection is kept and never
    // reopened with the broken settings.
    useSettings(broken());   // would fail if it reopened
    ScriptedPrompter prompter;
    QVERIFY(Db::OpenConnection());
    QVERIFY(prompter.messages.isEmpty());
    // Working settings are put back for later tests.
    useSettings(TestDb::settings());
}

void StoreTest::failedStatementCarriesNumberAndText()
{
    try {
        Db::query(QStringLiteral("SELECT nosuchcolumn FROM uwdlogs"));
        QFAIL("the statement should fail");
    } catch (const DbError &e) {
        QVERIFY(!e.number().isEmpty());
        QVERIFY(e.description().contains(QStringLiteral("nosuchcolumn")));
        if (TestDb::isMysql())
            QCOMPARE(e.number(), QStringLiteral("1054"));
    }
}

void StoreTest::lostConnectionOpensAgainForTheNextStatement()
{
    if (!TestDb::isMysql())
        QSKIP("a server connection is needed to lose one");
    // The server's id for this connection, used to end it and then to see that a new one replaced
    // it.
    const QString before = Db::query(QStringLiteral("SELECT CONNECTION_ID() AS n")).text(QStringLiteral("n"));
    {
        // Another client ends ours, as a server restart or an administrator would.
        QSqlDatabase killer = TestDb::openOther(QStringLiteral("killer"));
        QVERIFY(killer.isOpen());
        QSqlQuery kill(killer);
        QVERIFY(kill.exec(QStringLiteral("KILL CONNECTION ") + before));
    }
    // Called after the scope ends, so the killer connection and its query are destroyed before the
    // name is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("killer"));

    try {
        Db::ExecuteCommand(QStringLiteral("INSERT INTO prices (price) VALUES (?)"), {QStringLiteral("1")});
        QFAIL("a statement on a killed connection should fail");
    } catch (const DbError &e) {
        // 2006 and 2013 are the MySQL client's lost-connection errors. Either may come, depending
        // on when the loss is noticed.
        QVERIFY2(e.number() == QLatin1String("2006") || e.number() == QLatin1String("2013"), qPrintable(e.number()));
    }
    // The failed insert is not sent again; the next statement works on a new connection.
    const ResultSet rs = Db::query(QStringLiteral("SELECT CONNECTION_ID() AS n"));
    // A different id shows a new connection, and the empty prices table shows the failed insert
    // was not sent again.
    QVERIFY(rs.text(QStringLiteral("n")) != before);
    QCOMPARE(Db::query(QStringLiteral("SELECT * FROM prices")).rowCount(), 0);
}

QTEST_MAIN(StoreTest)
#include "tst_store_db.moc"
