#pragma once

#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

namespace ravlo {

// An exact amount with 8 decimal places over the whole range of a
// DECIMAL(20,8) column: -999999999999.99999999 to 999999999999.99999999.
// It is held as a count of units of 0.00000001, never as a binary fraction.
//
// Every result that leaves that range, and every text that is not an amount,
// throws InputError (src/foundation/errors.h), so nothing is silently cut.
//
// Rounding happens here and nowhere else: products, quotients and roundedTo
// round once, half away from zero unless told otherwise (0.000000005 ->
// 0.00000001, -0.000000005 -> -0.00000001). Sums and differences are exact.
//
// Text: parse, parseOrThrow, fromStored and toString are the plain and stored
// forms of the amount-text module (moneyformat.h), and are defined there.
enum class Rounding {
    HalfAwayFromZero,
    TowardZero,   // the rest is dropped: never more than the exact value
};

class Money {
public:
    static constexpr int kScale = 8;

    constexpr Money() = default;   // zero

    // An amount an operator typed: ASCII digits with an optional point and
    // fraction ("12", "12.5", "0.00000001"). At most 12 digits before the point
    // (leading zeros count) and 8 after it. Refused: a sign, an exponent,
    // grouping, blanks anywhere (a trailing newline too), any other character,
    // and a bare point at either end ("12." and ".5"), which are more likely a
    // slip than a meant amount.
    static std::optional<Money> parse(QStringView text);
    // The same, but throws InputError naming the text.
    static Money parseOrThrow(QStringView text);
    // An amount read back from the database: as parse, plus an optional
    // leading '-' and zeros past the 8th decimal ("12.50000000" from MariaDB,
    // "1.000000000"). Nothing for any other text; the caller decides what that means.
    static std::optional<Money> fromStored(QStringView text);

    // Throws InputError when units is outside the range.
    static Money fromUnits(__int128 units);
    __int128 units() const { return m_units; }
    static Money maxValue();

    // Plain text without grouping or trailing zeros, '-' for a negative:
    // "97.5", "0", "0.00000001", "-3". parse/fromStored read it back.
    QString toString() const;

    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }

    Money operator+(Money other) const;
    Money operator-(Money other) const;
    Money &operator+=(Money other) { return *this = *this + other; }
    Money &operator-=(Money other) { return *this = *this - other; }

    friend auto operator<=>(Money, Money) = default;
    friend bool operator==(Money, Money) = default;

    // By a price or a quantity, rounded once to 8 places. Dividing by zero throws InputError.
    Money multipliedBy(Money factor, Rounding rounding = Rounding::HalfAwayFromZero) const;
    Money dividedBy(Money divisor, Rounding rounding = Rounding::HalfAwayFromZero) const;
    // this * numerator / denominator with one rounding at the end, exact in
    // between however large the product (a conversion at a rate of two prices).
    Money scaledBy(Money numerator, Money denominator, Rounding rounding = Rounding::HalfAwayFromZero) const;
    // Rounded to `places` decimals (0 to 8): roundedTo(2) is whole cents.
    Money roundedTo(int places, Rounding rounding = Rounding::HalfAwayFromZero) const;
    // The same as a whole count of 10^-places (count(2) of 1.235 is 124 cents),
    // which may pass the range by one step where roundedTo would throw.
    __int128 count(int places, Rounding rounding = Rounding::HalfAwayFromZero) const;

private:
    __int128 m_units = 0;
};

} // namespace ravlo
