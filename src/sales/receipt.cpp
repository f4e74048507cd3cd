/*
 * Turns a sale into a receipt. receiptHtml builds an HTML page from the sale's header, lines and
 * totals, and escapes every piece of free text. printReceipt lays that page out to the printer's
 * page size and paints it page by page. Any failure of the painter, a new page or the printer is
 * reported as false.
 */
#include "sales/receipt.h"

#include "foundation/moneyformat.h"

#include <QLocale>
#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>

namespace ravlo {

QString receiptHtml(const Sale &sale)
{
    // The total is summed from the line subtotals, the same sum as SalesBook::total.
    Money total;
    for (const SaleLine &l : sale.lines)
        total += l.subTotal;
    // The date is shown in the system locale's long format. The cashier and invoice number are
    // escaped like the line texts.
    const QLocale locale = QLocale::system();
    QString html = QStringLiteral("<h2 align=center>Receipt</h2>"
                                  "<p>Invoice No.: <b>%1</b><br>Date: %2<br>Cashier: %3</p>"
                                  "<table width=100% cellspacing=0 cellpadding=3 border=1>"
                                  "<tr><th align=left>ProductCD</th><th align=left>Description</th>"
                                  "<th align=right>UnitPrice</th><th align=right>Quantity</th>"
                                  "<th align=right>Sub-Total</th></tr>")
                       .arg(sale.invoiceNo.toHtmlEscaped(), locale.toString(sale.when, QLocale::LongFormat).toHtmlEscaped(),
                            sale.cashier.toHtmlEscaped());
    for (const SaleLine &l : sale.lines)
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td align=right>%3</td><td align=right>%4</td>"
                               "<td align=right>%5</td></tr>")
                    .arg(l.code.toHtmlEscaped(), l.description.toHtmlEscaped(), formatAmount(l.unitPrice),
                         l.quantity.toString(), formatAmount(l.subTotal));
    html += QStringLiteral("</table><table width=100%>"
                           "<tr><td>Total Amount</td><td align=right><b>%1</b></td></tr>"
                           "<tr><td>Cash Tendered</td><td align=right>%2</td></tr>"
                           "<tr><td>Change</td><td align=right>%3</td></tr></table>")
                .arg(formatAmount(total), formatAmount(sale.cash),
                     formatAmount(sale.change, AmountPattern::WithoutZero));
    return html;
}

bool printReceipt(const Sale &sale, QPrinter &printer)
{
    // QTextDocument::print says nothing when the printer cannot start; painting here does.
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    QTextDocument doc;
    // With the printer as paint device, the layout measures text at printer resolution, not screen
    // resolution.
    doc.documentLayout()->setPaintDevice(&printer);
    doc.setHtml(receiptHtml(sale));
    // Each page i is drawn by shifting the painter up i page heights and drawing only that slice.
    // With a page height of 1000, i = 1 draws the document from y = 1000 to 2000 at the top of the
    // sheet.
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    doc.setPageSize(page.size());
    for (int i = 0; i < doc.pageCount(); ++i) {
        // newPage is called before every page except the first, and its failure ends the print
        // with false.
        if (i > 0 && !printer.newPage())
            return false;
        painter.save();
        painter.translate(0, -i * page.height());
        doc.drawContents(&painter, QRectF(0, i * page.height(), page.width(), page.height()));
        painter.restore();
    }
    // A painter that ends cleanly can still leave the printer in its error state, so both are
    // checked.
    return painter.end() && printer.printerState() != QPrinter::Error;
}

} // namespace ravlo
