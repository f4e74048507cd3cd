#include "foundation/dates.h"

#include <QLocale>

namespace ravlo {

namespace {
// Reads an unsigned number at pos, advancing it; -1 when there is none.
int readNumber(const QString &t, int &pos, int maxDigits)
{
    int value = 0, digits = 0;
    while (pos < t.size() && digits < maxDigits && t.at(pos).isDigit()) {
        value = value * 10 + t.at(pos).digitValue();
        ++pos;
        ++digits;
    }
    return digits ? value : -1;
}

QTime parseTime(const QString &t, int pos)
{
    while (pos < t.size() && (t.at(pos) == QLatin1Char(' ') || t.at(pos) == QLatin1Char('T')))
        ++pos;
    if (pos >= t.size())
        return QTime(0, 0);
    int h = readNumber(t, pos, 2);
    if (h < 0 || pos >= t.size() || t.at(pos) != QLatin1Char(':'))
        return {};
    ++pos;
    const int m = readNumber(t, pos, 2);
    int s = 0;
    if (pos < t.size() && t.at(pos) == QLatin1Char(':')) {
        ++pos;
        s = readNumber(t, pos, 2);
    }
    const QString rest = t.mid(pos).trimmed().toUpper();
    if (rest.startsWith(QLatin1String("PM")) && h < 12)
        h += 12;
    else if (rest.startsWith(QLatin1String("AM")) && h == 12)
        h = 0;
    return QTime(h, m < 0 ? 0 : m, s < 0 ? 0 : s);
}
} // namespace

QDateTime parseStoredDate(const QString &raw)
{
    const QString t = raw.trimmed();
    int pos = 0;
    const int first = readNumber(t, pos, 4);
    if (first < 0 || pos >= t.size())
        return {};
    QDate date;
    if (t.at(pos) == QLatin1Char('/')) {            // M/d/yyyy
        ++pos;
        const int day = readNumber(t, pos, 2);
        if (day < 0 || pos >= t.size() || t.at(pos) != QLatin1Char('/'))
            return {};
        ++pos;
        const int year = readNumber(t, pos, 4);
        date = QDate(year, first, day);
    } else if (t.at(pos) == QLatin1Char('-')) {     // yyyy-MM-dd
        ++pos;
        const int month = readNumber(t, pos, 2);
        if (month < 0 || pos >= t.size() || t.at(pos) != QLatin1Char('-'))
            return {};
        ++pos;
        const int day = readNumber(t, pos, 2);
        date = QDate(first, month, day);
    }
    if (!date.isValid())
        return {};
    const QTime time = parseTime(t, pos);
    return time.isValid() ? QDateTime(date, time) : QDateTime();
}

QString creationDate(const QDate &date) { return date.toString(QStringLiteral("M/d/yyyy")); }

QString modificationDate(const QDateTime &when)
{
    return QLocale::c().toString(when, QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

QString shortDate(const QDate &date) { return QLocale::system().toString(date, QLocale::ShortFormat); }

} // namespace ravlo
