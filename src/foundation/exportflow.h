#pragma once

#include "foundation/tablewriter.h"

#include <QString>
#include <functional>

namespace ravlo {

class ReportView;

// Writes the list's header and rows, in display order, to a workbook. The
// format follows the file's extension (.xls, .xlsx, .csv; .xls when there is
// none). The file is written under a temporary name and renamed, so a failure or
// a cancel never leaves a half-written file under the user's name. Returns true
// when written; false after telling the user why not (bad call, limits, cancel).
// Appending throws InputError; a write failure throws FileError, for the caller's
// handler.
bool ExportListview(ReportView *list, const QString &fileName, const QString &sheetName, bool append);

// The Export command of a list screen: checks, the save dialog, ExportListview,
// the success message and reload(). Messages carry `title`. Failures throw
// (FileError, or whatever reload() throws), for the screen's command handler to report.
void runExportCommand(ReportView *list, const QString &title, const std::function<void()> &reload);

// The filters the save dialog offers, .xls first.
QStringList exportFilters();

} // namespace ravlo
