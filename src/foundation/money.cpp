#include "foundation/money.h"

#include "foundation/errors.h"
#include "foundation/terminaltext.h"

namespace ravlo {

namespace {

constexpr int kIntegerDigits = 12;
constexpr __int128 kUnit = 100000000;                    // 10^8 units make 1
constexpr __int128 kMaxUnits = kUnit * 1000000000000 - 1;   // 999999999999.99999999

bool inRange(__int128 units) { return units >= -kMaxUnits && units <= kMaxUnits; }

// Any count of units as decimal text, in range or not, so a message can name
// a value the type itself would refuse to hold.
QString unitsText(__int128 units)
{
    unsigned __int128 magnitude = units < 0 ? -(unsigned __int128)units : (unsigned __int128)units;
    char buf[48];
    char *end = buf + sizeof buf;
    char *p = end;
    int place = 0;
    bool significant = false;   // a nonzero fraction digit has been written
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

[[noreturn]] void outOfRange(const QString &what)
{
    throw InputError(QStringLiteral("%1 is outside the range of an amount (%2 to %3).")
                         .arg(what, unitsText(-kMaxUnits), unitsText(kMaxUnits)));
}

Money checked(__int128 units, const char *operation, Money a, Money b)
{
    if (!inRange(units))
        outOfRange(QString::fromLatin1(operation).arg(a.toString(), b.toString()));
    return Money::fromUnits(units);
}

// Half away from zero: a remainder of at least half the divisor moves the
// quotient one unit further from zero.
__int128 roundedQuotient(__int128 numerator, __int128 divisor)
{
    __int128 quotient = numerator / divisor;
    __int128 remainder = numerator % divisor;
    if (remainder < 0)
        remainder = -remainder;
    const __int128 half = divisor < 0 ? -divisor : divisor;
    if (remainder >= half - remainder)
        quotient += (numerator < 0) != (divisor < 0) ? -1 : 1;
    return quotient;
}

} // namespace

std::optional<Money> Money::read(QStringView text, bool stored)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool negative = false;
    if (stored && i < n && text[i] == u'-') {
        negative = true;
        ++i;
    }
    // At most 12 + 8 digits: the whole and the fraction each fit 64 bits.
    quint64 whole = 0;
    const qsizetype wholeStart = i;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
        if (i - wholeStart == kIntegerDigits)
            return std::nullopt;
        whole = whole * 10 + (text[i].unicode() - u'0');
        ++i;
    }
    if (i == wholeStart)
        return std::nullopt;
    quint64 fraction = 0;
    if (i < n && text[i] == u'.') {
        const qsizetype fractionStart = ++i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            const int digit = text[i].unicode() - u'0';
            if (i - fractionStart < kScale)
                fraction = fraction * 10 + quint64(digit);
            else if (!stored || digit != 0)
                return std::nullopt;
            ++i;
        }
        if (i == fractionStart)
            return std::nullopt;
        for (qsizetype d = i - fractionStart; d < kScale; ++d)
            fraction *= 10;
    }
    if (i != n)
        return std::nullopt;
    Money money;
    money.m_units = __int128(whole) * kUnit + __int128(fraction);
    if (negative)
        money.m_units = -money.m_units;
    return money;
}

std::optional<Money> Money::parse(QStringView text) { return read(text, false); }

std::optional<Money> Money::fromStored(QStringView text) { return read(text, true); }

Money Money::parseOrThrow(QStringView text)
{
    if (const auto money = parse(text))
        return *money;
    // A pasted page should not become a page-long message. One arg() call, so
    // a "%2" in the text stays as typed.
    constexpr qsizetype kShown = 40;
    QString shown = escapeControls(text.first(qMin(text.size(), kShown)));
    if (text.size() > kShown)
        shown += QStringLiteral("...");
    throw InputError(QStringLiteral("\"%1\" is not a plain decimal amount such as 100 or 12.5 "
                                    "(at most %2 digits before the point and %3 after it).")
                         .arg(shown, QString::number(kIntegerDigits), QString::number(kScale)));
}

Money Money::fromUnits(__int128 units)
{
    if (!inRange(units))
        outOfRange(QStringLiteral("The amount %1").arg(unitsText(units)));
    Money money;
    money.m_units = units;
    return money;
}

Money Money::maxValue() { return fromUnits(kMaxUnits); }

QString Money::toString() const { return unitsText(m_units); }

// Both operands are in range, so sums and differences cannot overflow 128 bits.
Money Money::operator+(Money other) const
{
    return checked(m_units + other.m_units, "The sum %1 + %2", *this, other);
}

Money Money::operator-(Money other) const
{
    return checked(m_units - other.m_units, "The difference %1 - %2", *this, other);
}

Money Money::multipliedBy(Money factor) const
{
    __int128 product = 0;
    // Past 128 bits the result is far out of range anyway.
    if (__builtin_mul_overflow(m_units, factor.m_units, &product))
        outOfRange(QStringLiteral("The product %1 * %2").arg(toString(), factor.toString()));
    return checked(roundedQuotient(product, kUnit), "The product %1 * %2", *this, factor);
}

Money Money::dividedBy(Money divisor) const
{
    if (divisor.isZero())
        throw InputError(QStringLiteral("%1 cannot be divided by zero.").arg(toString()));
    // |units| * 10^8 stays below 10^28: no overflow.
    return checked(roundedQuotient(m_units * kUnit, divisor.m_units), "The quotient %1 / %2", *this, divisor);
}

} // namespace ravlo
