/*
 * Exports a ReportView's table to a spreadsheet file and drives the Export command around it. The
 * writer format comes from the file name's suffix, or from the chosen save-dialog filter when the
 * name has none. Both lookups scan kFormats and ask a freshly created TableWriter for its
 * extension or filter text. runExportCommand passes the chosen name through SignedIn::gExportFile
 * and the CDExporter dialog, then calls ExportListview, which writes to a hidden temporary file
 * beside the target and renames it into place only after a complete write.
 */
#include "foundation/exportflow.h"

#include "foundation/errors.h"
#include "foundation/prompter.h"
#include "foundation/reportview.h"
#include "foundation/sharedresources.h"
#include "foundation/signedin.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sys/stat.h>

namespace ravlo {

namespace {
const QString kExportTitle = QStringLiteral("ExportListview");

// Order matters: both lookups return the first match, and exportFilters offers the save dialog's
// choices in this order.
constexpr ExportFormat kFormats[] = {ExportFormat::Xls, ExportFormat::Xlsx, ExportFormat::Csv};

std::optional<ExportFormat> formatForSuffix(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    for (ExportFormat f : kFormats)
        if (TableWriter::create(f)->extension() == suffix)
            return f;
    return std::nullopt;
}

ExportFormat exportFormatForFilter(const QString &filter)
{
    for (ExportFormat f : kFormats)
        if (TableWriter::create(f)->filterText() == filter)
            return f;
    return ExportFormat::Xls;
}

QString withExportExtension(const QString &fileName, ExportFormat format)
{
    // A name that already ends in a known extension keeps it even when it differs from format:
    // "a.csv" with Xls stays "a.csv", while "a" gains the Xls writer's extension.
    if (formatForSuffix(fileName))
        return fileName;
    return fileName + QLatin1Char('.') + TableWriter::create(format)->extension();
}

} // namespace

QStringList exportFilters()
{
    QStringList filters;
    for (ExportFormat f : kFormats)
        filters << TableWriter::create(f)->filterText();
    return filters;
}

bool ExportListview(ReportView *list, const QString &fileName, const QString &sheetName, bool append)
{
    if (!list || !list->isReportMode()) {
        say(kExportTitle, QStringLiteral("Listview must be in Report mode."), Icon::Critical);
        return false;
    }
    if (fileName.trimmed().isEmpty()) {
        say(kExportTitle, QStringLiteral("No filename given."), Icon::Critical);
        return false;
    }
    // Checked after the argument checks, so a missing list or name is reported by message rather
    // than by exception.
    if (append)
        throw InputError(QStringLiteral("Adding rows to an existing worksheet is not supported."));

    const QString target = withExportExtension(fileName, ExportFormat::Xls);
    // target now carries a known suffix, so value_or only keeps the call total.
    const auto writer = TableWriter::create(formatForSuffix(target).value_or(ExportFormat::Xls));
    const TableSource table = list->tableSource();
    if (const QString refusal = writer->checkLimits(table); !refusal.isEmpty()) {
        say(kExportTitle, refusal, Icon::Exclamation);
        return false;
    }

    // A unique name beside the target, so the final rename stays on one file system.
    const QFileInfo info(target);
    QString temp;
    {
        // QTemporaryFile replaces the trailing XXXXXX with a unique string, and the leading dot
        // hides the file on Unix while it is being written.
        QTemporaryFile reserve(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
        // The file must outlive this scope: it is closed when reserve is destroyed, and the writer
        // then opens it by name.
        reserve.setAutoRemove(false);
        if (!reserve.open())
            throw FileError(QStringLiteral("Cannot write in %1: %2").arg(QDir::toNativeSeparators(info.absolutePath()),
                                                                          reserve.errorString()));
        temp = reserve.fileName();
    }

    // Shown only when the export takes longer than half a second.
    QProgressDialog progress(QStringLiteral("Exporting %1 rows...").arg(table.rowCount), QStringLiteral("Cancel"),
                             0, qMax(1, table.rowCount), QApplication::activeWindow());
    progress.setWindowTitle(QStringLiteral("Export"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    // With these off, reaching the maximum neither closes nor resets the dialog before write
    // returns; it is closed explicitly below.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // The callback returns false once Cancel was pressed, which is how the writer learns to stop;
    // processEvents lets the dialog paint and receive that click during the synchronous write.
    const ExportResult result = writer->write(temp, sheetName, table, [&](int done, int total) {
        // qMax keeps the range non-empty, since a 0-to-0 range turns QProgressDialog into a busy
        // indicator.
        progress.setMaximum(qMax(1, total));
        progress.setValue(done);
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
    progress.close();

    if (!result.ok) {
        QFile::remove(temp);
        // The partial file is already removed and nothing is reported for a cancel.
        if (result.cancelled)
            return false;
        throw FileError(result.error);
    }
    // rename(2) replaces an existing file in one step.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        // errno is read before QFile::remove, which may itself change it.
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temp);
        throw FileError(QStringLiteral("Cannot save %1: %2").arg(QDir::toNativeSeparators(target), why));
    }
    // The temporary file was private; the workbook gets what the user's umask allows.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(target).constData(), 0666 & ~mask);
    return true;
}

void runExportCommand(ReportView *list, const QString &title, const std::function<void()> &reload)
{
    // list must be non-null: rowCount is called before any check.
    if (list->rowCount() == 0) {
        say(title, QStringLiteral("There's no records to export!Please check it."), Icon::Exclamation);
        return;
    }
    SignedIn::gExportFile.clear();
    SaveDialog &dialog = CDExporter();
    dialog.filters = exportFilters();
    // A filter already set on the dialog is kept; otherwise the first one is preselected.
    if (dialog.selectedFilter.isEmpty())
        dialog.selectedFilter = dialog.filters.constFirst();
    SignedIn::gExportFile = dialog.showSave();
    if (SignedIn::gExportFile.trimmed().isEmpty())
        return;

    const ExportFormat format = exportFormatForFilter(dialog.selectedFilter);
    // The suffix typed by the user wins over the chosen filter, which only supplies an extension
    // when the name has none.
    SignedIn::gExportFile = withExportExtension(SignedIn::gExportFile, format);
    dialog.fileName = SignedIn::gExportFile;
    // On false no success message is shown, reload is skipped, and gExportFile keeps the name.
    if (!ExportListview(list, SignedIn::gExportFile, QStringLiteral("Sheet1"), false))
        return;
    say(title, QStringLiteral("Records successfully exported!"), Icon::Information);
    SignedIn::gExportFile.clear();
    reload();
}

} // namespace ravlo
