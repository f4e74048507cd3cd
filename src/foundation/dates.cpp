/*
 * Parses the date texts stored in the database into one millisecond count from the start of Julian
 * day 0, which sorts in time order. Each text is tried first as the program's own M/d/yyyy form
 * and then as ISO 8601. Both parsers move one index through the text with small helpers that
 * advance it only when they succeed. A part that is out of range, or text left over at the end,
 * rejects the whole string. Creation and modification dates are formatted in the form the US
 * parser reads back; list dates use the system's short form.
 */
#include "foundation/dates.h"

#include <QLocale>

namespace ravlo {

namespace {
inline bool isDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// Reads minDigits..maxDigits decimal digits at i.
bool readInt(QStringView s, qsizetype &i, int minDigits, int maxDigits, int &value)
{
    value = 0;
    int count = 0;
    while (i < s.size() && count < maxDigits && isDigit(s[i])) {
        // Reading stops at maxDigits even when more digits follow and leaves them for the next
        // step to reject: "123" with a maximum of 2 gives 12, with i on the 3.
        value = value * 10 + (s[i].unicode() - u'0');
        ++i;
        ++count;
    }
    return count >= minDigits;
}

bool expect(QStringView s, qsizetype &i, char16_t c)
{
    if (i < s.size() && s[i] == c) {
        ++i;
        return true;
    }
    return false;
}


// "M/d/yyyy", optionally followed by " h:mm[:ss][ AM|PM]" (the creation dates and
// the general date and time the program writes).
bool parseUsDate(QStringView s, qint64 &when)
{
    qsizetype i = 0;
    int month, day, year;
    if (!readInt(s, i, 1, 2, month) || !expect(s, i, u'/') || !readInt(s, i, 1, 2, day)
        || !expect(s, i, u'/') || !readInt(s, i, 4, 4, year))
        return false;
    // QDate rejects impossible dates such as 2/30/2024 or month 13, so a text with the right shape
    // can still fail here.
    const QDate date(year, month, day);
    if (!date.isValid())
        return false;
    qint64 ms = 0;
    if (i < s.size()) {
        int hour, minute, second = 0;
        if (!expect(s, i, u' ') || !readInt(s, i, 1, 2, hour) || !expect(s, i, u':')
            || !readInt(s, i, 2, 2, minute) || minute > 59)
            return false;
        if (expect(s, i, u':') && (!readInt(s, i, 2, 2, second) || second > 59))
            return false;
        // Any number of spaces may come before AM/PM. The caller has already trimmed trailing
        // spaces, so an empty rest means the time has no marker.
        while (expect(s, i, u' ')) { }
        const QStringView rest = s.mid(i);
        if (rest.isEmpty()) {
            if (hour > 23)
                return false;
        } else {
            // The rest must be exactly AM or PM, in any letter case, with nothing after it.
            const bool am = rest.compare(u"AM", Qt::CaseInsensitive) == 0;
            const bool pm = rest.compare(u"PM", Qt::CaseInsensitive) == 0;
            if ((!am && !pm) || hour < 1 || hour > 12)
                return false;
            // This turns the 12-hour clock into the 24-hour clock: 12 AM becomes 0, 12 PM stays
            // 12, and 3 PM becomes 15.
            hour = hour % 12 + (pm ? 12 : 0);
        }
        ms = ((hour * 60 + minute) * 60 + second) * qint64(1000);
    }
    when = dateStamp(date, ms);
    return true;
}

// ISO 8601: "yyyy-MM-dd", optionally "T" or " " then "HH:mm[:ss[.zzz]]" and a
// zone ("Z", "+02:00"); a zone moves the time to UTC.
bool parseIsoDate(QStringView s, qint64 &when)
{
    qsizetype i = 0;
    int year, month, day;
    if (!readInt(s, i, 4, 4, year) || !expect(s, i, u'-') || !readInt(s, i, 2, 2, month)
        || !expect(s, i, u'-') || !readInt(s, i, 2, 2, day))
        return false;
    const QDate date(year, month, day);
    if (!date.isValid())
        return false;
    qint64 ms = 0;
    if (i < s.size()) {
        if (!expect(s, i, u'T') && !expect(s, i, u' '))
            return false;
        int hour, minute, second = 0;
        if (!readInt(s, i, 2, 2, hour) || hour > 23 || !expect(s, i, u':')
            || !readInt(s, i, 2, 2, minute) || minute > 59)
            return false;
        int fraction = 0;
        if (expect(s, i, u':')) {
            if (!readInt(s, i, 2, 2, second) || second > 59)
                return false;
            if (expect(s, i, u'.') || expect(s, i, u',')) {
                // Only the first three fraction digits count, as milliseconds; later digits are
                // skipped, not rounded. So ".1234" gives 123, and ".5" is padded to 500.
                int digits = 0;
                while (i < s.size() && isDigit(s[i])) {
                    if (digits < 3) {
                        fraction = fraction * 10 + (s[i].unicode() - u'0');
                        ++digits;
                    }
                    ++i;
                }
                if (digits == 0)
                    return false;
                for (; digits < 3; ++digits)
                    fraction *= 10;
            }
        }
        ms = ((hour * 60 + minute) * 60 + second) * qint64(1000) + fraction;
        // Z is already UTC, so the time stays as it is.
        if (expect(s, i, u'Z')) {
        } else if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
            const int direction = s[i] == u'+' ? 1 : -1;
            ++i;
            int zoneHour, zoneMinute = 0;
            if (!readInt(s, i, 2, 2, zoneHour) || zoneHour > 14)
                return false;
            // The colon is optional, and the minutes are read only if text remains, so "+0200",
            // "+02:00" and "+02" are all accepted.
            expect(s, i, u':');
            if (i < s.size() && (!readInt(s, i, 2, 2, zoneMinute) || zoneMinute > 59))
                return false;
            // Subtracting the offset gives UTC: 10:00+02:00 becomes 08:00. The result may fall
            // below zero or past one day, and dateStamp then carries it into the neighbouring day.
            ms -= direction * (zoneHour * 60 + zoneMinute) * qint64(60000);
        }
        if (i != s.size())
            return false;
    }
    when = dateStamp(date, ms);
    return true;
}

} // namespace

qint64 dateStamp(const QDate &date, qint64 msecsOfDay)
{
    return date.toJulianDay() * qint64(86400000) + msecsOfDay;
}

bool parseStoredDateStamp(QStringView text, qint64 &when)
{
    const QStringView s = text.trimmed();
    // A leading digit is required, so empty or wordy text fails at once. Only one parser can
    // succeed: the US form needs a '/' after one or two digits, while ISO needs four digits and
    // then '-'.
    return !s.isEmpty() && isDigit(s.front()) && (parseUsDate(s, when) || parseIsoDate(s, when));
}

QDateTime parseStoredDate(const QString &text)
{
    qint64 when = 0;
    if (!parseStoredDateStamp(text, when))
        return {};
    const qint64 julian = stampJulianDay(when);
    // Taking off the start of the day leaves a value from 0 to 86399999, which fits the int that
    // QTime takes.
    return QDateTime(QDate::fromJulianDay(julian), QTime::fromMSecsSinceStartOfDay(int(when - julian * 86400000)));
}

qint64 stampJulianDay(qint64 msecs)
{
    const qint64 day = 86400000;
    // This is floor division, because C++ division rounds toward zero. A stamp of -1 ms gives (-1
    // - 86400000 + 1) / 86400000 = -1, which is day -1, not day 0.
    return msecs >= 0 ? msecs / day : (msecs - day + 1) / day;
}

QString creationDate(const QDate &date) { return date.toString(QStringLiteral("M/d/yyyy")); }

QString modificationDate(const QDateTime &when)
{
    // The C locale keeps the digits and the AM/PM marker in English whatever the system language
    // is, so parseUsDate can read the text back.
    return QLocale::c().toString(when, QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

// This is for display only; the system's short form may not be one that parseStoredDate accepts.
QString shortDate(const QDate &date) { return QLocale::system().toString(date, QLocale::ShortFormat); }

} // namespace ravlo
