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
// Rounding: products and quotients are rounded to 8 places half away from
// zero (0.000000005 -> 0.00000001, -0.000000005 -> -0.00000001). That is the
// only rounding this type does; sums and differences are always exact.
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

    // By a price or a quantity, rounded as above. Dividing by zero throws InputError.
    Money multipliedBy(Money factor) const;
    Money dividedBy(Money divisor) const;

private:
    static std::optional<Money> read(QStringView text, bool stored);

    __int128 m_units = 0;
};

} // namespace ravlo
