/*
 * One scanner checks a decimal text against a Syntax (the plain, stored or screen form) and
 * records where its sign, integer digits and fraction digits lie. amountOf turns those offsets
 * into Money, and read chains the two. AmountSeparators::of sets the screen syntax from a locale,
 * and reason turns a scanner's AmountProblem into a sentence for the user. Output goes the other
 * way: formatAmount and formatQuantity group digits with groupedDigits, unitsText writes any unit
 * count, and plainDecimal normalises database text and SQLite doubles. compareStoredDecimals runs
 * the same scanner over UTF-8 bytes and compares digit spans without building Money, so texts of
 * any length order by value.
 */
#include "foundation/moneyformat.h"

#include "foundation/errors.h"
#include "foundation/terminaltext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace ravlo {

namespace {

constexpr int kIntegerDigits = 12;
constexpr quint64 kUnit = 100000000;   // 10^8 units make 1

// A byte is widened through uchar, so a byte above 0x7F becomes 0x80 to 0xFF instead of a
// sign-extended value. It can never equal an ASCII digit, sign or point.
inline char16_t unit(char c) { return char16_t(uchar(c)); }
inline char16_t unit(char16_t c) { return c; }
inline bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// What one form allows besides digits.
struct Syntax {
    char16_t point = u'.';
    char16_t otherPoint = 0;   // read as the point too
    char16_t group = 0;        // 0: no grouping
    bool minus = false;
    bool plus = false;
    bool leadingPoint = false;   // ".5"
};

constexpr Syntax kPlain{};
// Stored form: '.' as point, a leading '-' allowed, no '+', no grouping, and no leading bare
// point.
constexpr Syntax kStored{u'.', 0, 0, true, false, false};

Syntax screenSyntax(const AmountSeparators &s)
{
    Syntax x;
    x.point = s.point.unicode();
    x.group = s.group.unicode();
    // '.' becomes a second point only when the locale uses it for neither role. German (point ',',
    // group '.') keeps otherPoint at 0, so "1.5" is refused there.
    if (s.point != u'.' && s.group != u'.')
        x.otherPoint = u'.';
    x.minus = x.plus = x.leadingPoint = true;
    return x;
}

// Offsets of the parts of a scanned text.
struct Scanned {
    bool negative = false;
    qsizetype intBegin = 0, intEnd = 0, fracBegin = 0, fracEnd = 0;
};

// The one scanner of decimal text, over UTF-16 or (for SQLite) UTF-8 bytes.
template <typename Char>
AmountProblem scan(const Char *p, qsizetype n, const Syntax &x, Scanned &out)
{
    qsizetype i = 0;
    if (i < n && x.minus && unit(p[i]) == u'-') {
        out.negative = true;
        ++i;
    } else if (i < n && x.plus && unit(p[i]) == u'+') {
        ++i;
    }
    out.intBegin = i;
    // The first group may hold 1 to 3 digits and every later group exactly 3. For "1,234,567" the
    // run is 1 at the first ',' and 3 at the second, and the final run is checked below. ",123"
    // fails with a run of 0.
    int run = 0;   // digits since the last group separator
    bool grouped = false;
    for (; i < n; ++i) {
        const char16_t c = unit(p[i]);
        if (isDigit(c)) {
            ++run;
        } else if (x.group != 0 && c == x.group) {
            if (grouped ? run != 3 : (run < 1 || run > 3))
                return AmountProblem::Grouping;
            grouped = true;
            run = 0;
        } else {
            // Stops at the point or at any other character; what that character is gets judged
            // after the fraction is read.
            break;
        }
    }
    // The digits after the last separator must also be three, so "12,34" is Grouping.
    if (grouped && run != 3)
        return AmountProblem::Grouping;
    out.intEnd = i;
    out.fracBegin = out.fracEnd = i;
    const auto isPoint = [&x](char16_t c) { return c == x.point || (x.otherPoint != 0 && c == x.otherPoint); };
    // Fraction digits are never grouped: a separator after the point ends the scan and is reported
    // as Grouping below.
    const bool hasPoint = i < n && isPoint(unit(p[i]));
    if (hasPoint) {
        out.fracBegin = ++i;
        while (i < n && isDigit(unit(p[i])))
            ++i;
        out.fracEnd = i;
    }
    const bool noInteger = out.intBegin == out.intEnd;
    const bool noFraction = out.fracBegin == out.fracEnd;
    // Something is left over. "1.2.3" is SecondPoint, "1.234,5" in C is Grouping, and "12a" or "12
    // " is NotANumber.
    if (i != n) {
        const char16_t c = unit(p[i]);
        if (hasPoint && isPoint(c))
            return AmountProblem::SecondPoint;
        if (hasPoint && x.group != 0 && c == x.group)
            return AmountProblem::Grouping;
        return AmountProblem::NotANumber;
    }
    // Empty text, a lone sign or a lone point has no digits at all, so it is NotANumber rather
    // than TrailingPoint.
    if (noInteger && noFraction)
        return AmountProblem::NotANumber;
    // "12." reaches this check; "." was already caught above.
    if (hasPoint && noFraction)
        return AmountProblem::TrailingPoint;
    // ".5" passes only in the screen form.
    if (noInteger && !x.leadingPoint)
        return AmountProblem::NotANumber;
    return AmountProblem::None;
}

// The amount of a scanned text; `storedZeros` lets zeros past the 8th decimal through.
std::optional<Money> amountOf(const char16_t *p, const Scanned &s, bool storedZeros, AmountProblem *problem)
{
    // At most 12 + 8 digits: the whole and the fraction each fit 64 bits.
    quint64 whole = 0;
    // Counts digits, not separators, and leading zeros count: "0001234567890" (13 digits) is
    // TooManyDigits. The scanner itself sets no length limit.
    int digits = 0;
    for (qsizetype i = s.intBegin; i < s.intEnd; ++i) {
        if (!isDigit(p[i]))
            continue;   // a group separator
        if (++digits > kIntegerDigits) {
            *problem = AmountProblem::TooManyDigits;
            return std::nullopt;
        }
        whole = whole * 10 + (p[i] - u'0');
    }
    quint64 fraction = 0;
    for (qsizetype i = s.fracBegin; i < s.fracEnd; ++i) {
        const int digit = p[i] - u'0';
        // Only the first 8 decimals are kept. Later ones are allowed only in the stored form, and
        // only as zeros, so "1.000000000" reads but "1.000000001" is TooManyDecimals.
        if (i - s.fracBegin < Money::kScale) {
            fraction = fraction * 10 + quint64(digit);
        } else if (!storedZeros || digit != 0) {
            *problem = AmountProblem::TooManyDecimals;
            return std::nullopt;
        }
    }
    // Scales the fraction up to 8 places. "12.5" gives fraction 5, then 50000000, so units = 12 *
    // 10^8 + 50000000 = 1250000000.
    for (qsizetype d = s.fracEnd - s.fracBegin; d < Money::kScale; ++d)
        fraction *= 10;
    const __int128 units = __int128(whole) * kUnit + fraction;
    // The limits of 12 and 8 digits keep units within ±999999999999.99999999, so fromUnits cannot
    // throw here. "-0" becomes 0.
    return Money::fromUnits(s.negative ? -units : units);
}

// `problem` must not be null: it is written on every path, and amountOf overwrites it on a
// digit-count failure.
std::optional<Money> read(QStringView text, const Syntax &syntax, bool storedZeros, AmountProblem *problem)
{
    Scanned s;
    *problem = scan(text.utf16(), text.size(), syntax, s);
    if (*problem != AmountProblem::None)
        return std::nullopt;
    return amountOf(text.utf16(), s, storedZeros, problem);
}

// A text as a message quotes it: controls escaped, a pasted page cut short.
QString quoted(QStringView text)
{
    // A text of 41 or more characters shows its first 40 followed by "...".
    constexpr qsizetype kShown = 40;
    QString shown = escapeControls(text.first(qMin(text.size(), kShown)));
    if (text.size() > kShown)
        shown += QStringLiteral("...");
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

// Why a text that looks like a number is not one; empty for other text.
QString reason(AmountProblem problem, QStringView text, const AmountSeparators &s)
{
    // Any character outside digits, signs, '.' and the locale's separators means the text does not
    // look like a number. The empty result leaves the wording to the caller.
    for (QChar c : text)
        if (!isDigit(c.unicode()) && c != s.point && c != u'.' && c != s.group && c != u'-' && c != u'+')
            return {};
    const QString q = quoted(text);
    switch (problem) {
    case AmountProblem::Grouping:
        return QStringLiteral("%1 cannot be read: \"%2\" separates thousands and must be followed by three "
                              "digits, as in %3; the decimal point is \"%4\".")
            .arg(q, QString(s.group), QStringLiteral("1") + s.group + QStringLiteral("234") + s.point + QStringLiteral("5"),
                 QString(s.point));
    case AmountProblem::SecondPoint:
        return QStringLiteral("%1 has more than one decimal point.").arg(q);
    case AmountProblem::TrailingPoint:
        return QStringLiteral("%1 ends with the decimal point: type the digits after it or leave it out.").arg(q);
    case AmountProblem::TooManyDigits:
        return QStringLiteral("%1 has more than %2 digits before the decimal point.")
            .arg(q, QString::number(kIntegerDigits));
    case AmountProblem::TooManyDecimals:
        return QStringLiteral("%1 has more than %2 digits after the decimal point.")
            .arg(q, QString::number(Money::kScale));
    case AmountProblem::None:
    case AmountProblem::NotANumber:
        break;
    }
    return {};
}

// -1, 0 or 1, as memcmp orders them; nothing is read for no bytes.
int compareBytes(const char *a, const char *b, qsizetype n)
{
    // Reduced to -1, 0 or 1 so the callers can negate and compare the result directly.
    const int c = n > 0 ? std::memcmp(a, b, size_t(n)) : 0;
    return (c > 0) - (c < 0);
}

QString groupedDigits(quint64 whole, QChar group)
{
    const QString plain = QString::number(whole);
    if (group.isNull())
        return plain;
    QString out;
    out.reserve(plain.size() + plain.size() / 3);
    for (qsizetype i = 0; i < plain.size(); ++i) {
        // A separator goes before every digit whose remaining count is a multiple of three. For
        // "1234567" (size 7) that is before i = 1 (6 left) and i = 4 (3 left), giving "1,234,567".
        if (i > 0 && (plain.size() - i) % 3 == 0)
            out += group;
        out += plain.at(i);
    }
    return out;
}

} // namespace

AmountSeparators AmountSeparators::of(const QLocale &locale)
{
    AmountSeparators s;
    const QString point = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    // Separators of more than one character, or ones a number is made of,
    // would let a text read two ways: such a locale gets C's.
    const auto usable = [](const QString &t) {
        return t.size() == 1 && !isDigit(t.at(0).unicode()) && t.at(0) != u'-' && t.at(0) != u'+';
    };
    // An unusable point keeps the defaults, '.' and ','.
    if (!usable(point))
        return s;
    s.point = point.at(0);
    // A group separator equal to the point, or unusable, is dropped to null, which turns grouping
    // off.
    s.group = usable(group) && group.at(0) != s.point ? group.at(0) : QChar();
    return s;
}

std::optional<Money> Money::parse(QStringView text)
{
    // The reason is discarded; only parseDisplayedAmount reports one.
    AmountProblem problem;
    return read(text, kPlain, false, &problem);
}

std::optional<Money> Money::fromStored(QStringView text)
{
    AmountProblem problem;
    return read(text, kStored, true, &problem);
}

Money Money::parseOrThrow(QStringView text)
{
    if (const auto money = parse(text))
        return *money;
    // One arg() call, so a "%2" in the text stays as typed.
    throw InputError(QStringLiteral("%1 is not a plain decimal amount such as 100 or 12.5 "
                                    "(at most %2 digits before the point and %3 after it).")
                         .arg(quoted(text), QString::number(kIntegerDigits), QString::number(kScale)));
}

QString Money::toString() const { return unitsText(m_units); }

std::optional<DecimalParts> screenDecimal(QStringView text, const AmountSeparators &separators,
                                          AmountProblem *problem)
{
    Scanned s;
    // No amountOf step here, so the digit counts are unlimited, and `integer` keeps its
    // separators.
    const AmountProblem found = scan(text.utf16(), text.size(), screenSyntax(separators), s);
    if (problem)
        *problem = found;
    if (found != AmountProblem::None)
        return std::nullopt;
    return DecimalParts{s.negative, text.sliced(s.intBegin, s.intEnd - s.intBegin),
                        text.sliced(s.fracBegin, s.fracEnd - s.fracBegin)};
}

std::optional<Money> parseDisplayedAmount(QStringView text, QString *why, const QLocale &locale)
{
    const AmountSeparators separators = AmountSeparators::of(locale);
    AmountProblem problem;
    // storedZeros is false, so in this form 9 or more decimals are refused even when they are
    // zeros.
    std::optional<Money> amount = read(text, screenSyntax(separators), false, &problem);
    if (why)
        *why = amount ? QString() : reason(problem, text, separators);
    return amount;
}

std::optional<Money> parseEditedAmount(QStringView formatted, QStringView edited, const QLocale &locale)
{
    const AmountSeparators separators = AmountSeparators::of(locale);
    // What the keys changed: the text between the parts both have in common.
    const qsizetype shortest = qMin(formatted.size(), edited.size());
    qsizetype prefix = 0;
    while (prefix < shortest && formatted[prefix] == edited[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // The suffix is bounded by what the prefix left, so the two common parts never overlap. For
    // formatted "1,234.00" and edited "1,2345.00": prefix 5, suffix 3, typed "5". With no
    // separator typed, every separator is removed and "12345.00" is read.
    while (suffix < shortest - prefix && formatted[formatted.size() - 1 - suffix] == edited[edited.size() - 1 - suffix])
        ++suffix;
    const QStringView typed = edited.sliced(prefix, edited.size() - prefix - suffix);
    // When the keys typed a separator themselves, the whole edited text must meet the grouping
    // rule as it stands.
    if (separators.group.isNull() || typed.contains(separators.group))
        return parseDisplayedAmount(edited, nullptr, locale);
    QString ungrouped = edited.toString();
    ungrouped.remove(separators.group);
    return parseDisplayedAmount(ungrouped, nullptr, locale);
}

QString formatAmount(Money amount, AmountPattern pattern, const QLocale &locale)
{
    const AmountSeparators s = AmountSeparators::of(locale);
    // The sign is taken after rounding, so -0.004 gives cents 0 and shows "0.00" without a '-'.
    const __int128 cents = amount.count(2);
    // The largest amount rounds to 10^14 cents, one step past the range, which still fits 64 bits.
    const auto magnitude = quint64(cents < 0 ? -cents : cents);   // below 10^15
    const quint64 whole = magnitude / 100;
    const int fraction = int(magnitude % 100);
    QString out = cents < 0 ? QStringLiteral("-") : QString();
    // WithoutZero leaves out a zero whole part: 0.5 shows ".50".
    if (whole != 0 || pattern == AmountPattern::WithZero)
        out += groupedDigits(whole, s.group);
    out += s.point;
    out += QChar(u'0' + fraction / 10);
    out += QChar(u'0' + fraction % 10);
    return out;
}

QString formatQuantity(Money quantity, const QLocale &locale)
{
    const AmountSeparators s = AmountSeparators::of(locale);
    const __int128 units = quantity.units();
    // The magnitude is unsigned 128-bit because the largest quantity has 20 digits in units.
    const auto magnitude = (unsigned __int128)(units < 0 ? -units : units);   // below 10^20, past 64 bits
    QString out = units < 0 ? QStringLiteral("-") : QString();
    out += groupedDigits(quint64(magnitude / kUnit), s.group);
    if (const auto fraction = quint64(magnitude % kUnit); fraction != 0) {
        // Pads to 8 places before the trailing zeros are chopped. 0.00000005 gives "00000005", and
        // 1.5 gives "50000000", then "5".
        QString digits = QString::number(fraction).rightJustified(Money::kScale, u'0');
        while (digits.endsWith(u'0'))
            digits.chop(1);
        out += s.point + digits;
    }
    return out;
}

QString unitsText(__int128 units)
{
    // Negated as unsigned so that even the most negative __int128 has a magnitude. Its 39 digits,
    // a point and a sign fit in 48 bytes.
    unsigned __int128 magnitude = units < 0 ? -(unsigned __int128)units : (unsigned __int128)units;
    char buf[48];
    char *end = buf + sizeof buf;
    char *p = end;
    int place = 0;
    bool significant = false;   // a nonzero fraction digit has been written
    // Writes from the last digit backwards. Fraction zeros are skipped until a nonzero one
    // appears, and the point is written only then. For 150000000 units, places 0 to 6 are skipped
    // and '5', '.', '1' give "1.5". For 0 units only place 8 writes, giving "0".
    while (magnitude != 0 || place <= Money::kScale) {
        const char digit = char('0' + int(magnitude % 10));
        magnitude /= 10;
        if (place < Money::kScale) {
            if (digit != '0' || significant) {
                *--p = digit;
                significant = true;
            }
        } else {
            if (place == Money::kScale && significant)
                *--p = '.';
            *--p = digit;
        }
        ++place;
    }
    if (units < 0)
        *--p = '-';
    return QString::fromLatin1(p, end - p);
}

QString plainDecimal(QString decimalText)
{
    // Most texts are plain already: nothing to strip at either end.
    if (decimalText.isEmpty()
        || (decimalText.back() != u'0' && decimalText.back() != u'.' && !decimalText.back().isSpace()
            && !decimalText.front().isSpace()))
        return decimalText;
    QStringView t(decimalText);
    const bool padded = t.front().isSpace() || t.back().isSpace();
    if (padded)
        t = t.trimmed();
    Scanned s;
    // Text not in the stored form comes back as it was, trimmed if it was padded, so "12." is left
    // as it is.
    if (scan(t.utf16(), t.size(), kStored, s) != AmountProblem::None)
        return padded ? t.toString() : decimalText;
    qsizetype end = s.fracEnd;
    while (end > s.fracBegin && t[end - 1] == u'0')
        --end;
    // "12.000" keeps only its integer part; a text without a point also ends at intEnd, so "120"
    // keeps its zeros.
    if (end == s.fracBegin)
        end = s.intEnd;   // no fraction left: the point goes too
    // Checked from after the sign, so "-0.00" and "000" both become "0".
    if (std::all_of(t.begin() + s.intBegin, t.begin() + end, [](QChar c) { return c == u'0' || c == u'.'; }))
        return QStringLiteral("0");
    if (padded)
        return t.first(end).toString();
    // Cut in place: a text the caller handed over is not copied again.
    decimalText.truncate(end);
    return decimalText;
}

QString plainDecimal(double value)
{
    // SQLite keeps decimals as doubles. The shortest text that reads back as the
    // same double is the decimal that was stored; only arithmetic leftovers
    // (0.30000000000000004) need rounding to the 15 digits a double holds.
    char buf[64];
    // Below 10^13 the cent count fits a qint64.
    if (std::abs(value) < 1e13) {
        // Whole cents are most amounts: when value is the double nearest to
        // cents/100, that decimal is its shortest text.
        const qint64 cents = std::llround(value * 100);
        // Holds only when the value is exactly the double nearest to cents/100. 12.5 gives 1250
        // and "12.5", while 0.30000000000000004 fails and takes the general path.
        if (double(cents) / 100.0 == value) {
            const qint64 whole = std::abs(cents) / 100, frac = std::abs(cents) % 100;
            // Digits start at buf + 1 to leave room for a '-' in front.
            auto r = std::to_chars(buf + 1, buf + 40, whole);
            char *p = r.ptr;
            char *begin = buf + 1;
            if (cents < 0)
                *--begin = '-';
            if (frac != 0) {
                *p++ = '.';
                *p++ = char('0' + frac / 10);
                if (frac % 10 != 0)
                    *p++ = char('0' + frac % 10);
            }
            return QString::fromLatin1(begin, p - begin);
        }
    }
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    // A shortest text longer than 17 characters is an arithmetic leftover: "0.30000000000000004"
    // becomes "0.3" at 15 significant digits.
    if (r.ptr - buf > 17)
        r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    if (std::find(buf, r.ptr, 'e') == r.ptr)
        return QString::fromLatin1(buf, r.ptr - buf);
    // An exponent text such as "1e-05" is rewritten with 8 fixed decimals ("0.00001000") and then
    // stripped to "0.00001".
    r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 8);
    return plainDecimal(QString::fromLatin1(buf, r.ptr - buf));
}

int compareStoredDecimals(QByteArrayView a, QByteArrayView b)
{
    Scanned x, y;
    const bool numA = scan(a.data(), a.size(), kStored, x) == AmountProblem::None;
    const bool numB = scan(b.data(), b.size(), kStored, y) == AmountProblem::None;
    // Texts in the stored form sort before all other texts.
    if (numA != numB)
        return numA ? -1 : 1;
    if (!numA) {
        // Other texts compare by bytes, and on a common prefix the shorter text comes first.
        const int c = compareBytes(a.data(), b.data(), qMin(a.size(), b.size()));
        return c != 0 ? c : (a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0));
    }
    // Leading zeros of the integer and trailing zeros of the fraction do not count.
    const auto trim = [](const char *p, Scanned &s) {
        while (s.intBegin < s.intEnd && p[s.intBegin] == '0')
            ++s.intBegin;
        while (s.fracEnd > s.fracBegin && p[s.fracEnd - 1] == '0')
            --s.fracEnd;
        // With leading and trailing zeros gone, "-0.00" and "0" both compare as an unsigned zero.
        if (s.intBegin == s.intEnd && s.fracBegin == s.fracEnd)
            s.negative = false;   // -0 is 0
    };
    trim(a.data(), x);
    trim(b.data(), y);
    if (x.negative != y.negative)
        return x.negative ? -1 : 1;
    int c = 0;
    const qsizetype ia = x.intEnd - x.intBegin, ib = y.intEnd - y.intBegin;
    // After leading zeros are trimmed, more integer digits means a larger magnitude, and equal
    // counts compare digit by digit.
    if (ia != ib) {
        c = ia < ib ? -1 : 1;
    } else if (int m = compareBytes(a.data() + x.intBegin, b.data() + y.intBegin, ia); m != 0) {
        c = m;
    } else {
        const qsizetype fa = x.fracEnd - x.fracBegin, fb = y.fracEnd - y.fracBegin;
        // Trailing zeros are trimmed, so when one fraction is a prefix of the other, the longer
        // one has a further nonzero digit and is larger: "2.5" = "2.50" < "2.51".
        if (int f = compareBytes(a.data() + x.fracBegin, b.data() + y.fracBegin, qMin(fa, fb)); f != 0)
            c = f;
        else
            c = fa == fb ? 0 : (fa < fb ? -1 : 1);
    }
    // For two negatives the order of magnitudes is reversed.
    return x.negative ? -c : c;
}

} // namespace ravlo
