// Saving a sale exactly once: the same sale saved again under its operation id
// (the Save key pressed again after an unclear failure) is found, never doubled.
#include "foundation/db.h"
#include "sales/salesbook.h"
#include "support/tcpproxy.h"
#include "support/testdb.h"

#include <QtTest>

using namespace ravlo;
using ravlo::test::TcpProxy;
using ravlo::test::TestDb;
using ravlo::test::Through;
using ravlo::test::outcomeOf;

namespace {

Money m(const char *text) { return Money::parseOrThrow(QString::fromLatin1(text)); }

Sale threeLineSale()
{
    Sale s;
    s.invoiceNo = SalesBook::newInvoiceNo();
    for (const char *code : {"A", "B", "C"}) {
        Db::ExecuteCommand(QStringLiteral("INSERT INTO tblproduct (ProductCD, Description, UnitPrice, Status, "
                                          "StockonHand) VALUES (?, ?, '2.5', 'Active', 10)"),
                           {QString::fromLatin1(code), QStringLiteral("Item ") + QLatin1String(code)});
        s.lines.append({QString::fromLatin1(code), QStringLiteral("Item"), m("2.5"), m("1"), m("2.5")});
    }
    s.cash = m("10");
    s.change = m("2.5");
    s.when = QDateTime::currentDateTime();
    s.cashier = QStringLiteral("demo");
    return s;
}

int salesRows() { return Db::query(QStringLiteral("SELECT COUNT(*) FROM tblsales")).text(0, 0).toInt(); }
QString stockOf(const char *code)
{
    return Db::query(QStringLiteral("SELECT StockonHand FROM tblproduct WHERE ProductCD = ?"), {QString::fromLatin1(code)})
        .text(0, 0);
}

} // namespace

class SalesBookTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RAVLO_REQUIRE_DB(); }
    void init() { TestDb::reset(); }

    void sameOperationIsSavedOnce();
    void retryAfterALostCommitFindsTheSale();
};

void SalesBookTest::sameOperationIsSavedOnce()
{
    Sale sale = threeLineSale();
    const QString invoice = sale.invoiceNo;
    const QString opId = Db::newOperationId();
    QCOMPARE(int(SalesBook::save(sale, true, opId)), int(Db::Outcome::Saved));
    Sale again = sale;
    QCOMPARE(int(SalesBook::save(again, true, opId)), int(Db::Outcome::SavedBefore));
    QCOMPARE(again.invoiceNo, invoice);
    QCOMPARE(salesRows(), 3);
    QCOMPARE(stockOf("A").toDouble(), 9.0);
    // Another operation is another sale, under a number of its own.
    Sale next = sale;
    next.invoiceNo = invoice;
    QCOMPARE(int(SalesBook::save(next, false, Db::newOperationId())), int(Db::Outcome::Saved));
    QVERIFY(next.invoiceNo != invoice);
    QCOMPARE(salesRows(), 6);
}

// The reply to COMMIT is lost and the server cannot be reached to tell: the
// outcome is unknown. Saving again (same operation) once the server answers
// finds the saved sale under its own number; sales and stock are not doubled.
void SalesBookTest::retryAfterALostCommitFindsTheSale()
{
    if (!TestDb::isMysql())
        QSKIP("a network connection is needed to lose one");
    const DbSettings direct = TestDb::settings();
    TcpProxy proxy(direct.host.toLatin1(), direct.port);
    Sale sale = threeLineSale();
    const QString invoice = sale.invoiceNo;
    const QString opId = Db::newOperationId();
    {
        Through relay(proxy.port());
        QVERIFY(relay.ok);
        proxy.cutOn(QByteArray("\x03" "COMMIT"), TcpProxy::Cut::AfterMessage);
        proxy.setRefusing(true);
        QCOMPARE(outcomeOf([&] { SalesBook::save(sale, true, opId); }), QStringLiteral("unknown"));
        proxy.setRefusing(false);
        QCOMPARE(int(SalesBook::save(sale, true, opId)), int(Db::Outcome::SavedBefore));
    }
    QCOMPARE(sale.invoiceNo, invoice);
    QCOMPARE(salesRows(), 3);
    QCOMPARE(stockOf("B").toDouble(), 9.0);
}

QTEST_GUILESS_MAIN(SalesBookTest)
#include "tst_salesbook_db.moc"
