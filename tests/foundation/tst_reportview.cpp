/*
 * Tests the report list view through its public calls and through simulated keys, mouse clicks and
 * screen grabs. Each test builds its own view, adds columns with widths in twips, fills rows, then
 * reads a column back with columnTexts and compares it with the expected display order. The cases
 * cover the model and sort-proxy contract, the header-click sort rule, typed sorting of numbers,
 * dates and text, stable order of equal rows, short rows and table snapshots, FindInListview,
 * selection signals and full-row painting. Tests that need real input or pixels show the window
 * and wait until it is exposed.
 */
#include "foundation/reportmodel.h"
#include "foundation/reportview.h"
#include "foundation/twips.h"
#include "support/screens.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLocale>
#include <QPixmap>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using namespace ravlo;
using ravlo::test::columnTexts;

namespace {

// Builds a 16x16 icon filled with one colour. The tests only check whether a row's icon is null,
// so any colour will do.
QIcon solidIcon(Qt::GlobalColor color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}

} // namespace

// QTest runs each private slot as one test. A slot ending in _data supplies the rows for the slot
// of the same name without that suffix.
class TestReportView : public QObject {
    Q_OBJECT
private slots:
    void modelContract();
    void headerClickRule();
    void typedSort_data();
    void typedSort();
    void textOrderMatchesQt();
    void equalRowsKeepAddedOrder();
    void displayOrderAndShortRows();
    void findInListview_data();
    void findInListview();
    void selectionSignals();
    void fullRowSelectPaintsSubItems();
};

// Every change the list makes goes through the model and the sort proxy; the
// testers check the signals and answers of both along the way.
void TestReportView::modelContract()
{
    ReportView view;
    // One tester watches the source model from reportModel() and the other watches the sort proxy
    // from model(). QtTest mode turns any breach of the model contract into a failure of this
    // test.
    QAbstractItemModelTester modelTester(view.reportModel(),
                                         QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester proxyTester(view.model(),
                                         QAbstractItemModelTester::FailureReportingMode::QtTest);
    // This row is added before any column exists. The checks below show that its cells are still
    // there once the columns arrive.
    view.addRow("before columns", {"kept"});
    view.addColumn("Name", 1440);
    view.addColumn("Amount", 1200, Qt::AlignRight);
    // A width of 0 hides the column, as the isColumnHidden check confirms.
    view.addColumn("Key", 0);
    QCOMPARE(view.columnWidth(0), twipsToPixels(1440, &view));
    QVERIFY(view.isColumnHidden(2));
    QCOMPARE(view.text(0, 0), QString("before columns"));
    QCOMPARE(view.text(0, 1), QString("kept"));
    QCOMPARE(view.model()->headerData(1, Qt::Horizontal).toString(), QString("Amount"));
    QCOMPARE(view.model()->index(0, 1).data(Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignRight | Qt::AlignVCenter));

    // Rows may be shorter than the column list. The icon passed here is what keeps row "b"
    // non-null after row "c" loses its icon below.
    view.setRows({{"b", "20", "k1"}, {"a", "100"}, {"c"}}, solidIcon(Qt::red));
    // Ascending on Amount puts the empty cell of "c" first, then 20 and then 100 by number, which
    // gives c, b, a.
    view.sortByColumnClick(1);
    // addRow returns the display row of the new row. "5" sorts after the empty cell and before 20,
    // so it lands at row 1.
    QCOMPARE(view.addRow("d", {"5"}, solidIcon(Qt::blue)), 1);   // c, d, b, a
    // Row 1 is "d" at this point. Raising it to 300 moves it to the end, so the view re-sorts
    // after setText.
    view.setText(1, 1, "300");
    QCOMPARE(columnTexts(view, 0), QStringList({"c", "b", "a", "d"}));
    view.setIcon(0, {});
    QVERIFY(view.icon(0).isNull());
    QVERIFY(!view.icon(1).isNull());
    // Removes "a", which is at display row 2.
    view.removeRow(2);
    QCOMPARE(columnTexts(view, 0), QStringList({"c", "b", "d"}));
    // A column added after the rows exist starts empty and can still be written.
    view.addColumn("Late", 500);
    view.setText(0, 3, "x");
    QCOMPARE(view.text(0, 3), QString("x"));
    // Row 1 is "b". Its hidden Key cell keeps "k1" through the sorting and the removal.
    QCOMPARE(view.text(1, 2), QString("k1"));
    view.clearRows();
    QCOMPARE(view.rowCount(), 0);
    view.clearColumns();
    QCOMPARE(view.columnCount(), 0);
    // Clearing the columns also drops the sort state.
    QVERIFY(!view.isSorted());
}

void TestReportView::headerClickRule()
{
    ReportView view;
    view.addColumn("Name", 1500);
    view.addColumn("Amount", 1500);
    view.setRows({{"b", "1"}, {"a", "3"}, {"c", "2"}});
    QVERIFY(view.isReportMode());
    QVERIFY(!view.isSorted());

    struct Step {
        int click;
        Qt::SortOrder order;
        QStringList names;
    };
    // Each click on the sorted column flips its direction. A click on another column starts
    // ascending, and so does a return to a column that was sorted before. Amounts b=1, c=2, a=3
    // give the names b, c, a.
    const Step steps[] = {
        {1, Qt::AscendingOrder, {"b", "c", "a"}},
        {1, Qt::DescendingOrder, {"a", "c", "b"}},
        {1, Qt::AscendingOrder, {"b", "c", "a"}},
        {1, Qt::DescendingOrder, {"a", "c", "b"}},
        {0, Qt::AscendingOrder, {"a", "b", "c"}},   // another column starts ascending
        {1, Qt::AscendingOrder, {"b", "c", "a"}},
    };
    for (const Step &step : steps) {
        view.sortByColumnClick(step.click);
        QVERIFY(view.isSorted());
        QCOMPARE(view.sortColumn(), step.click);
        QCOMPARE(view.sortOrder(), step.order);
        QCOMPARE(columnTexts(view, 0), step.names);
        // The header's sort indicator has to follow the view's sort column and order.
        QCOMPARE(view.header()->sortIndicatorSection(), step.click);
        QCOMPARE(view.header()->sortIndicatorOrder(), step.order);
    }

    // A real click on the header goes through the same rule.
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The point lies 5 px inside the Amount section, halfway down the header, in the header
    // viewport's coordinates.
    const QPoint onAmount(view.header()->sectionViewportPosition(1) + 5, view.header()->height() / 2);
    // The last step left Amount ascending, so this click must flip it to descending.
    QTest::mouseClick(view.header()->viewport(), Qt::LeftButton, {}, onAmount);
    QCOMPARE(view.sortOrder(), Qt::DescendingOrder);
    QCOMPARE(columnTexts(view, 0), QStringList({"a", "c", "b"}));

    // Column -1 removes sorting and brings the rows back in the order they were added.
    view.sortBy(-1, Qt::AscendingOrder);
    QVERIFY(!view.isSorted());
    QCOMPARE(columnTexts(view, 0), QStringList({"b", "a", "c"}));
    // The first click after unsorting starts ascending.
    view.sortByColumnClick(0);
    QCOMPARE(view.sortOrder(), Qt::AscendingOrder);
}

// Each row lists the Value cells in the order they were added and the ascending display order they
// must reach. Descending is checked as the exact reverse, so no two cells in a row may compare
// equal.
void TestReportView::typedSort_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("ascending");

    // "1,000.00" reads as 1000. Compared as text, "1,000.00" and "100" would both come before
    // "20".
    QTest::newRow("numbers, not text") << QStringList{"100", "20", "3.5", "-1", "1,000.00"}
                                       << QStringList{"-1", "3.5", "20", "100", "1,000.00"};
    // A leading point, an explicit plus and "-0" are all numbers. "-0" falls between -0.5 and
    // 0.25.
    QTest::newRow("fractions and signs") << QStringList{".50", "0.25", "-.5", "-0.75", "+2", "-0"}
                                         << QStringList{"-0.75", "-.5", "-0", "0.25", ".50", "+2"};
    // Grouping in threes is accepted, and the plain "1234" is still a number.
    QTest::newRow("grouping") << QStringList{"1,234,567.5", "999,999", "12,345.67", "1234"}
                              << QStringList{"1234", "12,345.67", "999,999", "1,234,567.5"};
    // The two largest values round to the same double, so this order holds only if the digits are
    // compared exactly.
    QTest::newRow("beyond double precision")
        << QStringList{"100000000.00000002", "100000000.00000001", "99999999.99999999"}
        << QStringList{"99999999.99999999", "100000000.00000001", "100000000.00000002"};
    // These malformed numbers fall back to text and sort after the number 12. Among themselves
    // they follow the characters, and ',' comes before '.'.
    QTest::newRow("bad grouping is text") << QStringList{"1,2,3", "12", "1.2.3", "5."}
                                          << QStringList{"12", "1,2,3", "1.2.3", "5."};
    // These compare as month/day/year dates. As text, "1/15/2019" would come first.
    QTest::newRow("US dates") << QStringList{"3/5/2019", "12/1/2018", "1/15/2019", "11/30/2018"}
                              << QStringList{"11/30/2018", "12/1/2018", "1/15/2019", "3/5/2019"};
    // A bare date sorts as the start of its day. 12:15 AM is 00:15, so it comes before 9:30 AM.
    QTest::newRow("US date and time")
        << QStringList{"3/5/2019 1:00:00 PM", "3/5/2019 9:30:00 AM", "3/5/2019 12:15:00 AM", "3/5/2019"}
        << QStringList{"3/5/2019", "3/5/2019 12:15:00 AM", "3/5/2019 9:30:00 AM", "3/5/2019 1:00:00 PM"};
    // ISO and US forms sort on one timeline: 2019-03-04, then 2019-03-04 08:00, then 3/5/2019.
    QTest::newRow("ISO with US")
        << QStringList{"2019-03-04", "3/5/2019", "2018-12-31T23:59:59", "1/1/2019", "2019-03-04 08:00"}
        << QStringList{"2018-12-31T23:59:59", "1/1/2019", "2019-03-04", "2019-03-04 08:00", "3/5/2019"};
    // 10:00+02:00 is 08:00 UTC, so it comes before 09:00Z.
    QTest::newRow("ISO zones") << QStringList{"2019-01-01T10:00:00+02:00", "2019-01-01T09:00:00Z"}
                               << QStringList{"2019-01-01T10:00:00+02:00", "2019-01-01T09:00:00Z"};
    // February 30 is not a date, so it sorts as text after the valid date.
    QTest::newRow("invalid date is text") << QStringList{"2/30/2019", "2/28/2019"}
                                          << QStringList{"2/28/2019", "2/30/2019"};
    const QLocale locale = QLocale::system();
    const auto shortDate = [&](int y, int m, int d) {
        return locale.toString(QDate(y, m, d), QLocale::ShortFormat);
    };
    // Days past 12: a day-first form cannot pass for "M/d/yyyy", which wins.
    QTest::newRow("system short dates")
        << QStringList{shortDate(2019, 3, 15), shortDate(2019, 11, 20), shortDate(2018, 12, 25)}
        << QStringList{shortDate(2018, 12, 25), shortDate(2019, 3, 15), shortDate(2019, 11, 20)};
    // A two-digit year ("M/d/yy" in US English) lands in the right century.
    QTest::newRow("system short date among US dates")
        << QStringList{shortDate(2019, 3, 5), "1/1/2000", "12/31/2018"}
        << QStringList{"1/1/2000", "12/31/2018", shortDate(2019, 3, 5)};
    // Texts compare without case first. Among equal texts, "Apple" comes before "apple".
    QTest::newRow("text, case second") << QStringList{"banana", "apple", "Cherry", "Apple", "cherry"}
                                       << QStringList{"Apple", "apple", "banana", "Cherry", "cherry"};
    // A text that begins with digits is not a number, so "10 apples" comes before "9 apples" by
    // its characters.
    QTest::newRow("digits leading text") << QStringList{"9 apples", "10 apples", "SENT-10", "SENT-9"}
                                         << QStringList{"10 apples", "9 apples", "SENT-10", "SENT-9"};
    // The kinds rank as empty, then numbers, then dates, then text, whatever their characters.
    QTest::newRow("kinds: empty, number, date, text")
        << QStringList{"abc", "", "20", "3/5/2019", "5"}
        << QStringList{"", "5", "20", "3/5/2019", "abc"};
}

void TestReportView::typedSort()
{
    QFETCH(QStringList, cells);
    QFETCH(QStringList, ascending);
    ReportView view;
    view.addColumn("Tag", 600);
    view.addColumn("Value", 1500);
    QVector<QStringList> rows;
    // The Tag column holds the row's added index. Only the Value column is sorted and compared.
    for (const QString &cell : cells)
        rows.append({QString::number(rows.size()), cell});
    view.setRows(rows);

    view.sortBy(1, Qt::AscendingOrder);
    QCOMPARE(columnTexts(view, 1), ascending);
    view.sortBy(1, Qt::DescendingOrder);
    // A plain reverse works only because no cells tie. Equal cells keep their added order in both
    // directions.
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    QCOMPARE(columnTexts(view, 1), descending);
}

// Texts compare without regard to case, then with it, exactly as Qt's own
// comparison would order them; mixed scripts, surrogate pairs and long shared
// prefixes included.
void TestReportView::textOrderMatchesQt()
{
    // Characters outside the Basic Multilingual Plane are stored as surrogate pairs in QString, so
    // the sort sees two code units for each of them.
    const QStringList pieces{"a", "A", "b", "B", "z", "Z", "-", "\u00e9", "\u00c9", "\u00df",
                             "\u212a", "k", "\u01c5", "\U0001D400", "\U00010400", "\U00010428"};
    // The fixed seed gives the same 3000 texts on every run, so a failure can be reproduced.
    QRandomGenerator random(20240613);
    QVector<QStringList> rows;
    QStringList texts;
    for (int i = 0; i < 3000; ++i) {
        // Every third text shares the prefix "transact" before its random tail.
        QString text = i % 3 == 0 ? QString("transact") : QString();
        const int length = int(random.bounded(12));
        for (int k = 0; k < length; ++k)
            text += pieces.at(int(random.bounded(pieces.size())));
        texts.append(text);
        rows.append({text});
    }
    // The expected order uses the same two-step key as the view: compare without case, and on a
    // tie compare with case.
    std::stable_sort(texts.begin(), texts.end(), [](const QString &a, const QString &b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return (c != 0 ? c : QString::compare(a, b, Qt::CaseSensitive)) < 0;
    });
    ReportView view;
    view.addColumn("Text", 1500);
    view.setRows(rows);
    view.sortBy(0, Qt::AscendingOrder);
    QCOMPARE(columnTexts(view, 0), texts);
}

// Rows that compare equal keep the order they were added in, whichever the
// direction and whatever order was shown before.
void TestReportView::equalRowsKeepAddedOrder()
{
    ReportView view;
    view.addColumn("Key", 600);
    view.addColumn("Tag", 600);
    view.setRows({{"b", "1"}, {"a", "2"}, {"b", "3"}, {"A", "4"}, {"20", "5"}, {"20.00", "6"},
                  {"a", "7"}, {"3/5/2019", "8"}, {"2019-03-05", "9"}});
    // Sorting on Tag in descending order first scrambles the display, so the next sort cannot lean
    // on the order shown before it.
    view.sortBy(1, Qt::DescendingOrder);
    view.sortBy(0, Qt::AscendingOrder);
    // "20" and "20.00" tie as numbers (rows 5, 6), and the two dates tie (rows 8, 9). "A" (4)
    // comes before "a" (2, 7) by case, and the b rows (1, 3) stay in added order.
    QCOMPARE(columnTexts(view, 1), QStringList({"5", "6", "8", "9", "4", "2", "7", "1", "3"}));
    view.sortBy(0, Qt::DescendingOrder);
    // In descending order the kinds reverse, but each tie stays in added order: 1 before 3, 2
    // before 7, 8 before 9 and 5 before 6.
    QCOMPARE(columnTexts(view, 1), QStringList({"1", "3", "2", "7", "4", "8", "9", "5", "6"}));
}

void TestReportView::displayOrderAndShortRows()
{
    ReportView view;
    view.addColumn("Name", 1500);
    view.addColumn("City", 1500);
    view.addColumn("Amount", 1500, Qt::AlignRight);
    // "a" and the empty row have missing cells, and "extra" has no column to go in.
    view.setRows({{"b", "Oslo", "2"}, {"a"}, {"c", "Rome", "1", "extra"}, {}});
    QCOMPARE(view.rowCount(), 4);
    view.sortBy(0, Qt::DescendingOrder);
    // The empty row's name sorts last in descending order.
    QCOMPARE(columnTexts(view, 0), QStringList({"c", "b", "a", ""}));
    QCOMPARE(view.text(2, 1), QString());
    QCOMPARE(view.text(2, 2), QString());
    QCOMPARE(view.text(0, 3), QString());   // no such column
    QCOMPARE(view.text(9, 0), QString());   // no such row

    // A row added to a sorted list lands in its place.
    QCOMPARE(view.addRow("bb", {"Bonn"}), 1);

    // Takes a snapshot of the header, the row count and the cells in display order at this moment.
    const TableSource table = view.tableSource();
    QCOMPARE(table.header, QStringList({"Name", "City", "Amount"}));
    QCOMPARE(table.rowCount, 5);
    for (int r = 0; r < table.rowCount; ++r)
        for (int c = 0; c < 3; ++c)
            QCOMPARE(table.cell(r, c), view.text(r, c));
    // Captured order holds when the list re-sorts; a cleared list reads empty.
    view.sortBy(0, Qt::AscendingOrder);
    // In ascending order the empty name would be at display row 0. Reading "c" shows that the
    // snapshot did not follow the re-sort.
    QCOMPARE(table.cell(0, 0), QString("c"));
    view.clearRows();
    QCOMPARE(table.cell(0, 0), QString());
}

void TestReportView::findInListview_data()
{
    QTest::addColumn<QVector<QStringList>>("rows");
    QTest::addColumn<int>("sortColumn");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("useMain");
    QTest::addColumn<int>("subItem");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("selected");

    // "y" appears in Beta and Gamma, so a search in column 2 has to pick the first match in
    // display order.
    const QVector<QStringList> rows{{"Alpha", "A1", "x"}, {"Beta", "B1", "y"}, {"Gamma", "C1", "y"}};
    // Columns: rows, sort column (-1 for none), text, search the main column, sub-item column,
    // whether found, and the expected current and selected row.
    QTest::newRow("empty list") << QVector<QStringList>{} << -1 << "Beta" << true << 0 << false << -1;
    QTest::newRow("main, 2nd of 3") << rows << -1 << "Beta" << true << 0 << true << 1;
    // When nothing matches among three rows, the expected current row is 2, the last one.
    QTest::newRow("main, no match") << rows << -1 << "Delta" << true << 0 << false << 2;
    // The match must be the whole text with the same case. "beta" and the prefix "Bet" both fail.
    QTest::newRow("main, case differs") << rows << -1 << "beta" << true << 0 << false << 2;
    QTest::newRow("main, prefix only") << rows << -1 << "Bet" << true << 0 << false << 2;
    QTest::newRow("sub-item 1") << rows << -1 << "C1" << false << 1 << true << 2;
    QTest::newRow("sub-item, first of two") << rows << -1 << "y" << false << 2 << true << 1;
    // With useMain false, only the sub-item column is searched, so the name "Beta" is not found.
    QTest::newRow("sub-item ignores main") << rows << -1 << "Beta" << false << 1 << false << 2;
    // Sorted descending on Name the order is Gamma, Beta, Alpha, so the first "y" is Gamma at
    // display row 0.
    QTest::newRow("display order") << rows << 0 << "y" << false << 2 << true << 0;
}

void TestReportView::findInListview()
{
    QFETCH(QVector<QStringList>, rows);
    QFETCH(int, sortColumn);
    QFETCH(QString, text);
    QFETCH(bool, useMain);
    QFETCH(int, subItem);
    QFETCH(bool, found);
    QFETCH(int, selected);

    ReportView view;
    view.addColumn("Name", 1500);
    view.addColumn("Code", 900);
    view.addColumn("Group", 900);
    view.setRows(rows);
    if (sortColumn >= 0)
        view.sortBy(sortColumn, Qt::DescendingOrder);   // Gamma, Beta, Alpha

    // FindInListview reports whether it matched. The next two checks read the current and selected
    // row it leaves.
    QCOMPARE(FindInListview(&view, text, useMain, subItem), found);
    QCOMPARE(view.currentRow(), selected);
    QCOMPARE(view.selectedRows(), selected < 0 ? QList<int>() : QList<int>{selected});
}

void TestReportView::selectionSignals()
{
    ReportView view;
    view.addColumn("Name", 1500);
    view.addColumn("Amount", 1500);
    view.setRows({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // A freshly shown list has no current row.
    QCOMPARE(view.currentRow(), -1);

    QSignalSpy current(&view, &ReportView::currentRowChanged);
    QSignalSpy entered(&view, &ReportView::enterPressed);
    QSignalSpy doubled(&view, &ReportView::rowDoubleClicked);

    view.selectRow(1);
    QCOMPARE(current.size(), 1);
    QCOMPARE(current.last().at(0).toInt(), 1);
    // Return reports the current row through enterPressed.
    QTest::keyClick(&view, Qt::Key_Return);
    QCOMPARE(entered.size(), 1);
    QCOMPARE(entered.last().at(0).toInt(), 1);
    QTest::keyClick(&view, Qt::Key_Down);
    QCOMPARE(view.currentRow(), 2);
    QCOMPARE(view.selectedRows(), QList<int>{2});

    // This point is in column 1, a sub-item cell, yet the clicks below still count for row 0.
    const QPoint onRow0 = view.visualRect(view.model()->index(0, 1)).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, onRow0);
    // One double click has to produce exactly one rowDoubleClicked.
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, onRow0);
    QCOMPARE(doubled.size(), 1);
    QCOMPARE(doubled.last().at(0).toInt(), 0);

    // Ctrl+click on the selected row of a single-select list unselects it.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, onRow0);
    QCOMPARE(view.currentRow(), -1);
    QCOMPARE(view.selectedRows(), QList<int>());

    view.setMultiSelect(true);
    view.selectRow(0);
    const QPoint onRow2 = view.visualRect(view.model()->index(2, 0)).center();
    // In multi-select mode, Ctrl+click adds row 2 to the selection and makes it current.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, onRow2);
    QCOMPARE(view.selectedRows(), QList<int>({0, 2}));
    QCOMPARE(view.currentRow(), 2);
    // Leaving multi-select keeps only the current row selected.
    view.setMultiSelect(false);
    QCOMPARE(view.selectedRows(), QList<int>{2});
    view.selectRow(-1);
    QCOMPARE(view.selectedRows(), QList<int>());

    view.selectRow(1);
    // The spy is cleared so that only the signal from clearRows is counted.
    current.clear();
    view.clearRows();
    QCOMPARE(current.size(), 1);
    QCOMPARE(current.last().at(0).toInt(), -1);
}

// Without full-row select only the main column shows the selected row.
void TestReportView::fullRowSelectPaintsSubItems()
{
    ReportView view;
    view.addColumn("Name", 1500);
    view.addColumn("Amount", 1500);
    // The cells are empty so that their centres show only the background or the highlight.
    view.setRows({{"", ""}, {"", ""}});
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.selectRow(0);
    const QColor highlight = view.palette().color(QPalette::Active, QPalette::Highlight);
    const auto colourAt = [&](int c) {
        const QRect cell = view.visualRect(view.model()->index(0, c));
        // The viewport is grabbed again on each call, so the result shows the repaint after
        // setFullRowSelect.
        return view.viewport()->grab().toImage().pixelColor(cell.center());
    };
    // The style shades its highlight a little.
    const auto highlighted = [&](const QColor &c) {
        // A colour counts as the highlight when the red, green and blue differences add up to less
        // than 24.
        return qAbs(c.red() - highlight.red()) + qAbs(c.green() - highlight.green())
                   + qAbs(c.blue() - highlight.blue()) < 24;
    };
    QVERIFY2(highlighted(colourAt(0)), qPrintable(colourAt(0).name()));
    QVERIFY2(!highlighted(colourAt(1)), qPrintable(colourAt(1).name()));
    view.setFullRowSelect(true);
    QVERIFY2(highlighted(colourAt(1)), qPrintable(colourAt(1).name()));
}

QTEST_MAIN(TestReportView)
#include "tst_reportview.moc"
