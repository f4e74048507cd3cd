#pragma once

#include <QString>
#include <QStringView>

namespace ravlo {

// Text for a terminal: C0 controls, DEL and C1 controls become visible escapes
// (\n, \t, \r, \x1b ...), so a name or a file line cannot recolour or rewrite the
// screen. A backslash is doubled, so an escape in the output always means a
// control character in the text.
QString escapeControls(QStringView text);

} // namespace ravlo
