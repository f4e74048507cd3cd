/*
 * Collects the cash a customer hands over and keeps the box formatted as an amount while the
 * cashier types. Enter writes the tender and the change into the owning POS screen's labels. Each
 * edit runs reformat, which compares the new text with m_shown, the text it last produced. It uses
 * that comparison to restore a deleted decimal point and to step over a doubled one, then
 * re-parses the amount, re-formats it and keeps the caret after the same digits. tender reformats
 * once more, parses what is shown, and accepts the dialog only when that succeeds.
 */
#include "sales/frmcashtend.h"

#include "foundation/formhelpers.h"
#include "foundation/moneyformat.h"
#include "foundation/prompter.h"
#include "sales/frmpos.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

namespace ravlo {

frmCashTend::frmCashTend(frmPOS *pos) : QDialog(pos), m_pos(pos)
{
    setObjectName(QStringLiteral("frmCashTend"));
    setWindowTitle(QStringLiteral("Input Cash Tend"));
    // The window shows a title bar without the usual close and system buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    auto *layout = new QVBoxLayout(this);
    txtCashTend = new QLineEdit(QStringLiteral("0.00"), this);
    // m_shown starts equal to the box, so the first edit has a previous text to compare against.
    m_shown = txtCashTend->text();
    txtCashTend->setObjectName(QStringLiteral("txtCashTend"));
    txtCashTend->setAccessibleName(QStringLiteral("Cash Tendered"));
    txtCashTend->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = txtCashTend->font();
    f.setPointSize(90);
    f.setBold(true);
    txtCashTend->setFont(f);
    txtCashTend->setStyleSheet(QStringLiteral("color: #00ff00; background: black;"));
    txtCashTend->setMinimumWidth(900);
    layout->addWidget(txtCashTend);
    selectAllOnFocus(txtCashTend);
    connect(txtCashTend, &QLineEdit::textEdited, this, [this] { reformat(); });
    connect(txtCashTend, &QLineEdit::editingFinished, this, [this] { reformat(); });
    connect(txtCashTend, &QLineEdit::returnPressed, this, [this] { tender(); });
    CenterForm(this);
}

// The box loses the focus while it is being destroyed; reformatting then would touch a dying box.
frmCashTend::~frmCashTend() { txtCashTend->disconnect(this); }

void frmCashTend::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CenterForm(this);
    txtCashTend->setFocus();
    txtCashTend->selectAll();
}

// Formats the box as the cashier types, keeping the caret after the same digits.
void frmCashTend::reformat()
{
    QString text = txtCashTend->text();
    int caret = txtCashTend->cursorPosition();
    const QString point = QLocale::system().decimalPoint();
    // Deleting the point would multiply the amount by a hundred: the caret steps over it instead.
    if (m_shown.contains(point) && !text.contains(point) && text.size() + point.size() == m_shown.size()) {
        txtCashTend->setText(m_shown);
        txtCashTend->setCursorPosition(caret);
        return;
    }
    // A point typed where one stands already steps over it.
    if (text.count(point) == 2 && caret > 0 && text.mid(caret - 1, point.size()) == point) {
        text.remove(caret - 1, point.size());
        --caret;
        caret += point.size();
    }
    // For text that cannot be an amount, the method returns early. The typed text stays in the box
    // and m_shown keeps the last good text.
    const std::optional<Money> amount = parseEditedAmount(m_shown, text);
    if (!amount)
        return;
    // What counts for the caret: the digits and the point before it.
    int significant = 0;
    for (int i = 0; i < caret && i < text.size(); ++i)
        if (text.at(i).isDigit() || text.mid(i, point.size()) == point)
            ++significant;
    const QString formatted = formatAmount(*amount);
    int pos = 0;
    for (int seen = 0; pos < formatted.size() && seen < significant; ++pos)
        if (formatted.at(pos).isDigit() || formatted.mid(pos, point.size()) == point)
            ++seen;
    if (formatted != txtCashTend->text())
        txtCashTend->setText(formatted);
    txtCashTend->setCursorPosition(pos);
    m_shown = formatted;
}

void frmCashTend::tender()
{
    reformat();
    QString why;
    // why may carry a specific reason for the failure. The generic message is shown only when why
    // is empty.
    const std::optional<Money> cash = parseDisplayedAmount(txtCashTend->text(), &why);
    if (!cash) {
        say(windowTitle(),
            why.isEmpty() ? QStringLiteral("Sorry you have entered invalid input.Please enter numeric character only!")
                          : why,
            Icon::Exclamation);
        txtCashTend->setFocus();
        return;
    }
    // The tender is rounded to cents before the change is computed.
    CASH_TEND = roundToCents(*cash);
    const Money total = parseDisplayedAmount(m_pos->lblTotalAmount->text()).value_or(Money());
    CASH_CHANGE = CASH_TEND - total;
    m_pos->lblCashTend->setText(formatAmount(CASH_TEND));
    m_pos->lblChange->setText(formatAmount(CASH_CHANGE, AmountPattern::WithoutZero));
    // The dialog is accepted only after both footer labels have been written.
    accept();
}

} // namespace ravlo
