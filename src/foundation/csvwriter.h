#pragma once

#include "foundation/tablewriter.h"

namespace ravlo {

// Comma-separated text (RFC 4180, CRLF), UTF-8 with a byte order mark so
// Excel recognises the encoding. Cells that a spreadsheet would run as a
// formula get a leading apostrophe; plain numbers such as -5 are left alone.
class CsvWriter final : public TableWriter {
public:
    ExportFormat format() const override { return ExportFormat::Csv; }
    QString extension() const override { return QStringLiteral("csv"); }
    QString filterText() const override { return QStringLiteral("CSV (.csv)"); }
    QString checkLimits(const TableSource &) const override { return {}; }
    ExportResult write(const QString &path, const QString &sheetName,
                       const TableSource &table, const ExportProgress &progress) const override;
};

} // namespace ravlo
