/*
 * Runs a cash sale at the counter. F1 takes a new invoice number and opens the code box. Enter
 * there finds the product and holds it as pending, and Enter in the quantity box turns it into a
 * line in m_lines and in the list, after which the total is summed again from m_lines. F2 voids
 * the selected line, F3 and F4 open the look-up and tender dialogs, F11 checks payment and saves
 * through m_write, F10 prints, and F12 or Esc in the code box closes. Once m_saved is set, the
 * sale takes no more lines and the code box stays read-only until F1.
 */
#include "sales/frmpos.h"

#include "foundation/errors.h"
#include "foundation/formhelpers.h"
#include "foundation/moneyformat.h"
#include "foundation/prompter.h"
#include "foundation/reportview.h"
#include "foundation/settings.h"
#include "foundation/sharedresources.h"
#include "foundation/signedin.h"
#include "foundation/twips.h"
#include "sales/frmcashtend.h"
#include "sales/frmlookup.h"
#include "sales/receipt.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStandardPaths>
#include <QStyle>
#include <QVBoxLayout>

namespace ravlo {

const QString frmPOS::kCaption = QStringLiteral("Point of Sales");

namespace {

// The screen's own 32-pixel pictures, in button order: new, void, look-up,
// cash, print, save, close. Qt's standard pictures serve; none ship with the program.
QIcon i32x32(int index)
{
    static const QStyle::StandardPixmap pictures[] = {
        QStyle::SP_FileIcon,        QStyle::SP_DialogDiscardButton, QStyle::SP_FileDialogContentsView,
        QStyle::SP_DialogApplyButton, QStyle::SP_FileDialogDetailedView, QStyle::SP_DialogSaveButton,
        QStyle::SP_DialogCloseButton};
    // Indexes are 1-based: i32x32(1) is the new-sale picture and i32x32(7) the close one, matching
    // the i + 1 that the button loop passes.
    return QApplication::style()->standardIcon(pictures[index - 1]);
}

// Amount displays are right-aligned green figures on black, and pointSize sets how large the
// figures are.
QLabel *amountDisplay(QWidget *parent, const QString &name, const QString &text, int pointSize, bool bold)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = l->font();
    f.setPointSize(pointSize);
    f.setBold(bold);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: #00ff00; background: black; padding: 2px 6px;"));
    return l;
}

QLineEdit *entryBox(QWidget *parent, const QString &name, bool readOnly, bool bold, bool centred)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    if (bold) {
        QFont f = e->font();
        f.setBold(true);
        e->setFont(f);
    }
    if (centred)
        e->setAlignment(Qt::AlignCenter);
    return e;
}

QString footerStyle() { return QStringLiteral("color: #00ff00; background: black;"); }

} // namespace

frmPOS::frmPOS(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPOS"));
    setWindowTitle(kCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    // Fixed, without a close box: the sale ends through Close (F12, Esc in the code box).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowIcon(toolbarIcon(QStringLiteral("POS")));

    auto *top = new QVBoxLayout(this);

    auto *display = new QGridLayout;
    auto *invoiceCaption = new QLabel(QStringLiteral("Invoice No."), this);
    lblInvoiceNo = amountDisplay(this, QStringLiteral("lblInvoiceNo"), QString(), 12, true);
    // The invoice number reads from the left, unlike the amounts that the helper right-aligns.
    lblInvoiceNo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblInvoiceNo->setMinimumWidth(220);
    auto *amountCaption = new QLabel(QStringLiteral("Amount"), this);
    lblTotal = amountDisplay(this, QStringLiteral("lblTotal"), QStringLiteral("0.00"), 50, true);
    display->addWidget(invoiceCaption, 0, 0);
    display->addWidget(lblInvoiceNo, 1, 0, Qt::AlignTop);
    display->addWidget(amountCaption, 0, 1);
    display->addWidget(lblTotal, 1, 1);
    display->setColumnStretch(1, 1);
    top->addLayout(display);

    // The code box starts read-only, and newTransaction is what opens it, so no code can be typed
    // before the sale has a number.
    txtProductCD = entryBox(this, QStringLiteral("txtProductCD"), true, true, false);
    txtProductCD->setMaxLength(10);
    txtDescription = entryBox(this, QStringLiteral("txtDescription"), true, false, false);
    txtUnitPrice = entryBox(this, QStringLiteral("txtUnitPrice"), true, false, true);
    txtQuantity = entryBox(this, QStringLiteral("txtQuantity"), false, true, true);
    // At most four characters can be typed, such as 9999 or 1.25.
    txtQuantity->setMaxLength(4);
    txtSubTotal = entryBox(this, QStringLiteral("txtSubTotal"), true, false, true);
    const struct { QLineEdit *box; const char *caption; int width; } boxes[] = {
        {txtProductCD, "ProductCD/Barcode", 150}, {txtDescription, "Description", 330},
        {txtUnitPrice, "Unit Price", 120},         {txtQuantity, "Quantity", 90},
        {txtSubTotal, "Sub-Total", 140}};
    auto *entry = new QGridLayout;
    entry->setHorizontalSpacing(0);
    for (int i = 0; i < 5; ++i) {
        auto *l = new QLabel(QString::fromLatin1(boxes[i].caption), this);
        bindLabel(l, boxes[i].box);
        // A fixed width also sets the minimum width that FillListviewHeader reads, so each list
        // column lines up under its box.
        boxes[i].box->setFixedWidth(boxes[i].width);
        entry->addWidget(l, 0, i);
        entry->addWidget(boxes[i].box, 1, i);
    }
    // The empty sixth column takes the spare width, keeping the boxes packed to the left.
    entry->setColumnStretch(5, 1);
    top->addLayout(entry);

    lvList = new ReportView(this);
    lvList->setObjectName(QStringLiteral("lvList"));
    lvList->setFullRowSelect(true);
    lvList->setGridLines(true);
    // The columns line up with the boxes above; the frame alone would add a scroll bar.
    lvList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lvList->setMinimumHeight(240);
    top->addWidget(lvList, 1);

    auto *footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("footer"));
    footer->setAutoFillBackground(true);
    // The footer paints its own black background and turns every label inside it green.
    footer->setStyleSheet(QStringLiteral("QWidget#footer { background: black; } QLabel { ") + footerStyle() +
                          QStringLiteral(" }"));
    auto *fl = new QGridLayout(footer);
    lblTotalAmount = amountDisplay(footer, QStringLiteral("lblTotalAmount"), QStringLiteral("0.00"), 18, true);
    lblCashTend = amountDisplay(footer, QStringLiteral("lblCashTend"), QStringLiteral("0.00"), 14, true);
    lblChange = amountDisplay(footer, QStringLiteral("lblChange"), QStringLiteral("0.00"), 14, true);
    const struct { QLabel *value; const char *caption; } amounts[] = {
        {lblTotalAmount, "Total Amount"}, {lblCashTend, "Cash Tendered"}, {lblChange, "Change"}};
    for (int i = 0; i < 3; ++i) {
        fl->addWidget(new QLabel(QString::fromLatin1(amounts[i].caption), footer), 0, i);
        fl->addWidget(amounts[i].value, 1, i);
    }
    top->addWidget(footer);

    auto *note = new QLabel(QStringLiteral("Note:Press ESC to cancel transaction."), this);
    note->setStyleSheet(QStringLiteral("color: red;"));
    top->addWidget(note);

    auto *buttons = new QGridLayout;
    const struct { QPushButton **button; const char *name; const char *caption; const char *key; } commands[] = {
        {&cmdNewTrans, "cmdNewTrans", "&New Trans", "F1"}, {&cmdItemVoid, "cmdItemVoid", "&Item Void", "F2"},
        {&cmdLookup, "cmdLookup", "&Look-up", "F3"},       {&cmdCashTend, "cmdCashTend", "&Cash Tend", "F4"},
        {&cmdPrint, "cmdPrint", "&Print", "F10"},          {&cmdSave, "cmdSave", "&Save", "F11"},
        {&cmdClose, "cmdClose", "&Close", "F12"}};
    for (int i = 0; i < 7; ++i) {
        auto *key = new QLabel(QString::fromLatin1(commands[i].key), this);
        key->setAlignment(Qt::AlignCenter);
        QPushButton *b = makeButton(this, QString::fromLatin1(commands[i].name), QString::fromLatin1(commands[i].caption));
        b->setIcon(i32x32(i + 1));
        b->setIconSize(QSize(32, 32));
        b->setMinimumHeight(48);
        *commands[i].button = b;
        buttons->addWidget(key, 0, i);
        buttons->addWidget(b, 1, i);
    }
    top->addLayout(buttons);

    // It runs after the boxes have their fixed widths, because it turns those widths into column
    // widths.
    FillListviewHeader();

    connect(cmdNewTrans, &QPushButton::clicked, this, [this] { CommandPass(QStringLiteral("NewTrans")); });
    connect(cmdItemVoid, &QPushButton::clicked, this, [this] { CommandPass(QStringLiteral("ItemVoid")); });
    // Look-up opens its dialog directly, since CommandPass has no branch for that word and would
    // do nothing with it.
    connect(cmdLookup, &QPushButton::clicked, this, [this] { openLookUp(); });
    connect(cmdCashTend, &QPushButton::clicked, this, [this] { CommandPass(QStringLiteral("CashTend")); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { CommandPass(QStringLiteral("Print")); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { CommandPass(QStringLiteral("SaveTrans")); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { CommandPass(QStringLiteral("Close")); });
    // The captions promise these keys wherever the focus is in the window.
    const struct { Qt::Key key; const char *word; } keys[] = {
        {Qt::Key_F1, "NewTrans"}, {Qt::Key_F2, "ItemVoid"},  {Qt::Key_F3, "Lookup"}, {Qt::Key_F4, "CashTend"},
        {Qt::Key_F10, "Print"},   {Qt::Key_F11, "SaveTrans"}, {Qt::Key_F12, "Close"}};
    for (const auto &k : keys) {
        // A window shortcut fires wherever the focus is inside this window, including the list.
        auto *s = new QShortcut(QKeySequence(k.key), this);
        const QString word = QString::fromLatin1(k.word);
        connect(s, &QShortcut::activated, this, [this, word] {
            if (word == QLatin1String("Lookup"))
                openLookUp();   // not a command word
            else
                CommandPass(word);
        });
    }
    connect(txtProductCD, &QLineEdit::returnPressed, this, [this] { lookUpCode(); });
    connect(txtQuantity, &QLineEdit::returnPressed, this, [this] { enterQuantity(); });
    // The filter catches Esc in the code box. Elsewhere Esc reaches reject, which ignores it until
    // the screen is closing.
    txtProductCD->installEventFilter(this);
    selectAllOnFocus(txtProductCD);
    selectAllOnFocus(txtQuantity);
}

void frmPOS::FillListviewHeader()
{
    // Clearing first lets the header be rebuilt without doubling the columns.
    lvList->clearColumns();
    const struct { const char *header; QLineEdit *box; Qt::Alignment align; } columns[] = {
        {"ProductCD", txtProductCD, Qt::AlignLeft},  {"Description", txtDescription, Qt::AlignLeft},
        {"UnitPrice", txtUnitPrice, Qt::AlignRight}, {"Quantity", txtQuantity, Qt::AlignRight},
        {"Sub-Total", txtSubTotal, Qt::AlignRight}};
    for (const auto &c : columns)
        lvList->addColumn(QString::fromLatin1(c.header), pixelsToTwips(c.box->minimumWidth(), this), c.align);
}

bool frmPOS::refuseDuplicate(const QString &code)
{
    // Exact codes: product 12 is not product 123.
    for (const SaleLine &l : std::as_const(m_lines)) {
        if (l.code == code) {
            warn(QStringLiteral("Product/Item already added in the list.Please check it!"));
            return true;
        }
    }
    return false;
}

void frmPOS::FillListview()
{
    // Without a pending product there is nothing to add.
    if (!m_pending)
        return;
    // The duplicate check runs again here, as well as at look-up, because this is the step that
    // appends to m_lines.
    if (refuseDuplicate(m_pending->code))
        return;
    SaleLine line;
    line.code = m_pending->code;
    line.description = m_pending->description;
    line.unitPrice = m_pending->unitPrice;
    // enterQuantity parses the quantity and checks it is above zero before calling this, so the
    // optional holds a value here.
    line.quantity = *parseDisplayedAmount(txtQuantity->text());
    // Each line's sub-total is rounded to cents on its own (19.99 × 3 = 59.97), and the sale total
    // is the sum of these rounded values.
    line.subTotal = roundToCents(line.unitPrice.multipliedBy(line.quantity));
    m_lines.append(line);
    // The code goes in the first column, which itemVoid reads back to find the matching entry in
    // m_lines.
    lvList->addRow(line.code,
                   {line.description, formatAmount(line.unitPrice), formatQuantity(line.quantity),
                    formatAmount(line.subTotal)},
                   i16x16().icon(9));
}

void frmPOS::CommandPass(const QString &srcPerformWhat)
{
    // Every command runs inside reportErrors, so an exception ends as a message under this caption
    // instead of escaping the slot. A word with no branch does nothing.
    reportErrors(ErrorLabels::standard(), kCaption, [&] {
        if (srcPerformWhat == QLatin1String("NewTrans"))
            newTransaction();
        else if (srcPerformWhat == QLatin1String("ItemVoid"))
            itemVoid();
        else if (srcPerformWhat == QLatin1String("CashTend"))
            openCashTend();
        else if (srcPerformWhat == QLatin1String("SaveTrans"))
            saveTransaction();
        else if (srcPerformWhat == QLatin1String("Close"))
            closeScreen();
        else if (srcPerformWhat == QLatin1String("Print"))
            printFromDialog();
    });
}

void frmPOS::warn(const QString &text, int icon)
{
    // Icon 1 gives an information message, and any other value gives a warning.
    say(kCaption, text, icon == 1 ? Icon::Information : Icon::Exclamation);
}

void frmPOS::newTransaction()
{
    // The previous sale leaves the screen only once it is saved; an open one keeps its lines.
    if (m_saved)
        clearSale();
    // F1's button stays disabled while the sale is open, and saveTransaction or closeScreen
    // enables it again.
    cmdNewTrans->setEnabled(false);
    lblInvoiceNo->clear();
    // The new number is kept in m_invoiceNo, which saveTransaction uses as the key of the write.
    m_invoiceNo = SalesBook::newInvoiceNo();
    m_saved = false;
    lblInvoiceNo->setText(m_invoiceNo);
    txtProductCD->setReadOnly(false);
    txtProductCD->setFocus();
    // Emptying the boxes and dropping the pending product means nothing looked up before F1 can be
    // added to the new sale.
    ClearTextBoxes(this);
    m_pending.reset();
}

void frmPOS::lookUpCode()
{
    if (!isTransactionOpen()) {
        // A saved sale gets its own message pointing to F1, because the sale is finished rather
        // than never started.
        warn(m_saved ? QStringLiteral("This sale is saved. Press F1 to start the next sale.")
                     : QStringLiteral("No transaction started. Press F1 (New Trans) first."));
        return;
    }
    const QString code = txtProductCD->text();
    // The pending product is dropped first, so a code that is refused, fails or is not found
    // leaves nothing for the quantity box to add.
    m_pending.reset();
    if (refuseDuplicate(code))
        return;
    std::optional<ProductForSale> p;
    // A failed query has already been reported, and the boxes stay as they are.
    if (!reportErrors(ErrorLabels::standard(), kCaption, [&] { p = SalesBook::findProduct(code); }))
        return;
    if (!p) {
        warn(QStringLiteral("Product/Item not found!"));
        txtProductCD->setFocus();
        return;
    }
    m_pending = p;
    txtDescription->setText(p->description);
    txtUnitPrice->setText(formatAmount(p->unitPrice));
    // From here, Enter in the quantity box adds the line.
    txtQuantity->setFocus();
}

void frmPOS::enterQuantity()
{
    if (!m_pending) {
        warn(QStringLiteral("Type a product code and press Enter before the quantity."));
        txtProductCD->setFocus();
        return;
    }
    QString why;
    // why receives the parser's own reason when it has one, and otherwise a generic message is
    // shown.
    const std::optional<Money> quantity = parseDisplayedAmount(txtQuantity->text(), &why);
    if (!quantity) {
        warn(why.isEmpty() ? QStringLiteral("Sorry you have entered invalid input.Please enter numeric character only!")
                           : why);
        refocusQuantity();
        return;
    }
    // Zero and negative quantities, such as 0 or -2, are refused with an information message.
    if (*quantity <= Money()) {
        warn(QStringLiteral("Quantity shoud be greater than zero!"), 1);
        refocusQuantity();
        return;
    }
    // A throw while adding leaves the boxes filled so Enter can be pressed again. A refused
    // duplicate returns normally, so the boxes are cleared below.
    if (!reportErrors(ErrorLabels::standard(), kCaption, [&] { FillListview(); }))
        return;
    recomputeTotal();
    ClearTextBoxes(this);
    m_pending.reset();
    txtProductCD->setFocus();
}

void frmPOS::refocusQuantity()
{
    // The next digits typed replace the refused quantity, never the product code.
    txtQuantity->setFocus();
    txtQuantity->selectAll();
}

void frmPOS::recomputeTotal()
{
    // The total is summed from m_lines, not from the list's displayed text.
    Money total;
    for (const SaleLine &l : std::as_const(m_lines))
        total += l.subTotal;
    setTotal(total);
}

void frmPOS::setTotal(Money total)
{
    lblTotal->setText(formatAmount(total));
    // The large display and the footer total always show the same text.
    lblTotalAmount->setText(lblTotal->text());
    // Lines added or voided after the tender: the change follows the new total.
    const Money cash = parseDisplayedAmount(lblCashTend->text()).value_or(Money());
    // With no cash tendered yet, the change keeps its text. For example, cash of 100.00 against a
    // total of 59.97 shows 40.03.
    if (cash > Money())
        lblChange->setText(formatAmount(cash - total, AmountPattern::WithoutZero));
}

void frmPOS::itemVoid()
{
    if (m_lines.isEmpty()) {
        warn(QStringLiteral("No item(s) found in the list.Please check!"));
        return;
    }
    if (m_saved) {
        warn(QStringLiteral("This sale is saved. Press F1 to start the next sale."));
        return;
    }
    // The line voided is the one the cashier sees selected, and the question names it.
    const int row = lvList->currentRow();
    if (row < 0) {
        warn(QStringLiteral("Invalid selection.Can't proceed to this operation!"));
        return;
    }
    const QString code = lvList->text(row, 0);
    const QString description = lvList->text(row, 1);
    if (say(kCaption, QStringLiteral("Are you sure you want to void") + QLatin1Char(' ') + description + QLatin1Char('?'),
            Icon::Critical, Buttons::YesNo) != Answer::Yes)
        return;
    // The row and its line go together. refuseDuplicate keeps codes unique within a sale, so
    // removeIf takes out exactly the one voided line.
    lvList->removeRow(row);
    m_lines.removeIf([&](const SaleLine &l) { return l.code == code; });
    lvList->selectRow(-1);
    recomputeTotal();
    warn(QStringLiteral("Selected item successfully voided!"), 1);
}

Sale frmPOS::currentSale() const
{
    Sale s;
    s.invoiceNo = m_invoiceNo;
    s.lines = QList<SaleLine>(m_lines.begin(), m_lines.end());
    // Cash and change are read back from the footer's text, and text that does not parse counts as
    // zero.
    s.cash = parseDisplayedAmount(lblCashTend->text()).value_or(Money());
    s.change = parseDisplayedAmount(lblChange->text()).value_or(Money());
    // A saved sale keeps the time it was saved, so a later reprint shows that time, while an open
    // sale takes the present moment.
    s.when = m_saved ? m_savedAt : QDateTime::currentDateTime();
    s.cashier = SignedIn::gUsername;
    return s;
}

void frmPOS::saveTransaction()
{
    if (m_invoiceNo.isEmpty()) {
        warn(QStringLiteral("No active transaction detected.Can proceed ot this operation!"));
        return;
    }
    if (m_saved) {
        warn(QStringLiteral("Transaction:%1 is already saved. Press F1 to start the next sale.").arg(m_invoiceNo));
        return;
    }
    if (m_lines.isEmpty()) {
        warn(QStringLiteral("No active transaction detected.Can proceed ot this operation!"));
        return;
    }
    Sale sale = currentSale();
    // Refused, the sale stays open: F4 tenders again, F11 saves.
    try {
        // An InputError is the only failure handled here, and any other exception goes on to
        // CommandPass's reportErrors.
        SalesBook::checkPaid(sale);
    } catch (const InputError &e) {
        warn(e.description() + QStringLiteral(" The sale is not saved: press F4 (Cash Tend) to tender again."));
        return;
    }
    // A failure throws before anything below: the screen stays as it was for a
    // retry, which keeps the invoice number and the operation id, so a sale
    // whose first save was in fact saved is not saved again.
    Db::Outcome outcome = Db::Outcome::Saved;
    // m_write.run hands the save an operation id for this invoice number, and the save reports
    // through outcome whether the sale was stored by an earlier attempt.
    m_write.run(m_invoiceNo, [&](const QString &opId) {
        outcome = SalesBook::save(sale, Settings::current().sales.decrementStock, opId);
    });
    // SavedBefore means an earlier attempt stored this invoice, so any lines added since are
    // missing from it. For example, 3 stored lines against 5 on screen warns that 2 lines need a
    // new sale.
    if (outcome == Db::Outcome::SavedBefore) {
        const int lines = SalesBook::savedLines(sale.invoiceNo);
        if (lines != int(sale.lines.size()))
            warn(QStringLiteral("Transaction:%1 was saved by the earlier attempt with %2 of the %3 lines on the "
                                "screen. Start a new sale (F1) for the lines added since.")
                     .arg(sale.invoiceNo).arg(lines).arg(sale.lines.size()));
    }
    // The number and time shown come from the sale record that was passed to the save.
    m_invoiceNo = sale.invoiceNo;
    lblInvoiceNo->setText(m_invoiceNo);
    m_savedAt = sale.when;
    m_saved = true;
    m_pending.reset();
    // A saved sale can still be printed, but it takes no more lines and no voids until F1 starts
    // the next one.
    txtProductCD->setReadOnly(true);
    cmdNewTrans->setEnabled(true);
    warn(QStringLiteral("Transaction:") + m_invoiceNo + QStringLiteral("successfully saved!"), 1);
}

void frmPOS::clearSale()
{
    m_lines.clear();
    lvList->clearRows();
    setTotal(Money());
    // Cash and change are reset as text, because that is how currentSale and setTotal read them
    // back.
    lblCashTend->setText(QStringLiteral("0.00"));
    lblChange->setText(QStringLiteral("0.00"));
}

void frmPOS::closeScreen()
{
    if (say(kCaption, QStringLiteral("Are you sure you want to exit POS?"), Icon::Question, Buttons::OkCancel) !=
        Answer::Ok)
        return;
    // Nothing is left behind: no invoice, lines or amounts, and the code box is closed as it was
    // before the first F1.
    m_invoiceNo.clear();
    m_saved = false;
    lblInvoiceNo->clear();
    clearSale();
    txtProductCD->setReadOnly(true);
    cmdNewTrans->setEnabled(true);
    ClearTextBoxes(this);
    // reject passes on to the dialog only once this is set.
    m_closing = true;
    done(QDialog::Accepted);
}

void frmPOS::reject()
{
    // Esc belongs to the code box (Close with its question); the window itself has no close box.
    if (m_closing)
        QDialog::reject();
}

void frmPOS::openLookUp()
{
    // The look-up dialog is modal and lives on the stack: exec returns after Select or Cancel, and
    // the dialog is destroyed when this method returns.
    frmLookUp lookUp(this);
    lookUp.exec();
    // Back to the code box, where Enter looks the chosen code up.
    activateWindow();
    txtProductCD->setFocus();
}

void frmPOS::openCashTend()
{
    frmCashTend tender(this);
    tender.exec();
    activateWindow();
    txtProductCD->setFocus();
}

bool frmPOS::printReceipt(QPrinter &printer)
{
    // A printing failure is reported rather than thrown, naming the output file when printing to
    // one and otherwise the printer.
    if (!ravlo::printReceipt(currentSale(), printer)) {
        warn(QStringLiteral("The receipt could not be printed (%1). The sale itself is not affected.")
                 .arg(printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName()));
        return false;
    }
    return true;
}

void frmPOS::printFromDialog()
{
    if (m_lines.isEmpty()) {
        warn(QStringLiteral("No item(s) found in the list.Please check!"));
        return;
    }
    QPrinter printer;
    // Offered when no printer is chosen in the dialog ("Print to File (PDF)").
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    printer.setOutputFileName(QDir(folder)
                                  .filePath((m_invoiceNo.isEmpty() ? QStringLiteral("receipt") : m_invoiceNo) +
                                            QStringLiteral(".pdf")));
    printer.setDocName(m_invoiceNo);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Print Receipt"));
    // Cancelling the dialog prints nothing.
    if (dialog.exec() != QDialog::Accepted)
        return;
    printReceipt(printer);
}

bool frmPOS::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtProductCD && event->type() == QEvent::KeyPress) {
        // Esc closes from the code box only; the F-keys are the window's shortcuts.
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            CommandPass(QStringLiteral("Close"));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmPOS::place()
{
    const QScreen *s = screen();
    const QPoint origin = s ? s->geometry().topLeft() : QPoint();
    // The window sits near the top-left corner of its screen, 50 twips in and 1500 twips down, and
    // is placed from (0, 0) when it has no screen.
    move(origin + QPoint(twipsToPixels(50, this), twipsToPixels(1500, this)));
}

void frmPOS::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    place();
    txtProductCD->setFocus();
}

void frmPOS::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Each time the window becomes active again, such as after a message or a modal dialog, it is
    // moved back to its place.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        place();
        // Back from a message, the focus stays where the cashier was typing.
        if (!focusWidget())
            txtProductCD->setFocus();
    }
}

} // namespace ravlo
