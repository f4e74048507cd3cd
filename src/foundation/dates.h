#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

namespace ravlo {

// Dates in the database are text in one of the forms the program writes
// ("M/d/yyyy" for creation dates, "M/d/yyyy h:mm:ss AP" for modification dates)
// or ISO 8601 from other clients. Returns an invalid QDateTime for anything else.
QDateTime parseStoredDate(const QString &text);
// The same as milliseconds since the start of Julian day 0 (a sort key); false
// for anything else. A time zone given in ISO form moves the time to UTC.
bool parseStoredDateStamp(QStringView text, qint64 &msecs);
qint64 dateStamp(const QDate &date, qint64 msecsOfDay);
// The Julian day a stamp falls on.
qint64 stampJulianDay(qint64 msecs);
// Today as a creation date: "M/d/yyyy".
QString creationDate(const QDate &date = QDate::currentDate());
// Now as a modification date, the general date and time form: "M/d/yyyy h:mm:ss AP".
QString modificationDate(const QDateTime &when = QDateTime::currentDateTime());
// A date in the system's short date form, as lists show it.
QString shortDate(const QDate &date);

} // namespace ravlo
