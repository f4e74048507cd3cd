#pragma once

#include <QString>

namespace ravlo {

// Makes sure path can be created as a private file: missing parent folders are
// created with mode 0700 and a missing file is created empty with mode 0600.
// Folders and a file that exist already are left as they are.
// Throws FileError when a folder or the file cannot be created.
void preparePrivateFile(const QString &path);

} // namespace ravlo
