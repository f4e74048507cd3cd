// The amount-text module: the screen form under three locales, the display
// patterns, the self-formatting box's edits, and the stored decimal texts.
#include "foundation/moneyformat.h"

#include <QTest>

using namespace ravlo;

namespace {

// Stands in for a refused parse in the data tables, so one string column can hold either an
// amount's toString() or the refusal.
const QString kRefused = QStringLiteral("refused");
// The largest stored amount: 12 digits before the point and 8 after, the two limits named in the
// refusal reasons below.
const QString kMax = QStringLiteral("999999999999.99999999");
const QChar kNarrowSpace(0x202f);   // French groups with it

// A table text that does not parse stops the whole run with qFatal, so a typo in the data cannot
// quietly turn into some other comparison.
Money stored(const QString &text)
{
    const auto money = Money::fromStored(text);
    if (!money)
        qFatal("not a stored amount: %s", qPrintable(text));
    return *money;
}

} // namespace

class TestAmountText : public QObject {
    Q_OBJECT
private slots:
    void screenForm_data();
    void screenForm();
    void patterns_data();
    void patterns();
    void editedBox_data();
    void editedBox();
    void plainDecimals_data();
    void plainDecimals();
    void storedOrder();
};

// What a till box makes of a typed text: the amount, or the refusal and the
// start of its reason ("" when the caller words it).
void TestAmountText::screenForm_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("why");

    // Shared start of every comma-grouping refusal under the C locale; each row puts its own
    // quoted text in front.
    const QString grouping = QStringLiteral("\" cannot be read: \",\" separates thousands");
    const auto row = [](const char *name, const char *locale, const QString &text, const QString &amount,
                        const QString &why = QString()) {
        QTest::newRow(name) << QString::fromLatin1(locale) << text << amount << why;
    };
    row("C: comma after one digit", "C", "1,5", kRefused, "\"1,5" + grouping);
    row("C: comma after two decimals", "C", "9,99", kRefused, "\"9,99" + grouping);
    row("C: point", "C", "1.5", "1.5");
    row("C: grouped with fraction", "C", "1,234.5", "1234.5");
    row("C: grouped millions", "C", "1,234,567.25", "1234567.25");
    row("C: group of two", "C", "12,34.5", kRefused, "\"12,34.5" + grouping);
    row("C: first group of four", "C", "1234,567", kRefused, "\"1234,567" + grouping);
    row("C: leading group separator", "C", ",123", kRefused, "\",123" + grouping);
    row("C: trailing group separator", "C", "1,234,", kRefused, "\"1,234," + grouping);
    row("C: group after the point", "C", "1.234,5", kRefused, "\"1.234,5" + grouping);
    row("C: second point", "C", "1.2.3", kRefused, "\"1.2.3\" has more than one decimal point.");
    row("C: trailing point", "C", "12.", kRefused, "\"12.\" ends with the decimal point");
    // Only the value is kept, so ".50" reads as 0.5 and toString gives the leading zero and drops
    // the trailing one.
    row("C: leading point as shown", "C", ".50", "0.5");
    row("C: minus", "C", "-3", "-3");
    row("C: plus", "C", "+3", "3");
    // Refusals with an empty reason expect parseDisplayedAmount to set the reason to an empty
    // string, leaving the wording to the caller.
    row("C: two signs", "C", "--3", kRefused, "");
    row("C: sign after", "C", "3-", kRefused, "");
    row("C: sign only", "C", "-", kRefused, "");
    row("C: empty", "C", "", kRefused, "");
    row("C: point only", "C", ".", kRefused, "");
    row("C: leading blank", "C", " 2", kRefused, "");
    row("C: trailing blank", "C", "2 ", kRefused, "");
    row("C: blank as a group", "C", "1 234", kRefused, "");
    row("C: letters", "C", "12a", kRefused, "");
    row("C: grouping mistake among letters", "C", "1,5x", kRefused, "");
    row("C: exponent", "C", "1e3", kRefused, "");
    row("C: other digits", "C", QString::fromUtf8("\u0661\u0662"), kRefused, "");
    row("C: eight decimals", "C", "1.12345678", "1.12345678");
    row("C: nine decimals", "C", "1.123456789", kRefused, "\"1.123456789\" has more than 8 digits after");
    // A ninth decimal counts even when it is zero; the limit is on digits typed, not on value.
    row("C: ninth decimal zero", "C", "1.000000000", kRefused, "\"1.000000000\" has more than 8 digits after");
    row("C: largest", "C", "999,999,999,999.99999999", kMax);
    row("C: 13 digits grouped", "C", "1,000,000,000,000", kRefused,
        "\"1,000,000,000,000\" has more than 12 digits before");
    row("C: 13 digits", "C", "1234567890123", kRefused, "\"1234567890123\" has more than 12 digits before");
    // 60 nines are refused, and the reason quotes only the first 40 followed by "...", which keeps
    // the message short.
    row("C: huge", "C", QString(60, u'9'), kRefused, "\"" + QString(40, u'9') + "...\" has more than 12");

    row("German: comma is the point", "de_DE", "1,5", "1.5");
    row("German: 9,99", "de_DE", "9,99", "9.99");
    row("German: point groups", "de_DE", "1.5", kRefused,
        "\"1.5\" cannot be read: \".\" separates thousands and must be followed by three digits, as in "
        "1.234,5; the decimal point is \",\".");
    row("German: grouped", "de_DE", "1.234,5", "1234.5");
    row("German: English grouping", "de_DE", "1,234.5", kRefused, "\"1,234.5\" cannot be read: \".\" separates");

    row("French: comma is the point", "fr_FR", "1,5", "1.5");
    // Under fr_FR a lone point is still read as the decimal point, while "1,2.3" has two and is
    // refused.
    row("French: point too", "fr_FR", "1.5", "1.5");
    row("French: grouped", "fr_FR", QStringLiteral("1") + kNarrowSpace + "234,5", "1234.5");
    row("French: both points", "fr_FR", "1,2.3", kRefused, "\"1,2.3\" has more than one decimal point.");
}

void TestAmountText::screenForm()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QString, amount);
    QFETCH(QString, why);
    // Starts as "untouched" so the checks below can tell whether the parser wrote the reason:
    // success must empty it, and a refusal must set the expected text or an empty one.
    QString reason = QStringLiteral("untouched");
    const std::optional<Money> read = parseDisplayedAmount(text, &reason, QLocale(locale));
    // Compares toString() of the amount, so "1,234.5" under C must give "1234.5".
    QCOMPARE(read ? read->toString() : kRefused, amount);
    if (read)
        QVERIFY(reason.isEmpty());
    else if (why.isEmpty())
        QCOMPARE(reason, QString());
    else
        QVERIFY2(reason.startsWith(why), qPrintable(reason));
}

// The two display patterns, the quantity form, and that each reads back.
void TestAmountText::patterns_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("withZero");
    QTest::addColumn<QString>("withoutZero");
    QTest::addColumn<QString>("quantity");
    const auto row = [](const char *name, const char *locale, const QString &amount, const QString &withZero,
                        const QString &withoutZero, const QString &quantity) {
        QTest::newRow(name) << QString::fromLatin1(locale) << amount << withZero << withoutZero << quantity;
    };
    // Below one the WithoutZero pattern drops the leading zero: 0.5 shows as "0.50" or ".50".
    row("zero", "C", "0", "0.00", ".00", "0");
    row("half", "C", "0.5", "0.50", ".50", "0.5");
    row("negative half", "C", "-0.5", "-0.50", "-.50", "-0.5");
    row("grouped", "C", "1234567.891", "1,234,567.89", "1,234,567.89", "1,234,567.891");
    // Cents round half away from zero: 0.005 gives 0.01 and -2.125 gives -2.13.
    row("half a cent", "C", "0.005", "0.01", ".01", "0.005");
    row("negative half a cent", "C", "-2.125", "-2.13", "-2.13", "-2.125");
    row("smallest", "C", "0.00000001", "0.00", ".00", "0.00000001");
    // kMax rounded to cents carries into a 13th digit, beyond what the parser accepts, so the
    // read-back of the two patterns is skipped for it.
    row("largest rounds past the range", "C", kMax, "1,000,000,000,000.00", "1,000,000,000,000.00",
        "999,999,999,999.99999999");
    row("German", "de_DE", "1234.5", "1.234,50", "1.234,50", "1.234,5");
    row("French", "fr_FR", "1234.5", QStringLiteral("1") + kNarrowSpace + "234,50",
        QStringLiteral("1") + kNarrowSpace + "234,50", QStringLiteral("1") + kNarrowSpace + "234,5");
}

void TestAmountText::patterns()
{
    QFETCH(QString, locale);
    QFETCH(QString, amount);
    QFETCH(QString, withZero);
    QFETCH(QString, withoutZero);
    QFETCH(QString, quantity);
    const QLocale l(locale);
    const Money m = stored(amount);
    QCOMPARE(formatAmount(m, AmountPattern::WithZero, l), withZero);
    QCOMPARE(formatAmount(m, AmountPattern::WithoutZero, l), withoutZero);
    // The quantity form keeps every stored decimal, so it reads back as exactly m.
    QCOMPARE(formatQuantity(m, l), quantity);
    // What is shown reads back as what it shows.
    QCOMPARE(parseDisplayedAmount(quantity, nullptr, l), m);
    if (m != Money::maxValue()) {
        // The patterns show two decimals, so they read back as m rounded to cents, not as m
        // itself.
        QCOMPARE(parseDisplayedAmount(withZero, nullptr, l), roundToCents(m));
        QCOMPARE(parseDisplayedAmount(withoutZero, nullptr, l), roundToCents(m));
    }
}

// A box that showed `formatted` and now holds `edited`: its own separators are
// placed again, typed ones must be right.
void TestAmountText::editedBox_data()
{
    QTest::addColumn<QString>("formatted");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QString>("amount");
    // A comma the box placed itself may end up in the wrong spot after an edit ("2,0000.00") and
    // is ignored; the digits give 20000.
    QTest::newRow("digit typed into a group") << "2,000.00" << "2,0000.00" << "20000";
    QTest::newRow("digit deleted from a group") << "1,234.00" << "1,34.00" << "134";
    QTest::newRow("separator deleted") << "1,234.00" << "1234.00" << "1234";
    QTest::newRow("first digit") << "0.00" << "7" << "7";
    // A comma that was not in the formatted text was typed by the user and must sit at a correct
    // group position, so "1,.00" and "1,5.00" are refused.
    QTest::newRow("comma typed") << "1.00" << "1,.00" << kRefused;
    QTest::newRow("comma and digit typed") << "1.00" << "1,5.00" << kRefused;
    QTest::newRow("second comma typed") << "1,000.00" << "1,,000.00" << kRefused;
    // A whole pasted text is held to the same rule: correct grouping such as "1,234.50" reads,
    // while "1,5" is refused.
    QTest::newRow("grouped amount pasted") << "0.00" << "1,234.50" << "1234.5";
    QTest::newRow("comma amount pasted") << "0.00" << "1,5" << kRefused;
    QTest::newRow("letter typed") << "1,000.00" << "1,0x00.00" << kRefused;
}

void TestAmountText::editedBox()
{
    QFETCH(QString, formatted);
    QFETCH(QString, edited);
    QFETCH(QString, amount);
    // QLocale::c() fixes the comma as the group separator and the point as the decimal point for
    // every row.
    const std::optional<Money> read = parseEditedAmount(formatted, edited, QLocale::c());
    QCOMPARE(read ? read->toString() : kRefused, amount);
}

void TestAmountText::plainDecimals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain");
    // Zeros after the point are trimmed, and so is a point left with nothing after it:
    // "100.00000000" gives "100".
    QTest::newRow("MariaDB padding") << "12.50000000" << "12.5";
    QTest::newRow("whole") << "100.00000000" << "100";
    // Without a point nothing is trimmed, so the zeros of "100" stay.
    QTest::newRow("integer keeps its zeros") << "100" << "100";
    // Negative zero comes out as plain "0".
    QTest::newRow("negative zero") << "-0.00000000" << "0";
    QTest::newRow("negative") << "-3.10" << "-3.1";
    // Blanks around the number are removed before trimming.
    QTest::newRow("blanks") << " 2.50 " << "2.5";
    // Texts that are not a single plain decimal come back unchanged.
    QTest::newRow("two points") << "1.2.30" << "1.2.30";
    QTest::newRow("exponent") << "1.0e10" << "1.0e10";
    QTest::newRow("text") << "SENT-10" << "SENT-10";
}

void TestAmountText::plainDecimals()
{
    QFETCH(QString, text);
    QFETCH(QString, plain);
    QCOMPARE(plainDecimal(text), plain);
}

// The SQLite collation's order: numbers by value, then other texts by bytes.
void TestAmountText::storedOrder()
{
    // Each inner list is a group that must compare equal within itself, and groups are in
    // ascending order, so "-0" equals "0" and "02.5" equals "2.5".
    const QList<QByteArrayList> ascending{
        {"-123456789012345678901234567890"},
        {"-10", "-10.0", "-010"},
        {"-0.5", "-0.50000000000"},
        {"0", "-0", "0.000", "-0.0"},
        {"0.00000000000000000001"},
        {"2.5", "2.50", "02.5"},
        {"10"},
        {"123456789012.12345678"},
        {"123456789012.12345679"},
        {"123456789012345678901234567890"},
        {" 5"},
        {"+1"},
        {".5"},
        {"1,5"},
        {"5."},
        {"abc"},
    };
    // Every pair is checked in both directions, including each text with itself, so equality,
    // order and symmetry are all covered.
    for (int i = 0; i < ascending.size(); ++i)
        for (int j = 0; j < ascending.size(); ++j)
            for (const QByteArray &a : ascending.at(i))
                for (const QByteArray &b : ascending.at(j)) {
                    const int c = compareStoredDecimals(a, b);
                    const int expected = i < j ? -1 : (i > j ? 1 : 0);
                    // Only the sign of the result counts, so any negative or positive value passes
                    // where -1 or 1 is expected.
                    if ((c > 0) - (c < 0) != expected)
                        QFAIL(qPrintable(QStringLiteral("%1 vs %2 gave %3")
                                              .arg(QString::fromLatin1(a), QString::fromLatin1(b))
                                              .arg(c)));
                }
}

QTEST_APPLESS_MAIN(TestAmountText)
#include "tst_amounttext.moc"
