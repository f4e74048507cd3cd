#pragma once

#include "sales/salesbook.h"

class QPrinter;

namespace ravlo {

// The receipt of a sale as a small HTML page: invoice number, lines, total,
// cash, change, date and time, cashier.
QString receiptHtml(const Sale &sale);
// Prints it; false when the printer (or the PDF file) could not be written.
bool printReceipt(const Sale &sale, QPrinter &printer);

} // namespace ravlo
