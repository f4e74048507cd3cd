/*
 * Escapes text for a terminal one UTF-16 unit at a time: a backslash, \n, \t and \r get short
 * escapes, and other control characters get a two-digit hex escape.
 */
#include "foundation/terminaltext.h"

namespace ravlo {

QString escapeControls(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'\\': out += QLatin1String("\\\\"); continue;
        case u'\n': out += QLatin1String("\\n"); continue;
        case u'\t': out += QLatin1String("\\t"); continue;
        case u'\r': out += QLatin1String("\\r"); continue;
        default: break;
        }
        // For example, ESC (0x1b) becomes \x1b and 0x85 becomes \x85.
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f))
            out += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

} // namespace ravlo
