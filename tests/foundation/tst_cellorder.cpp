#include "foundation/cellorder.h"

#include <QTest>

using namespace ravlo;

class TestCellOrder : public QObject {
    Q_OBJECT
private slots:
    void numbersInOneOrder();
};

// Ascending values, each written in every form that must compare equal. Amounts
// in Money's stored form take the Money reading; grouped, signed, long and
// finer numbers the wider one. Every pair must order by value, whichever
// reading each side took.
void TestCellOrder::numbersInOneOrder()
{
    const QList<QStringList> ascending{
        {"-1234567890123", "-1,234,567,890,123"},   // past the lowest amount
        {"-999999999999.99999999", "-999,999,999,999.99999999"},
        {"-10", "-10.000000000", "-10.0"},
        {"-9.99999999"},
        {"-1.5", "-1.50000000000", "-1.5000"},
        {"-0.00000001"},
        {"-0.000000001"},
        {"0", "-0", "0.000000000", ".0", "+0", "0.0", "-0.00000000"},
        {"0.000000001"},
        {"0.00000001", "+0.00000001", ".00000001"},
        {"0.5", ".5", ".50", "0.50000000"},
        {"9.99999999"},
        {"10", "10.00000000", "+10", "010"},
        {"10.00000001"},
        {"1234.5", "1,234.5", "1234.50000000", "+1,234.50"},
        {"123456789012.12345678", "123,456,789,012.12345678"},
        {"123456789012.123456785"},
        {"123456789012.12345679"},
        {"999999999999.99999999"},
        {"1000000000000", "1,000,000,000,000"},
        {"12345678901234567890123456789012345"},
        {"12345678901234567890123456789012346"},
    };
    for (int i = 0; i < ascending.size(); ++i)
        for (int j = 0; j < ascending.size(); ++j)
            for (const QString &a : ascending.at(i))
                for (const QString &b : ascending.at(j)) {
                    const int c = compareCells(a, b);
                    const int expected = i < j ? -1 : (i > j ? 1 : 0);
                    if ((c > 0) - (c < 0) != expected)
                        QFAIL(qPrintable(QStringLiteral("%1 vs %2 gave %3").arg(a, b).arg(c)));
                }
}

QTEST_APPLESS_MAIN(TestCellOrder)
#include "tst_cellorder.moc"
