/*
 * Creates a private file and its missing parent folders with POSIX calls, raising FileError with
 * the system's error text when a step fails. Folders are found by walking up to the first one that
 * exists, then made from the outermost down.
 */
#include "foundation/privatefiles.h"

#include "foundation/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ravlo {

namespace {

// Never returns: it throws FileError naming the kind of item, the path in native separators and
// strerror's text.
[[noreturn]] void fail(const char *what, const QString &path, int error)
{
    throw FileError(QStringLiteral("cannot create %1 %2: %3")
                        .arg(QLatin1String(what), QDir::toNativeSeparators(path),
                             QString::fromLocal8Bit(std::strerror(error))));
}

} // namespace

void preparePrivateFile(const QString &path)
{
    const QFileInfo file(path);
    // The missing folders, innermost first.
    QStringList missing;
    for (QString dir = file.absolutePath(); !QFileInfo::exists(dir); dir = QFileInfo(dir).absolutePath())
        missing.prepend(dir);
    for (const QString &dir : std::as_const(missing)) {
        const QByteArray name = QFile::encodeName(dir);
        if (::mkdir(name.constData(), 0700) != 0) {
            if (errno == EEXIST && QFileInfo(dir).isDir())
                continue;   // made by someone else meanwhile: not ours to change
            fail("folder", dir, errno);
        }
        // The umask may only take bits away; set exactly 0700.
        ::chmod(name.constData(), 0700);
    }

    const QByteArray name = QFile::encodeName(file.absoluteFilePath());
    // O_EXCL makes the call fail with EEXIST when the file is already there, so an existing file
    // is never truncated or given new modes; any other failure throws.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST)
            return;
        fail("file", file.absoluteFilePath(), errno);
    }
    ::fchmod(fd, 0600);
    ::close(fd);
}

} // namespace ravlo
