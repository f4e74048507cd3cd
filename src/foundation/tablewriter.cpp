/*
 * Shared helpers for the export writers. create picks the Xls, Xlsx or Csv writer. The static
 * helpers clip cell text, clean sheet names, thin out progress calls and build result and refusal
 * messages, so every format reports them alike.
 */
#include "foundation/tablewriter.h"

#include "foundation/csvwriter.h"
#include "foundation/xlswriter.h"
#include "foundation/xlsxwriter.h"

#include <QLocale>

namespace ravlo {

namespace {
// Length of text cut to at most max UTF-16 units, never between the two
// halves of a surrogate pair.
qsizetype clippedLength(const QString &text, qsizetype max)
{
    if (text.size() <= max)
        return text.size();
    // Cutting at max would keep a lone high surrogate, so the pair is dropped whole; e.g. with max
    // 32767 and a pair at indexes 32766 and 32767, 32766 units are kept.
    if (max > 0 && text.at(max - 1).isHighSurrogate() && text.at(max).isLowSurrogate())
        return max - 1;
    return max;
}
} // namespace

std::unique_ptr<TableWriter> TableWriter::create(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Xls:
        return std::make_unique<XlsWriter>();
    case ExportFormat::Xlsx:
        return std::make_unique<XlsxTableWriter>();
    case ExportFormat::Csv:
        return std::make_unique<CsvWriter>();
    }
    // Reached only for a value outside the three enum cases; the caller then gets nullptr.
    return nullptr;
}

QString TableWriter::clipCellText(const QString &text)
{
    const qsizetype n = clippedLength(text, MaxCellText);
    return n == text.size() ? text : text.left(n);
}

QString TableWriter::cleanSheetName(const QString &name)
{
    QString clean;
    clean.reserve(name.size());
    for (QChar c : name) {
        // Control characters and the seven forbidden characters are dropped rather than replaced.
        if (c.unicode() < 0x20 || QStringView(u"[]:*?/\\").contains(c))
            continue;
        clean.append(c);
    }
    // Leading apostrophes go before the 31-unit cut and trailing ones after it, because the cut
    // can expose a new trailing one; e.g. "'Q1'" becomes "Q1".
    while (clean.startsWith(u'\''))
        clean.remove(0, 1);
    clean.truncate(clippedLength(clean, 31));
    while (clean.endsWith(u'\''))
        clean.chop(1);
    return clean.isEmpty() ? QStringLiteral("Sheet1") : clean;
}

bool TableWriter::reportProgress(const ExportProgress &progress, int rowsDone, int rowCount)
{
    // Only every 4096th row and the last one are passed on; e.g. 10000 rows reports 4096, 8192 and
    // 10000. With no callback the export never cancels.
    if (!progress || (rowsDone % ProgressStep != 0 && rowsDone != rowCount))
        return true;
    return progress(rowsDone, rowCount);
}

ExportResult TableWriter::cancelledResult()
{
    ExportResult result;
    result.cancelled = true;
    result.error = QStringLiteral("The export was cancelled.");
    return result;
}

ExportResult TableWriter::failedResult(const QString &error)
{
    ExportResult result;
    result.error = error;
    return result;
}

QString TableWriter::sizeRefusal(const TableSource &table, int maxRows, int maxColumns, const QString &workbook,
                                 const QString &advice)
{
    const QLocale locale;
    // Rows are checked before columns, so a table too large both ways names only its rows; numbers
    // use the default locale's grouping.
    if (table.rowCount > maxRows)
        return QStringLiteral("The list has %1 rows, but %2 holds at most %3 rows below the header.%4")
            .arg(locale.toString(table.rowCount), workbook, locale.toString(maxRows), advice);
    if (table.columnCount() > maxColumns)
        return QStringLiteral("The list has %1 columns, but %2 holds at most %3 columns.%4")
            .arg(locale.toString(table.columnCount()), workbook, locale.toString(maxColumns), advice);
    return {};
}

} // namespace ravlo
