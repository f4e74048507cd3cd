#pragma once

#include "foundation/tablewriter.h"

namespace ravlo {

// Excel 97-2003 workbook (BIFF8): one worksheet of text cells, the header row
// in bold. The records are ours; libgsf writes the compound-file container.
class XlsWriter final : public TableWriter {
public:
    static constexpr int MaxDataRows = 65535;   // 65,536 sheet rows with the header
    static constexpr int MaxColumns = 256;

    ExportFormat format() const override { return ExportFormat::Xls; }
    QString extension() const override { return QStringLiteral("xls"); }
    QString filterText() const override { return QStringLiteral("Excel Workbook (.xls)"); }
    QString checkLimits(const TableSource &table) const override;
    ExportResult write(const QString &path, const QString &sheetName,
                       const TableSource &table, const ExportProgress &progress) const override;

private:
    ExportResult writeWorkbook(const QString &path, const QString &sheetName,
                               const TableSource &table, const ExportProgress &progress) const;
};

} // namespace ravlo
