#pragma once

#include "foundation/money.h"

#include <QLineEdit>

#include <optional>

namespace ravlo {

// A price as typed or as shown, in the screen form of moneyformat.h ("1234.5",
// "1,234.50"; not "9,99"); nothing for any other text and for a negative amount.
std::optional<Money> parsePrice(const QString &text);

// A price box. Leaving it shows the amount as "###,###,##0.00"; the amount
// typed is kept exactly, so 123456789.12345678 shows rounded but is stored as
// typed. A text that is not an amount is left as it is.
class PriceBox : public QLineEdit {
    Q_OBJECT
public:
    explicit PriceBox(QWidget *parent = nullptr);

    // Shows a stored amount (formatted) and keeps it exactly.
    void setAmount(Money amount);
    // The amount behind the box: the one kept while the text still shows it,
    // else the text read again. Nothing when the text is not an amount.
    std::optional<Money> amount() const;
    // What leaving the box does.
    void reformat();

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    std::optional<Money> m_kept;
    QString m_shown;   // the text m_kept was shown as
};

} // namespace ravlo
