/*
 * Writes a table to an .xlsx workbook through libxlsxwriter in constant-memory mode: a bold header
 * row at sheet row 0, then each data row beneath it, with progress reported after every row. Each
 * cell text goes through clipCellText, then protectEscapes, then the Utf8 helper, whose single
 * buffer holds only the latest conversion. Any failure or cancel after the workbook exists frees
 * it before returning. A failed close also removes the partly written file.
 */
#include "foundation/xlsxwriter.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>

#include <xlsxwriter.h>

namespace ravlo {

namespace {

// NUL-terminated UTF-8 of text in a buffer that is reused from cell to cell.
class Utf8 {
public:
    const char *operator()(QStringView text)
    {
        // requiredSpace gives the worst-case UTF-8 byte count for the text, and the extra byte
        // holds the terminator. Resizing on every call keeps the buffer large enough for each
        // cell, and the returned pointer stays valid only until the next call.
        m_buffer.resize(m_encoder.requiredSpace(text.size()) + 1);
        char *end = m_encoder.appendToBuffer(m_buffer.data(), text);
        *end = '\0';
        return m_buffer.constData();
    }

private:
    QByteArray m_buffer;
    // Stateless: each call encodes its text on its own, so nothing from the previous cell carries
    // into the next one.
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
};

// Excel reads "_xHHHH_" in a cell text as an escaped character.
// libxlsxwriter writes control characters that way but leaves such a
// sequence typed by the user alone, so its underscore is escaped here.
QString protectEscapes(const QString &text)
{
    // Text without "_x" cannot match the pattern, so it is returned without copying or running the
    // regular expression.
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression escape(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
    QString protectedText = text;
    // Example: "a_x0041_b" becomes "a_x005F_x0041_b". Excel reads _x005F_ as an underscore, so the
    // cell shows the characters as typed.
    return protectedText.replace(escape, QStringLiteral("_x005F_\\1"));
}

} // namespace

QString XlsxTableWriter::checkLimits(const TableSource &table) const
{
    return sizeRefusal(table, MaxDataRows, MaxColumns, QStringLiteral("an Excel workbook (.xlsx)"));
}

ExportResult XlsxTableWriter::write(const QString &path, const QString &sheetName,
                                    const TableSource &table, const ExportProgress &progress) const
{
    // The limits are checked again here, so an oversized table is refused even when the caller
    // skipped checkLimits.
    if (const QString refused = checkLimits(table); !refused.isEmpty())
        return failedResult(refused);

    const QString where = QDir::toNativeSeparators(path);
    const QByteArray fileName = QFile::encodeName(path);
    lxw_workbook_options options = {};
    // In this mode cells must be written in row order, which is why the header goes first and data
    // rows follow from top to bottom.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(fileName.constData(), &options);
    if (!book)
        return failedResult(QStringLiteral("Could not start the workbook %1.").arg(where));

    Utf8 utf8;
    lxw_worksheet *sheet = workbook_add_worksheet(book, utf8(cleanSheetName(sheetName)));
    lxw_format *bold = workbook_add_format(book);
    if (!sheet || !bold) {
        lxw_workbook_free(book);
        return failedResult(QStringLiteral("Could not start the workbook %1.").arg(where));
    }
    format_set_bold(bold);

    const auto cellFailed = [&](lxw_error error) {
        lxw_workbook_free(book);
        return failedResult(QStringLiteral("Could not write %1: %2").arg(where, QString::fromUtf8(lxw_strerror(error))));
    };

    const int columns = table.columnCount();
    for (int c = 0; c < columns; ++c) {
        if (lxw_error e = worksheet_write_string(sheet, 0, lxw_col_t(c),
                                                 utf8(protectEscapes(clipCellText(table.header.at(c)))), bold))
            return cellFailed(e);
    }
    for (int r = 0; r < table.rowCount; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Data row r lands on sheet row r + 1, below the header.
            if (lxw_error e = worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c),
                                                     utf8(protectEscapes(clipCellText(table.cell(r, c)))), nullptr))
                return cellFailed(e);
        }
        // A false return means the user cancelled, and the unfinished workbook is discarded.
        if (!reportProgress(progress, r + 1, table.rowCount)) {
            lxw_workbook_free(book);
            return cancelledResult();
        }
    }

    // The file is assembled here. On an error the partial file is deleted, so no broken workbook
    // is left at the path.
    if (lxw_error e = workbook_close(book)) {
        QFile::remove(path);
        return failedResult(QStringLiteral("Could not write %1: %2").arg(where, QString::fromUtf8(lxw_strerror(e))));
    }
    ExportResult done;
    done.ok = true;
    return done;
}

} // namespace ravlo
