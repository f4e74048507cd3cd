/*
 * Reads and shows prices. parsePrice accepts the screen amount form and refuses negatives.
 * PriceBox keeps the exact amount it last showed and reformats typed text when focus leaves the
 * box.
 */
#include "sales/pricebox.h"

#include "foundation/moneyformat.h"

#include <QFocusEvent>

namespace ravlo {

std::optional<Money> parsePrice(const QString &text)
{
    const std::optional<Money> amount = parseDisplayedAmount(text);
    if (!amount || amount->isNegative())
        return std::nullopt;
    return amount;
}

PriceBox::PriceBox(QWidget *parent) : QLineEdit(parent) {}

void PriceBox::setAmount(Money amount)
{
    m_kept = amount;
    m_shown = formatAmount(amount, AmountPattern::WithZero);
    setText(m_shown);
}

std::optional<Money> PriceBox::amount() const
{
    // While the text is still exactly what setAmount wrote, the kept amount is returned. The
    // rounding in the shown text therefore never changes the value.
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
