#pragma once

#include "foundation/money.h"

#include <QByteArrayView>
#include <QLocale>
#include <QString>
#include <QStringView>

#include <optional>

namespace ravlo {

// The amount-text module: every amount and quantity the program reads from text
// or shows as text goes through here; Money's parse, parseOrThrow, fromStored and
// toString are defined here too. Rounding is Money's alone.
//
// Three forms, all of ASCII digits:
//
//   plain   where an amount must be a plain decimal (the wallet's boxes,
//           ravloctl): digits with an optional '.' and fraction, "12", "12.5".
//           No sign, grouping or blanks, no bare point ("12.", ".5").
//           Money::parse, Money::parseOrThrow.
//   stored  database text: the plain form with an optional leading '-' and
//           zeros past the 8th decimal ("-3", "97.50000000" from MariaDB).
//           Money::fromStored, plainDecimal, compareStoredDecimals.
//   screen  what the till's boxes take and the amount displays show: an
//           optional leading '-' or '+'; digits, either ungrouped or grouped in
//           threes by the group separator ("1,234,567": 1 to 3 digits, then
//           groups of exactly 3); an optional decimal point followed by digits
//           (".50" is how "###,###,###.00" shows half; "12." is refused as a
//           slip). No blanks. parseDisplayedAmount, formatAmount, formatQuantity;
//           the lists read their cells the same way (cellorder.h).
//
// The locale rule of the screen form: the separators are the system locale's
// decimal point and group separator, and '.' is a decimal point as well wherever
// the locale does not group with it, so "1.5" is one and a half in C, English
// and French alike. A character has one meaning in a locale, so no text reads two
// ways: in C or English "1,5" and "9,99" are refused (',' groups thousands and
// must be followed by three digits) and never become 15 or 999; in German "1,5"
// is 1.5 and "1.5" is refused.
//
// Amounts read into Money hold at most 12 digits before the point and 8 after it.

// The screen form's separators in one locale.
struct AmountSeparators {
    QChar point = u'.';
    QChar group = u',';   // null when the locale does not group
    static AmountSeparators of(const QLocale &locale);
};

// Why a text is not in a form.
enum class AmountProblem { None, NotANumber, Grouping, SecondPoint, TrailingPoint, TooManyDigits, TooManyDecimals };

// The digits of a number in the screen form. `integer` keeps the group
// separators between its groups; `fraction` is empty when there is no point.
struct DecimalParts {
    bool negative = false;
    QStringView integer;
    QStringView fraction;
};

// A text in the screen form, any number of digits long; nothing otherwise.
std::optional<DecimalParts> screenDecimal(QStringView text, const AmountSeparators &separators,
                                          AmountProblem *problem = nullptr);

// An amount or a quantity typed into a box or shown on the screen (the screen
// form). Nothing for any other text; `why` then gets a sentence for a text
// made of digits, signs and separators that breaks the form ("1,5", "1.2.3",
// too many decimals), and is left empty for other text, which callers refuse in
// their own words.
std::optional<Money> parseDisplayedAmount(QStringView text, QString *why = nullptr,
                                          const QLocale &locale = QLocale::system());

// The amount in a box that formats itself as it is typed into: `formatted` is
// the text the box last showed as its own formatting, `edited` the text after
// the user's keys. The group separators left from the formatting are the box's
// and are placed again; what the keys typed must be in the screen form.
std::optional<Money> parseEditedAmount(QStringView formatted, QStringView edited,
                                       const QLocale &locale = QLocale::system());

// The two display patterns of an amount, grouped with the locale's separators and
// shown with two decimals (rounded half away from zero):
//   WithZero    "###,###,##0.00"  0 -> "0.00", 0.5 -> "0.50"
//   WithoutZero "###,###,###.00"  0 -> ".00",  0.5 -> ".50"
enum class AmountPattern { WithZero, WithoutZero };

QString formatAmount(Money amount, AmountPattern pattern = AmountPattern::WithZero,
                     const QLocale &locale = QLocale::system());

// A quantity as the program understood it: grouped, with the locale's point and
// every decimal it has, none when whole ("1.5", "2", "1,000").
QString formatQuantity(Money quantity, const QLocale &locale = QLocale::system());

// The amount rounded to whole cents, as the two patterns show it.
inline Money roundToCents(Money amount) { return amount.roundedTo(2); }

// Any count of Money units as stored-form text without trailing zeros, in range
// or not, so a message can name a value an amount cannot hold.
QString unitsText(__int128 units);

// A stored decimal without trailing zeros or a bare point ("12.50000000" ->
// "12.5", "-0.00" -> "0"), trimmed of blanks; any other text comes back as it is.
QString plainDecimal(QString decimalText);
// A number SQLite handed over as a double, as the decimal that was stored.
QString plainDecimal(double value);

// The order of two texts as the SQLite "AMOUNT" collation sorts them (UTF-8
// bytes): texts in the stored form, of any length, by value ("-0" = "0",
// "2.50" = "2.5"); every other text after all of them, by its bytes. Negative,
// zero or positive as a orders before, with or after b.
int compareStoredDecimals(QByteArrayView a, QByteArrayView b);

} // namespace ravlo
