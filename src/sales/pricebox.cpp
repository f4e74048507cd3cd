#include "sales/pricebox.h"

#include <QFocusEvent>

namespace ravlo {

QString formatPrice(Money amount)
{
    // To cents, half away from zero: 10^6 units make one cent.
    constexpr __int128 unitsPerCent = 1000000;
    __int128 units = amount.units();
    const bool negative = units < 0;
    if (negative)
        units = -units;
    const __int128 cents = (units + unitsPerCent / 2) / unitsPerCent;
    const qint64 whole = qint64(cents / 100);
    const int fraction = int(cents % 100);

    QString digits = QString::number(whole);
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    const QString text = digits + QLatin1Char('.') + QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
    return negative && cents != 0 ? QLatin1Char('-') + text : text;
}

std::optional<Money> parsePrice(const QString &text)
{
    const int point = int(text.indexOf(QLatin1Char('.')));
    const QString whole = point < 0 ? text : text.left(point);
    if (whole.contains(QLatin1Char(','))) {
        // Grouping only where a "###,###" format puts it.
        const QStringList groups = whole.split(QLatin1Char(','));
        if (groups.first().isEmpty() || groups.first().size() > 3)
            return std::nullopt;
        for (int i = 1; i < groups.size(); ++i)
            if (groups.at(i).size() != 3)
                return std::nullopt;
    }
    QString plain = text;
    plain.remove(QLatin1Char(','));
    return Money::parse(plain);
}

PriceBox::PriceBox(QWidget *parent) : QLineEdit(parent) {}

void PriceBox::setAmount(Money amount)
{
    m_kept = amount;
    m_shown = formatPrice(amount);
    setText(m_shown);
}

std::optional<Money> PriceBox::amount() const
{
    if (m_kept && text() == m_shown)
        return m_kept;
    return parsePrice(text());
}

void PriceBox::reformat()
{
    if (m_kept && text() == m_shown)
        return;
    const std::optional<Money> typed = parsePrice(text());
    if (!typed)
        return;
    setAmount(*typed);
}

void PriceBox::focusOutEvent(QFocusEvent *event)
{
    reformat();
    QLineEdit::focusOutEvent(event);
}

} // namespace ravlo
