/*
 * Checks Money against fixed texts: what parse (typed input) and fromStored (database text) accept
 * and how toString writes the result back, the wording of a refusal, round trips through units,
 * ordering, and arithmetic under two rounding rules. Each data function lists its cases as texts,
 * and the matching test function turns them into Money, mostly through fromStored, because it also
 * accepts negatives. Refusals arrive as InputError. The tests match its description by fixed
 * phrases such as "outside the range" and "by zero", so changing those messages breaks these rows.
 */
#include "foundation/errors.h"
#include "foundation/money.h"

#include <QTest>

using namespace ravlo;

namespace {

const QString kRefused = QStringLiteral("refused");
const QString kMax = QStringLiteral("999999999999.99999999");

// Turns a missing result into the word "refused", so accepted and refused cases compare as one
// string column.
QString show(const std::optional<Money> &money) { return money ? money->toString() : kRefused; }

// Aborts the whole run when a table text is not a stored amount, so a typo in a case cannot pass
// silently as a refusal.
Money stored(const QString &text)
{
    const auto money = Money::fromStored(text);
    if (!money)
        qFatal("not a stored amount: %s", qPrintable(text));
    return *money;
}

} // namespace

class TestMoney : public QObject {
    Q_OBJECT
private slots:
    void reading_data();
    void reading();
    void refusalNamesTheText_data();
    void refusalNamesTheText();
    void unitsRoundTrip();
    void order();
    void arithmetic_data();
    void arithmetic();
    void roundingModes_data();
    void roundingModes();
};

// What parse (typed input) and fromStored (database text) make of a text, as
// toString writes the result.
void TestMoney::reading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("typed");
    // The stored reading is the wider one: it takes a leading minus, and decimals past the eighth
    // when they are zero. For example, "97.50000000000" reads as 97.5 from the database but is
    // refused when typed.
    QTest::addColumn<QString>("fromDatabase");

    const auto row = [](const char *name, const QString &text, const QString &typed, const QString &db) {
        QTest::newRow(name) << text << typed << db;
    };
    row("whole", "12", "12", "12");
    row("fraction", "12.5", "12.5", "12.5");
    row("smallest", "0.00000001", "0.00000001", "0.00000001");
    row("zero", "0", "0", "0");
    row("zero fraction", "0.0", "0", "0");
    row("leading zeros", "007", "7", "7");
    row("eight decimals", "12.50000000", "12.5", "12.5");
    row("largest", kMax, kMax, kMax);
    row("13 integer digits", "1234567890123", kRefused, kRefused);
    // The 12-digit limit counts the digits written, not the value, so leading zeros still push
    // "0000000000001" over it.
    row("13 digits by zeros", "0000000000001", kRefused, kRefused);
    row("nine decimals", "1.123456789", kRefused, kRefused);
    row("ninth decimal zero", "1.000000000", kRefused, "1");
    row("MariaDB padding", "97.50000000000", kRefused, "97.5");
    row("negative", "-3", kRefused, "-3");
    row("negative fraction", "-0.00000001", kRefused, "-0.00000001");
    row("negative zero", "-0", kRefused, "0");
    row("lowest", "-" + kMax, kRefused, "-" + kMax);
    row("negative 13 digits", "-1234567890123", kRefused, kRefused);
    row("plus", "+1", kRefused, kRefused);
    row("sign only", "-", kRefused, kRefused);
    row("two signs", "--1", kRefused, kRefused);
    row("trailing newline", "12\n", kRefused, kRefused);
    row("leading blank", " 2", kRefused, kRefused);
    row("trailing blank", "2 ", kRefused, kRefused);
    row("exponent", "1e3", kRefused, kRefused);
    row("grouping", "1,000", kRefused, kRefused);
    row("comma point", "1,5", kRefused, kRefused);
    row("two points", "1.2.3", kRefused, kRefused);
    row("empty", "", kRefused, kRefused);
    row("point only", ".", kRefused, kRefused);
    row("trailing point", "12.", kRefused, kRefused);
    row("leading point", ".5", kRefused, kRefused);
    row("negative leading point", "-.5", kRefused, kRefused);
    // Both readings accept only ASCII 0-9 as digits.
    row("other digits", QString::fromUtf8("\u0661\u0662"), kRefused, kRefused);
    row("full-width digits", QString::fromUtf8("\uff11\uff12"), kRefused, kRefused);
    // The length 3 keeps the NUL inside the string instead of ending it there.
    row("NUL inside", QString::fromLatin1("1\0002", 3), kRefused, kRefused);
}

void TestMoney::reading()
{
    QFETCH(QString, text);
    QFETCH(QString, typed);
    QFETCH(QString, fromDatabase);
    QCOMPARE(show(Money::parse(text)), typed);
    QCOMPARE(show(Money::fromStored(text)), fromDatabase);
    if (typed == kRefused) {
        // Every text the typed reading refuses must also make parseOrThrow throw InputError.
        QVERIFY_THROWS_EXCEPTION(InputError, Money::parseOrThrow(text));
    } else {
        QCOMPARE(Money::parseOrThrow(text).toString(), typed);
        // Reading back what toString wrote must give the same amount. For example, "007" becomes
        // "7", which reads as 7 again.
        QCOMPARE(Money::parse(Money::parse(text)->toString()), Money::parse(text));
    }
}

void TestMoney::refusalNamesTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // The quoted input comes first, then this fixed rule.
    const QString rule = QStringLiteral(" is not a plain decimal amount such as 100 or 12.5 "
                                        "(at most 12 digits before the point and 8 after it).");
    // Control characters appear escaped in the quote, so a newline shows as \n.
    QTest::newRow("newline") << "12\n" << "\"12\\n\"" + rule;
    // The "%2" must survive literally in the message, next to the escaped ESC byte.
    QTest::newRow("escape and placeholder") << "%2\x1b[31m" << "\"%2\\x1b[31m\"" + rule;
    QTest::newRow("empty") << "" << "\"\"" + rule;
    // A 60-digit text is quoted as its first 40 characters followed by "...".
    QTest::newRow("long text cut") << QString(60, u'9') << "\"" + QString(40, u'9') + "...\"" + rule;
}

void TestMoney::refusalNamesTheText()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    try {
        Money::parseOrThrow(text);
        QFAIL("accepted");
    } catch (const InputError &e) {
        QCOMPARE(e.description(), message);
    }
}

void TestMoney::unitsRoundTrip()
{
    const __int128 max = Money::maxValue().units();
    QCOMPARE(Money::maxValue().toString(), kMax);
    // Zero, one unit each way, a few ordinary values and both ends of the range. Each must keep
    // its units and survive toString followed by fromStored.
    for (__int128 units : {__int128(0), __int128(1), __int128(-1), __int128(100000000), __int128(-150000000),
                           __int128(1234567800), max, -max}) {
        const Money money = Money::fromUnits(units);
        QCOMPARE(money.units(), units);
        QCOMPARE(Money::fromStored(money.toString()), money);
    }
    // One unit beyond either end is refused, not wrapped or clamped.
    QVERIFY_THROWS_EXCEPTION(InputError, Money::fromUnits(max + 1));
    QVERIFY_THROWS_EXCEPTION(InputError, Money::fromUnits(-max - 1));
}

// Ascending; exact where a double is not ("...78" and "...79" are the same double).
void TestMoney::order()
{
    const QStringList ascending{"-" + kMax, "-1", "-0.00000001", "0", "0.00000001", "0.3", "1",
                                "123456789012.12345678", "123456789012.12345679", kMax};
    for (int i = 0; i < ascending.size(); ++i)
        for (int j = 0; j < ascending.size(); ++j) {
            const Money a = stored(ascending.at(i));
            const Money b = stored(ascending.at(j));
            QCOMPARE(a < b, i < j);
            QCOMPARE(a == b, i == j);
            // The three-way comparison must agree with < and ==, in both directions.
            QCOMPARE((a <=> b) > 0, i > j);
        }
    QVERIFY(Money().isZero());
    // Only a value below zero counts as negative; a stored "0" does not.
    QVERIFY(stored("-0.00000001").isNegative());
    QVERIFY(!stored("0").isNegative());
}

// Operands are database texts, so they may be negative. The expectation is the
// result's text, or the start of the refusal's message.
void TestMoney::arithmetic_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("expected");

    const QString range = QStringLiteral("range");
    const QString byZero = QStringLiteral("by zero");
    const auto row = [](const char *name, const QString &a, const char *op, const QString &b, const QString &r) {
        QTest::newRow(name) << a << QString::fromLatin1(op) << b << r;
    };
    row("exact sum", "0.1", "+", "0.2", "0.3");
    // Reaching the top exactly is allowed; the next row's single unit more is refused.
    row("sum at the top", "999999999999.99999998", "+", "0.00000001", kMax);
    row("sum past the top", kMax, "+", "0.00000001", range);
    row("sum past the bottom", "-" + kMax, "+", "-0.00000001", range);
    row("difference past the bottom", "-" + kMax, "-", "0.00000001", range);
    row("difference past the top", kMax, "-", "-1", range);
    // Both operands at the top give 0, with no overflow on the way.
    row("difference across the range", kMax, "-", kMax, "0");
    row("difference to negative", "1", "-", "1.5", "-0.5");
    row("price times quantity", "12.5", "*", "2.25", "28.125");
    // 0.00000001 × 0.5 = 0.000000005, exactly half a unit, so it rounds away from zero to
    // 0.00000001. With 0.49999999 the product stays under half a unit and gives 0.
    row("half unit rounds up", "0.00000001", "*", "0.5", "0.00000001");
    row("negative half unit rounds down", "-0.00000001", "*", "0.5", "-0.00000001");
    row("just below half", "0.00000001", "*", "0.49999999", "0");
    // A product under half a unit gives 0 whatever its sign, with no negative zero.
    row("negative just below half", "0.00000001", "*", "-0.49999999", "0");
    row("product to the lowest", kMax, "*", "-1", "-" + kMax);
    row("product at the top", "333333333333.33333333", "*", "3", kMax);
    // 1000000 × 1000000 = 1000000000000, which needs 13 integer digits.
    row("product past the top", "1000000", "*", "1000000", range);
    // Products this large must still be reported as out of range, like any other overflow.
    row("product past 128 bits", kMax, "*", kMax, range);
    row("negative product past 128 bits", kMax, "*", "-" + kMax, range);
    // 0.00000003 / 2 = 0.000000015, which is half way, so it rounds away from zero to 0.00000002.
    // The next three rows only change signs.
    row("half way quotient", "0.00000003", "/", "2", "0.00000002");
    row("negative half way quotient", "-0.00000003", "/", "2", "-0.00000002");
    row("half way by a negative", "0.00000003", "/", "-2", "-0.00000002");
    row("two negatives", "-0.00000003", "/", "-2", "0.00000002");
    row("third", "1", "/", "3", "0.33333333");
    // 2 / 3 = 0.666666666…, and its ninth decimal 6 rounds the eighth up to 0.66666667.
    row("two thirds", "2", "/", "3", "0.66666667");
    row("negative two thirds", "-2", "/", "3", "-0.66666667");
    // Dividing by 0.5 doubles kMax, past the top.
    row("quotient past the top", kMax, "/", "0.5", range);
    row("by the smallest", "0.00000001", "/", "0.00000001", "1");
    row("by zero", "5", "/", "0", byZero);
    row("zero by zero", "0", "/", "0", byZero);
}

void TestMoney::arithmetic()
{
    QFETCH(QString, a);
    QFETCH(QString, op);
    QFETCH(QString, b);
    QFETCH(QString, expected);
    const Money x = stored(a);
    const Money y = stored(b);
    // Uses each operation's default rounding, which these rows show to be half away from zero.
    const auto compute = [&] {
        if (op == u"+")
            return x + y;
        if (op == u"-")
            return x - y;
        if (op == u"*")
            return x.multipliedBy(y);
        return x.dividedBy(y);
    };
    try {
        QCOMPARE(compute().toString(), expected);
    } catch (const InputError &e) {
        // The phrase each kind of refusal must contain.
        const QString wanted = expected == u"range" ? QStringLiteral("is outside the range of an amount")
                                                    : QStringLiteral("cannot be divided by zero");
        // A value row that throws fails here. A "range" row that returns a value fails the compare
        // above instead, since "range" is not an amount text.
        QVERIFY2(expected == u"range" || expected == u"by zero", qPrintable(e.description()));
        QVERIFY2(e.description().contains(wanted), qPrintable(e.description()));
    }
    // The assigning forms agree, and a refused sum leaves the amount as it was.
    if (op == u"+" || op == u"-") {
        Money z = x;
        try {
            // The assigning forms must give the same text as + and -.
            op == u"+" ? z += y : z -= y;
            QCOMPARE(z.toString(), expected);
        } catch (const InputError &) {
            // A refused += or -= must leave z equal to x.
            QCOMPARE(z, x);
        }
    }
}

// Each rounding step under both rules: "x" is a product, "/" a quotient, "*/"
// a product and a quotient rounded once, "cents" roundedTo(2).
void TestMoney::roundingModes_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QStringList>("operands");
    QTest::addColumn<QString>("halfAway");
    QTest::addColumn<QString>("towardZero");
    const auto row = [](const char *name, const char *op, const QStringList &operands, const QString &half,
                        const QString &down) { QTest::newRow(name) << QString::fromLatin1(op) << operands << half << down; };
    row("half unit", "x", {"0.00000001", "0.5"}, "0.00000001", "0");
    row("negative half unit", "x", {"-0.00000001", "0.5"}, "-0.00000001", "0");
    row("two thirds", "/", {"2", "3"}, "0.66666667", "0.66666666");
    row("negative two thirds", "/", {"-2", "3"}, "-0.66666667", "-0.66666666");
    // 2 × 1 / 3 rounded once gives the same digits as 2 / 3.
    row("rate", "*/", {"2", "1", "3"}, "0.66666667", "0.66666666");
    row("rate by a negative", "*/", {"2", "1", "-3"}, "-0.66666667", "-0.66666666");
    // 0.00000001 × 0.5 / 0.5 is exactly 0.00000001. Rounding the product toward zero first would
    // give 0, so the matching results under both rules show a single rounding.
    row("rounded once", "*/", {"0.00000001", "0.5", "0.5"}, "0.00000001", "0.00000001");
    // The product is past 128 bits of units; the result is not.
    row("exact past 128 bits", "*/", {kMax, kMax, kMax}, kMax, kMax);
    row("large rate", "*/", {"999999999999", "700000000000.5", "999999999999.99999999"}, "699999999999.80000001",
        "699999999999.8");
    // kMax × kMax / 1 is past the top whatever the rounding.
    row("past the range", "*/", {kMax, kMax, "1"}, "range", "range");
    row("by zero", "*/", {"1", "1", "0"}, "by zero", "by zero");
    // 1.235 lies exactly half a cent above 1.23. Away from zero gives 1.24; toward zero gives
    // 1.23.
    row("cents", "cents", {"1.235"}, "1.24", "1.23");
    row("negative cents", "cents", {"-1.235"}, "-1.24", "-1.23");
    row("just below half a cent", "cents", {"0.00499999"}, "0", "0");
    // Away from zero, 999999999999.995 becomes 1000000000000.00, past the top. Only toward zero
    // yields a value.
    row("cents at the top", "cents", {"999999999999.995"}, "range", "999999999999.99");
}

void TestMoney::roundingModes()
{
    QFETCH(QString, op);
    QFETCH(QStringList, operands);
    QFETCH(QString, halfAway);
    QFETCH(QString, towardZero);
    // Every row runs under both rules, comparing with its own column.
    for (const Rounding rounding : {Rounding::HalfAwayFromZero, Rounding::TowardZero}) {
        const QString expected = rounding == Rounding::HalfAwayFromZero ? halfAway : towardZero;
        const Money a = stored(operands.at(0));
        QString got;
        try {
            if (op == u"x")
                got = a.multipliedBy(stored(operands.at(1)), rounding).toString();
            else if (op == u"/")
                got = a.dividedBy(stored(operands.at(1)), rounding).toString();
            else if (op == u"*/")
                got = a.scaledBy(stored(operands.at(1)), stored(operands.at(2)), rounding).toString();
            else
                got = a.roundedTo(2, rounding).toString();
        } catch (const InputError &e) {
            // Maps a refusal to the table's short tokens. Any other message stays as it is and
            // fails the comparison.
            got = e.description().contains(QStringLiteral("outside the range")) ? QStringLiteral("range")
                : e.description().contains(QStringLiteral("by zero"))          ? QStringLiteral("by zero")
                                                                                : e.description();
        }
        QCOMPARE(got, expected);
    }
}

QTEST_APPLESS_MAIN(TestMoney)
#include "tst_money.moc"
