#pragma once

#include "foundation/money.h"

#include <QString>
#include <optional>

namespace ravlo {

// The two display forms of an amount, grouped with the locale's separators and
// shown with two decimals (rounded half away from zero):
//   WithZero    "###,###,##0.00"  0 -> "0.00", 0.5 -> "0.50"
//   WithoutZero "###,###,###.00"  0 -> ".00",  0.5 -> ".50"
enum class AmountPattern { WithZero, WithoutZero };

QString formatAmount(Money amount, AmountPattern pattern = AmountPattern::WithZero);

// The amount rounded to whole cents, as the two forms show it.
Money roundToCents(Money amount);

// Reads an amount as a screen shows or a person types it: an optional leading
// '-', digits grouped with the locale's separator or not, the locale's decimal
// point ("1,234.50", "-3", ".50", "12."). Nothing for any other text.
std::optional<Money> parseDisplayedAmount(const QString &text);

} // namespace ravlo
