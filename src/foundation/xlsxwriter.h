#pragma once

#include "foundation/tablewriter.h"

namespace ravlo {

// Excel workbook (.xlsx) through libxlsxwriter, streamed row by row (its
// constant-memory mode). Named so it does not clash with that library's C names.
class XlsxTableWriter final : public TableWriter {
public:
    static constexpr int MaxDataRows = 1048575;   // 1,048,576 sheet rows with the header
    static constexpr int MaxColumns = 16384;

    ExportFormat format() const override { return ExportFormat::Xlsx; }
    QString extension() const override { return QStringLiteral("xlsx"); }
    QString filterText() const override { return QStringLiteral("Excel Workbook (.xlsx)"); }
    QString checkLimits(const TableSource &table) const override;
    ExportResult write(const QString &path, const QString &sheetName,
                       const TableSource &table, const ExportProgress &progress) const override;
};

} // namespace ravlo
