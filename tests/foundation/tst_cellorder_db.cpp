// Snapshots read from SQLite and MariaDB sort in the same order as the lists.
#include "foundation/db.h"
#include "foundation/reportview.h"
#include "foundation/resultset.h"
#include "support/screens.h"
#include "support/testdb.h"

#include <QtTest>

using namespace ravlo;
using ravlo::test::TestDb;
using ravlo::test::columnTexts;

namespace {

// Collects one column's display texts, found by name, in the set's current row order.
QStringList columnTexts(const ResultSet &rs, const QString &name)
{
    const int c = rs.columnIndex(name);
    QStringList texts;
    for (int r = 0; r < rs.rowCount(); ++r)
        texts << rs.text(r, c);
    return texts;
}

} // namespace

class TestCellOrderDb : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RAVLO_REQUIRE_DB(); }
    void init()
    {
        // Empties the tables before each test so ids start fresh and one test's rows cannot enter
        // the other's sort.
        TestDb::reset();
    }

    void amountsSortExactly();
    void listAndSnapshotAgree();
};

// Neighbours a double cannot tell apart, at the top of DECIMAL(20,8).
void TestCellOrderDb::amountsSortExactly()
{
    // The neighbours 123456789012.12345678 and …79 differ only in the eighth decimal, so sorting
    // through a double would tie them.
    const QStringList descending{"999999999999.99999999", "123456789012.12345679", "123456789012.12345678",
                                 "10", "2.25", "0.5", "0.00000001", "-0.00000001", "-999999999999.99999999"};
    // The rows are inserted scrambled, so a correct result cannot come from simply keeping the
    // order read.
    for (const QString &price : {descending[4], descending[2], descending[7], descending[0], descending[5],
                                 descending[8], descending[1], descending[3], descending[6]})
        Db::ExecuteCommand(QStringLiteral("INSERT INTO prices (price) VALUES (?)"), {price});
    ResultSet rs = Db::query(QStringLiteral("SELECT price FROM prices"));
    rs.sort(QStringLiteral("price desc"));
    QCOMPARE(columnTexts(rs, "price"), descending);
    rs.sort(QStringLiteral("price"));
    QStringList ascending = descending;
    std::reverse(ascending.begin(), ascending.end());
    QCOMPARE(columnTexts(rs, "price"), ascending);
}

// A column of every kind: ResultSet::sort and a list sorted by a header click
// give the same rows in the same order, ties in the order read, either way.
void TestCellOrderDb::listAndSnapshotAgree()
{
    // The cells include a null, an empty cell, a blank-only cell, equal numbers spelt differently,
    // dates in two formats, and texts that start like numbers.
    const QVariantList cells{
        "abc", QVariant(), "20", "3/5/2019", "1,000.00", "Abc", "", "2019-03-04", "20.00", "-1",
        "123456789012.12345679", "banana", "12/1/2018 9:30:00 AM", "  ", "123456789012.12345678", "5.",
        "1,2,3", "SENT-9", "SENT-10", "ABC", "3.5", "12345678901234567890123", "9 apples", "0.5", ".5"};
    for (const QVariant &cell : cells)
        Db::ExecuteCommand(QStringLiteral("INSERT INTO prices (price, created_at) VALUES (?, ?)"), {"1", cell});

    // ORDER BY id makes the read order equal the insertion order, which ties must keep.
    ResultSet rs = Db::query(QStringLiteral("SELECT id, created_at FROM prices ORDER BY id"));
    QCOMPARE(rs.rowCount(), cells.size());
    ReportView view;
    view.addColumn("Id", 600);
    view.addColumn("Created", 1500);
    QVector<QStringList> rows;
    for (int r = 0; r < rs.rowCount(); ++r)
        rows.append({rs.text(r, 0), rs.text(r, 1)});
    view.setRows(rows);

    // Empties first, in the order read; numbers; dates; texts.
    const QStringList ascending{"", "", "  ", "-1", "0.5", ".5", "3.5", "20", "20.00", "1,000.00",
                                "123456789012.12345678", "123456789012.12345679", "12345678901234567890123",
                                "12/1/2018 9:30:00 AM", "2019-03-04", "3/5/2019", "1,2,3", "5.", "9 apples",
                                "ABC", "Abc", "abc", "banana", "SENT-10", "SENT-9"};
    view.sortBy(1, Qt::AscendingOrder);
    // Equal values stay as read. "20" is the third cell and "20.00" the ninth, so "20" leads;
    // "0.5" likewise precedes ".5".
    rs.sort(QStringLiteral("created_at"));
    QCOMPARE(columnTexts(view, 1), ascending);
    QCOMPARE(columnTexts(rs, "created_at"), ascending);
    // Comparing ids shows both sorts put the same row at each position, even among ties.
    QCOMPARE(columnTexts(rs, "id"), columnTexts(view, 0));

    view.sortBy(1, Qt::DescendingOrder);
    rs.sort(QStringLiteral("created_at desc"));
    QCOMPARE(columnTexts(rs, "id"), columnTexts(view, 0));
    // Texts sort last, so one of them leads a descending sort. "SENT-10" precedes "SENT-9"
    // ascending, so the texts are compared as text, not by their trailing number.
    QCOMPARE(columnTexts(rs, "created_at").first(), QStringLiteral("SENT-9"));
}

QTEST_MAIN(TestCellOrderDb)
#include "tst_cellorder_db.moc"
