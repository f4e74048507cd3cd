#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace ravlo {

// What a writer exports: a header row and a grid of texts, read through a
// callback so a large list is never copied.
struct TableSource {
    QStringList header;
    int rowCount = 0;
    std::function<QString(int row, int column)> cell;

    int columnCount() const { return int(header.size()); }
};

// Called now and then while writing; returning false cancels the export.
using ExportProgress = std::function<bool(int rowsDone, int rowsTotal)>;

enum class ExportFormat { Xls, Xlsx, Csv };

struct ExportResult {
    bool ok = false;
    bool cancelled = false;
    QString error;   // for the user: what failed and why
};

class TableWriter {
public:
    virtual ~TableWriter() = default;
    virtual ExportFormat format() const = 0;
    virtual QString extension() const = 0;      // "xls", without the dot
    virtual QString filterText() const = 0;     // "Excel Workbook (.xls)"
    // Refuses tables the format cannot hold, before anything is written.
    // Returns an empty string when the table fits.
    virtual QString checkLimits(const TableSource &table) const = 0;
    // Writes the whole file at path (already a temporary name; the caller renames).
    // A cancelled or failed export leaves no file at path.
    virtual ExportResult write(const QString &path, const QString &sheetName,
                               const TableSource &table, const ExportProgress &progress) const = 0;

    static std::unique_ptr<TableWriter> create(ExportFormat format);

    // Rows between two progress calls; the last data row is always reported.
    static constexpr int ProgressStep = 4096;
    // Longest cell text a spreadsheet holds, in UTF-16 units.
    static constexpr int MaxCellText = 32767;

    // Cuts text to MaxCellText units without splitting a surrogate pair.
    static QString clipCellText(const QString &text);
    // A sheet name both Excel formats accept: 1-31 characters, none of []:*?/\,
    // not starting or ending with an apostrophe; "Sheet1" when nothing is left.
    static QString cleanSheetName(const QString &name);

protected:
    // Called after each data row; passes every ProgressStep-th row and the
    // last one on to progress. False means the user cancelled.
    static bool reportProgress(const ExportProgress &progress, int rowsDone, int rowCount);
    static ExportResult cancelledResult();
    // The refusal of a table with more than maxRows data rows or maxColumns
    // columns, naming the workbook kind and ending with the advice; else empty.
    static QString sizeRefusal(const TableSource &table, int maxRows, int maxColumns, const QString &workbook,
                               const QString &advice = {});
    static ExportResult failedResult(const QString &error);
};

} // namespace ravlo
