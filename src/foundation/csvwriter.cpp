/*
 * Writes a table as UTF-8 CSV with a byte-order mark and CRLF line ends, as a header row followed
 * by one line per row. A cell is quoted only when it holds a comma, quote or line break, with its
 * quotes doubled, and a cell that starts like a formula gets a leading apostrophe. Output collects
 * the encoded bytes and writes them once a finished row leaves at least FlushSize in it. A failed
 * write or a cancel from the progress callback closes and deletes the partial file.
 */
#include "foundation/csvwriter.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

namespace ravlo {

namespace {

// One mebibyte.
constexpr qsizetype FlushSize = 1 << 20;

// "-5", "+1,250.00", "-.5": a sign followed by digits and separators only.
bool isSignedNumber(QStringView s)
{
    bool digit = false;
    for (qsizetype i = 1; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (c != u'.' && c != u',')
            return false;
    }
    return digit;
}

// '=' and '@' are always guarded, while a sign is guarded only when the text is not a signed
// number: "-5" stays as it is, but "-A1" gets the apostrophe.
bool needsFormulaGuard(QStringView s)
{
    if (s.isEmpty())
        return false;
    switch (s.front().unicode()) {
    case u'=':
    case u'@':
        return true;
    case u'+':
    case u'-':
        return !isSignedNumber(s);
    default:
        return false;
    }
}

bool needsQuotes(QStringView s)
{
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u == u',' || u == u'"' || u == u'\r' || u == u'\n')
            return true;
    }
    return false;
}

// Collects encoded text and hands it to the file in large pieces.
class Output {
public:
    explicit Output(QFile &file) : m_file(file)
    {
        // The extra 4096 bytes let a row run past FlushSize before the buffer has to grow.
        m_buffer.resize(FlushSize + 4096);
        m_end = m_buffer.data();
    }

    void text(QStringView s)
    {
        // requiredSpace is an upper bound for this many UTF-16 units, so the encoder never writes
        // past the buffer.
        reserve(m_encoder.requiredSpace(s.size()));
        m_end = m_encoder.appendToBuffer(m_end, s);
    }
    void byte(char c)
    {
        reserve(1);
        *m_end++ = c;
    }
    // Writes what is collected once it is large; false on a write error.
    bool flushIfFull() { return used() < FlushSize || flush(); }
    bool flush()
    {
        const qsizetype n = used();
        // The pointer is rewound before the write, so the buffer starts over even when the write
        // fails.
        m_end = m_buffer.data();
        return m_file.write(m_buffer.constData(), n) == n;
    }

private:
    qsizetype used() const { return m_end - m_buffer.constData(); }
    void reserve(qsizetype n)
    {
        if (used() + n <= m_buffer.size())
            return;
        const qsizetype u = used();
        // Growth keeps the bytes already collected, and m_end is rebuilt because resize may move
        // the data.
        m_buffer.resize(u + n + FlushSize);
        m_end = m_buffer.data() + u;
    }

    QFile &m_file;
    QByteArray m_buffer;
    char *m_end = nullptr;
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
};

void putField(Output &out, const QString &cell, bool onlyColumn)
{
    const bool guard = needsFormulaGuard(cell);
    if (!needsQuotes(cell)) {
        if (guard)
            out.byte('\'');
        out.text(cell);
        if (onlyColumn && cell.isEmpty())
            out.text(u"\"\"");   // a blank line would read as no row at all
        return;
    }
    out.byte('"');
    // Inside the quotes, the apostrophe follows the opening quote.
    if (guard)
        out.byte('\'');
    if (cell.contains(u'"')) {
        QString doubled = cell;
        out.text(doubled.replace(u'"', QStringLiteral("\"\"")));
    } else {
        out.text(cell);
    }
    out.byte('"');
}

} // namespace

ExportResult CsvWriter::write(const QString &path, const QString &sheetName,
                              const TableSource &table, const ExportProgress &progress) const
{
    // CSV has no sheets.
    Q_UNUSED(sheetName);
    const QString where = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return failedResult(QStringLiteral("Could not create %1: %2.").arg(where, file.errorString()));

    // Used on every failure after the file opens, so no partial file is left behind.
    const auto giveUp = [&](ExportResult result) {
        file.close();
        file.remove();
        return result;
    };
    const auto writeFailed = [&] {
        return giveUp(failedResult(QStringLiteral("Could not write %1: %2.").arg(where, file.errorString())));
    };

    Output out(file);
    // A byte-order mark first.
    out.text(u"\uFEFF");
    const int columns = table.columnCount();
    const bool onlyColumn = columns == 1;
    for (int c = 0; c < columns; ++c) {
        if (c > 0)
            out.byte(',');
        putField(out, table.header.at(c), onlyColumn);
    }
    out.text(u"\r\n");

    for (int r = 0; r < table.rowCount; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                out.byte(',');
            putField(out, table.cell(r, c), onlyColumn);
        }
        out.text(u"\r\n");
        // Flushing is checked after each whole row, so every write ends on a row boundary except
        // the last one.
        if (!out.flushIfFull())
            return writeFailed();
        if (!reportProgress(progress, r + 1, table.rowCount))
            return giveUp(cancelledResult());
    }
    // Both the collected bytes and QFile's own buffer must reach the disk, and close can still
    // report an error.
    if (!out.flush() || !file.flush())
        return writeFailed();
    file.close();
    if (file.error() != QFileDevice::NoError)
        return writeFailed();
    ExportResult done;
    done.ok = true;
    return done;
}

} // namespace ravlo
