#include "foundation/moneyformat.h"

#include <QLocale>

namespace ravlo {

namespace {

constexpr __int128 kUnitsPerCent = 1000000;   // 10^(8-2)

__int128 centsOf(Money amount)
{
    const __int128 u = amount.units();
    const __int128 magnitude = (u < 0 ? -u : u);
    const __int128 cents = (magnitude + kUnitsPerCent / 2) / kUnitsPerCent;
    return u < 0 ? -cents : cents;
}

} // namespace

Money roundToCents(Money amount) { return Money::fromUnits(centsOf(amount) * kUnitsPerCent); }

QString formatAmount(Money amount, AmountPattern pattern)
{
    const QLocale locale = QLocale::system();
    const __int128 cents = centsOf(amount);
    const __int128 magnitude = cents < 0 ? -cents : cents;
    const __int128 whole = magnitude / 100;
    const int fraction = int(magnitude % 100);

    QString integer;
    if (whole != 0 || pattern == AmountPattern::WithZero) {
        // An amount has at most 12 whole digits, so the whole part fits 64 bits.
        const QString plain = QString::number(qint64(whole));
        for (qsizetype i = 0; i < plain.size(); ++i) {
            if (i > 0 && (plain.size() - i) % 3 == 0)
                integer += locale.groupSeparator();
            integer += plain.at(i);
        }
    }
    QString out = cents < 0 ? QStringLiteral("-") : QString();
    out += integer + locale.decimalPoint();
    out += QChar(u'0' + fraction / 10);
    out += QChar(u'0' + fraction % 10);
    return out;
}

std::optional<Money> parseDisplayedAmount(const QString &text)
{
    const QLocale locale = QLocale::system();
    QString t = text;
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative)
        t.remove(0, 1);
    // Grouping is checked loosely (any place): the screens reformat what they accept.
    const QString group = locale.groupSeparator();
    if (!group.isEmpty() && group != locale.decimalPoint())
        t.remove(group);
    const QString point = locale.decimalPoint();
    if (point != QLatin1String("."))
        t.replace(point, QStringLiteral("."));
    if (t.startsWith(QLatin1Char('.')))
        t.prepend(QLatin1Char('0'));
    if (t.endsWith(QLatin1Char('.')))
        t.append(QLatin1Char('0'));
    std::optional<Money> m = Money::parse(t);
    if (m && negative)
        m = Money() - *m;
    return m;
}

} // namespace ravlo
