#include "foundation/money.h"

#include "foundation/errors.h"
#include "foundation/moneyformat.h"

namespace ravlo {

namespace {

using u128 = unsigned __int128;

constexpr __int128 kUnit = 100000000;                    // 10^8 units make 1
constexpr __int128 kMaxUnits = kUnit * 1000000000000 - 1;   // 999999999999.99999999

bool inRange(__int128 units) { return units >= -kMaxUnits && units <= kMaxUnits; }

u128 magnitude(__int128 v) { return v < 0 ? -u128(v) : u128(v); }

[[noreturn]] void outOfRange(const QString &what)
{
    throw InputError(QStringLiteral("%1 is outside the range of an amount (%2 to %3).")
                         .arg(what, unitsText(-kMaxUnits), unitsText(kMaxUnits)));
}

// The one rounding rule: quotient q with remainder r of a division by d, all
// magnitudes, moved one step away from zero when the rule says so.
u128 rounded(u128 q, u128 r, u128 d, Rounding rounding)
{
    if (rounding == Rounding::HalfAwayFromZero && r >= d - r)
        return q + 1;
    return q;
}

// a * b / d for magnitudes below 2^127, exact in between; nothing when the
// quotient is past the range.
std::optional<u128> mulDiv(u128 a, u128 b, u128 d, Rounding rounding)
{
    // The product as hi:lo from 64-bit halves.
    const u128 low64 = ~quint64(0);
    const u128 a0 = a & low64, a1 = a >> 64, b0 = b & low64, b1 = b >> 64;
    const u128 mid = a1 * b0 + a0 * b1;
    u128 hi = a1 * b1 + (mid >> 64);
    u128 lo = a0 * b0;
    lo += mid << 64;
    if (lo < (mid << 64))
        ++hi;
    if (hi >= d)
        return std::nullopt;   // 2^128 or more
    // Long division a bit at a time; the remainder stays below d.
    u128 r = hi;
    u128 q = 0;
    for (int bit = 127; bit >= 0; --bit) {
        r = (r << 1) | ((lo >> bit) & 1);
        q <<= 1;
        if (r >= d) {
            r -= d;
            q |= 1;
        }
    }
    if (q > u128(kMaxUnits))
        return std::nullopt;
    return rounded(q, r, d, rounding);
}

// a * b / d as an amount; `what` names the operation when it leaves the range.
template <typename What>
Money quotient(__int128 a, __int128 b, __int128 d, Rounding rounding, What what)
{
    const std::optional<u128> q = mulDiv(magnitude(a), magnitude(b), magnitude(d), rounding);
    if (!q || *q > u128(kMaxUnits))
        outOfRange(what());
    const bool negative = (a < 0) != (b < 0) != (d < 0);
    return Money::fromUnits(negative ? -__int128(*q) : __int128(*q));
}

} // namespace

Money Money::fromUnits(__int128 units)
{
    if (!inRange(units))
        outOfRange(QStringLiteral("The amount %1").arg(unitsText(units)));
    Money money;
    money.m_units = units;
    return money;
}

Money Money::maxValue() { return fromUnits(kMaxUnits); }

// Both operands are in range, so sums and differences cannot overflow 128 bits.
Money Money::operator+(Money other) const
{
    const __int128 sum = m_units + other.m_units;
    if (!inRange(sum))
        outOfRange(QStringLiteral("The sum %1 + %2").arg(toString(), other.toString()));
    return fromUnits(sum);
}

Money Money::operator-(Money other) const
{
    const __int128 difference = m_units - other.m_units;
    if (!inRange(difference))
        outOfRange(QStringLiteral("The difference %1 - %2").arg(toString(), other.toString()));
    return fromUnits(difference);
}

Money Money::multipliedBy(Money factor, Rounding rounding) const
{
    return quotient(m_units, factor.m_units, kUnit, rounding,
                    [&] { return QStringLiteral("The product %1 * %2").arg(toString(), factor.toString()); });
}

Money Money::dividedBy(Money divisor, Rounding rounding) const
{
    if (divisor.isZero())
        throw InputError(QStringLiteral("%1 cannot be divided by zero.").arg(toString()));
    return quotient(m_units, kUnit, divisor.m_units, rounding,
                    [&] { return QStringLiteral("The quotient %1 / %2").arg(toString(), divisor.toString()); });
}

Money Money::scaledBy(Money numerator, Money denominator, Rounding rounding) const
{
    if (denominator.isZero())
        throw InputError(QStringLiteral("%1 * %2 cannot be divided by zero.").arg(toString(), numerator.toString()));
    return quotient(m_units, numerator.m_units, denominator.m_units, rounding, [&] {
        return QStringLiteral("The result of %1 * %2 / %3").arg(toString(), numerator.toString(), denominator.toString());
    });
}

__int128 Money::count(int places, Rounding rounding) const
{
    Q_ASSERT(places >= 0 && places <= kScale);
    __int128 step = 1;
    for (int i = places; i < kScale; ++i)
        step *= 10;
    const u128 m = magnitude(m_units);
    const auto n = __int128(rounded(m / u128(step), m % u128(step), u128(step), rounding));
    return m_units < 0 ? -n : n;
}

Money Money::roundedTo(int places, Rounding rounding) const
{
    __int128 step = 1;
    for (int i = places; i < kScale; ++i)
        step *= 10;
    return fromUnits(count(places, rounding) * step);
}

} // namespace ravlo
