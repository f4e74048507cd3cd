/*
 * Loads deployment settings from an INI file into a Settings value. readFile gets the bytes, empty
 * for a missing default file. IniFile then parses and checks every line against knownKeys as it is
 * built, throwing FileError with file and line on the first bad one. load pulls each typed value
 * out through the read helpers, letting environment variables replace passwords. current caches
 * the first load in g_current until setCurrent replaces it, and a group- or other-readable file
 * holding a password only draws a warning on stderr.
 */
#include "foundation/settings.h"

#include "foundation/errors.h"
#include "foundation/terminaltext.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QStringDecoder>
#include <cstdio>
#include <optional>

namespace ravlo {

namespace {

// Empty until current() first loads or setCurrent() assigns; once engaged, a later assignment
// writes into the same object, so a reference from current() sees the new values.
std::optional<Settings> g_current;

// The only sections and the keys each allows; IniFile rejects anything else, so every key load()
// reads must also be listed here. Both mail sections share one key list.
const QHash<QString, QStringList> &knownKeys()
{
    static const QStringList mail{QStringLiteral("host"), QStringLiteral("port"), QStringLiteral("user"),
                                  QStringLiteral("password"), QStringLiteral("from"), QStringLiteral("to"),
                                  QStringLiteral("ca_file")};
    static const QHash<QString, QStringList> keys{
        {QStringLiteral("database"),
         {QStringLiteral("driver"), QStringLiteral("path"), QStringLiteral("host"), QStringLiteral("port"),
          QStringLiteral("hosts"), QStringLiteral("name"), QStringLiteral("user"), QStringLiteral("password"), QStringLiteral("ssl_ca"),
          QStringLiteral("ssl_cert"), QStringLiteral("ssl_key"), QStringLiteral("connect_timeout"),
          QStringLiteral("read_timeout"), QStringLiteral("write_timeout"), QStringLiteral("busy_timeout")}},
        {QStringLiteral("mail.reset"), mail},
        {QStringLiteral("mail.support"), mail},
        {QStringLiteral("security"), {QStringLiteral("lock_after_minutes")}},
        {QStringLiteral("sales"), {QStringLiteral("decrement_stock")}},
    };
    return keys;
}

struct Entry {
    QString value;
    int line = 0;
};

// The file's values by section and key. Every line is a [section], a key=value
// pair, a whole-line comment (; or #) or blank; values are taken literally, only
// the blanks around them are dropped.
class IniFile {
public:
    // Parses the whole file at once and throws on the first bad line, so a constructed IniFile
    // holds only known section/key pairs, each given once.
    IniFile(QString fileName, const QByteArray &bytes) : m_file(std::move(fileName))
    {
        QString section;
        const QList<QByteArray> lines = bytes.split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const int number = int(i) + 1;
            QByteArray raw = lines.at(i);
            // A UTF-8 byte order mark is dropped, and only on the first line.
            if (i == 0 && raw.startsWith("\xEF\xBB\xBF"))
                raw.remove(0, 3);
            // A fresh stateless decoder per line, so invalid bytes are reported against the line
            // that holds them and never carry over.
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString text = utf8(raw);
            if (utf8.hasError())
                fail(number, QStringLiteral("the line is not UTF-8 text"));
            // trimmed also drops the \r of CRLF line endings, so such files parse the same.
            const QString line = text.trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
                continue;
            // A header needs both brackets on the trimmed line; "[database" falls through and
            // fails below as a line without '='.
            if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
                // Blanks inside the brackets are dropped too, so "[ database ]" names database;
                // the lookup is case-sensitive.
                section = line.mid(1, line.size() - 2).trimmed();
                if (!knownKeys().contains(section))
                    fail(number, QStringLiteral("[%1] is not a known section (known: [database], [mail.reset], "
                                                "[mail.support], [security], [sales])").arg(section));
                continue;
            }
            // The line itself is never quoted: it may hold a password.
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            // No '=' means the line is neither a header, a comment nor a pair.
            if (eq < 0)
                fail(number, QStringLiteral("expected [section], key=value, a comment (; or #) or a blank line"));
            // The split is at the first '=', so a value may itself contain '=': "password=a=b"
            // gives key password and value "a=b".
            const QString key = line.left(eq).trimmed();
            if (key.isEmpty())
                fail(number, QStringLiteral("a key is missing before \"=\""));
            // Keys before the first header are refused rather than placed in a default section.
            if (section.isEmpty())
                fail(number, QStringLiteral("\"%1\" comes before any [section]").arg(key));
            if (!knownKeys().value(section).contains(key))
                fail(number, QStringLiteral("\"%1\" is not a known key of [%2]").arg(key, section));
            Entry &e = m_values[section + QLatin1Char('/') + key];
            if (e.line != 0)
                fail(number, QStringLiteral("\"%1\" of [%2] is given twice (first on line %3)").arg(key, section).arg(e.line));
            // The value may be empty ("user="), and read() then still copies that empty text over
            // the default.
            e = {line.mid(eq + 1).trimmed(), number};
        }
    }

    // Returns a copy of the entry, or nullopt when the key was absent from the file.
    std::optional<Entry> entry(const QString &section, const char *key) const
    {
        const auto it = m_values.constFind(section + QLatin1Char('/') + QLatin1String(key));
        return it == m_values.cend() ? std::nullopt : std::optional<Entry>(*it);
    }

    // An absent key leaves *target at its default; a present one overwrites it, even with an empty
    // value.
    void read(const QString &section, const char *key, QString *target) const
    {
        if (const auto e = entry(section, key))
            *target = e->value;
    }

    // A port must be 1 to 65535; an absent port keeps the struct default.
    void readPort(const QString &section, int *target) const
    {
        readNumber(section, "port", 1, 65535, QStringLiteral("a port number"), target);
    }

    // An absent key keeps the default. A value that is not a whole number or lies outside min..max
    // fails on the entry's line; e.g. busy_timeout=700000 parses but exceeds 600000.
    void readNumber(const QString &section, const char *key, int min, int max, const QString &what, int *target) const
    {
        const auto e = entry(section, key);
        if (!e)
            return;
        bool ok = false;
        const int n = e->value.toInt(&ok);
        if (!ok || n < min || n > max)
            fail(e->line, QStringLiteral("%1 \"%2\" is not %3 (%4 to %5)")
                              .arg(QLatin1String(key), e->value, what).arg(min).arg(max));
        *target = n;
    }

    // "host1:port1, host2:port2, ..." (an IPv6 address in brackets: [::1]:3306).
    void readServers(const QString &section, QList<DbSettings::Server> *target) const
    {
        const auto e = entry(section, "hosts");
        if (!e)
            return;
        QList<DbSettings::Server> servers;
        // Each comma-separated item must be host:port; an empty item, such as one left by a
        // trailing comma, fails.
        for (const QString &raw : e->value.split(QLatin1Char(','))) {
            const QString item = raw.trimmed();
            // The last colon splits host from port, so "[::1]:3306" gives "[::1]", then "::1" once
            // the brackets are stripped, and port 3306; colon > 0 rejects ":3306".
            const qsizetype colon = item.lastIndexOf(QLatin1Char(':'));
            QString host = colon > 0 ? item.left(colon) : QString();
            if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
                host = host.mid(1, host.size() - 2);
            bool ok = false;
            const int port = colon > 0 ? item.mid(colon + 1).toInt(&ok) : 0;
            if (item.isEmpty() || host.isEmpty() || host.contains(QLatin1Char(' ')) || !ok || port < 1 || port > 65535)
                fail(e->line, QStringLiteral("hosts entry \"%1\" is not host:port (a port number 1 to 65535); "
                                             "separate the servers with commas").arg(item));
            // Duplicates are found through Server::operator==, which compares the host text
            // exactly along with the port.
            if (servers.contains(DbSettings::Server{host, port}))
                fail(e->line, QStringLiteral("hosts lists %1 twice").arg(item));
            servers.append({host, port});
        }
        // This is checked after the whole list parses, so a malformed entry is reported first; the
        // conflict is reported on the hosts line.
        if (entry(section, "host") || entry(section, "port"))
            fail(e->line, QStringLiteral("hosts replaces host and port: give one or the other"));
        *target = servers;
    }

    // Case-insensitive: "On", "TRUE", "Yes" and "1" all give true; an absent key keeps the
    // default.
    void readSwitch(const QString &section, const char *key, bool *target) const
    {
        const auto e = entry(section, key);
        if (!e)
            return;
        const QString v = e->value.toLower();
        if (v == QLatin1String("on") || v == QLatin1String("true") || v == QLatin1String("yes") || v == QLatin1String("1"))
            *target = true;
        else if (v == QLatin1String("off") || v == QLatin1String("false") || v == QLatin1String("no") || v == QLatin1String("0"))
            *target = false;
        else
            fail(e->line, QStringLiteral("%1 \"%2\" is not on or off").arg(QLatin1String(key), e->value));
    }

    // True if any section's password key has a non-empty value in the file; passwords given only
    // through the environment do not count.
    bool holdsPassword() const
    {
        for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
            if (it.key().endsWith(QLatin1String("/password")) && !it->value.isEmpty())
                return true;
        return false;
    }

    [[noreturn]] void fail(int line, const QString &what) const
    {
        throw FileError(QStringLiteral("%1 line %2: %3").arg(m_file).arg(line).arg(what));
    }

private:
    QString m_file;
    QHash<QString, Entry> m_values;
};

// An unset variable keeps the file's value; a variable that is set replaces it.
QString envOr(const char *name, const QString &fallback)
{
    const QByteArray v = qgetenv(name);
    return v.isNull() ? fallback : QString::fromUtf8(v);
}

// Reads one mail section; the password from passwordEnv, when set, wins over the file, and absent
// keys keep the MailSettings defaults such as port 465.
MailSettings readMail(const IniFile &ini, const QString &section, const char *passwordEnv)
{
    MailSettings m;
    ini.read(section, "host", &m.host);
    ini.readPort(section, &m.port);
    ini.read(section, "user", &m.user);
    ini.read(section, "password", &m.password);
    m.password = envOr(passwordEnv, m.password);
    ini.read(section, "from", &m.from);
    ini.read(section, "to", &m.to);
    ini.read(section, "ca_file", &m.caFile);
    return m;
}

// Only warns; either the group-read or the other-read permission bit triggers it.
void warnIfReadableByOthers(const QString &file)
{
    if (!(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther)))
        return;
    // The name is escaped so control characters in a path cannot act on the terminal.
    const QByteArray name = escapeControls(file).toLocal8Bit();
    std::fprintf(stderr,
                 "ravlo: warning: %s holds a password and can be read by other users; run: chmod 600 %s\n",
                 name.constData(), name.constData());
}

// The file's contents; empty when the default file does not exist (the first start).
QByteArray readFile(const QString &file, bool named)
{
    const QFileInfo fi(file);
    // A missing default file yields empty bytes, which parse into no entries, so every setting
    // keeps its default; a missing file named by RAVLO_CONFIG is an error.
    if (!fi.exists()) {
        if (named)
            throw FileError(QStringLiteral("RAVLO_CONFIG names %1, which does not exist").arg(file));
        return {};
    }
    // A directory or other non-file at the path is refused.
    if (!fi.isFile())
        throw FileError(QStringLiteral("the settings file %1 is not a file").arg(file));
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("cannot read the settings file %1: %2").arg(file, f.errorString()));
    QByteArray bytes = f.readAll();
    // A failed read is caught through the device error rather than through the returned bytes.
    if (f.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("cannot read the settings file %1: %2").arg(file, f.errorString()));
    return bytes;
}

} // namespace

// A non-empty RAVLO_CONFIG names the file; otherwise it is ravlo/ravlo.ini under the user's
// configuration location.
QString Settings::configFile()
{
    const QString env = qEnvironmentVariable("RAVLO_CONFIG");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::ConfigLocation)
        + QStringLiteral("/ravlo/ravlo.ini");
}

Settings Settings::load()
{
    Settings s;
    s.fileName = configFile();
    // named is true exactly when configFile took RAVLO_CONFIG. Every syntax error throws here,
    // before any value is read.
    const IniFile ini(s.fileName, readFile(s.fileName, !qEnvironmentVariable("RAVLO_CONFIG").isEmpty()));

    const QString db = QStringLiteral("database");
    // The driver is lowercased, so "MySQL" is accepted and stored as "mysql".
    if (const auto driver = ini.entry(db, "driver")) {
        s.db.driver = driver->value.toLower();
        if (s.db.driver != QLatin1String("sqlite") && s.db.driver != QLatin1String("mysql"))
            ini.fail(driver->line, QStringLiteral("driver \"%1\" is not known: use sqlite or mysql").arg(driver->value));
    }
    ini.read(db, "path", &s.db.path);
    // An empty path, whether absent or given as "path=", falls back to ravlo.sqlite in the app
    // data location.
    if (s.db.path.isEmpty())
        s.db.path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
            + QStringLiteral("/ravlo.sqlite");
    ini.read(db, "host", &s.db.host);
    ini.readPort(db, &s.db.port);
    // readServers fails when host or port also appears in the file, even if hosts lists a single
    // server.
    ini.readServers(db, &s.db.hosts);
    ini.read(db, "name", &s.db.name);
    ini.read(db, "user", &s.db.user);
    ini.read(db, "password", &s.db.password);
    // The environment password overrides both the file value and an empty default.
    s.db.password = envOr("RAVLO_DB_PASSWORD", s.db.password);
    ini.read(db, "ssl_ca", &s.db.sslCa);
    ini.read(db, "ssl_cert", &s.db.sslCert);
    ini.read(db, "ssl_key", &s.db.sslKey);
    // Only non-empty ssl_cert or ssl_key values are refused without a CA; an empty "ssl_cert="
    // line passes.
    if (s.db.sslCa.isEmpty()) {
        // A client certificate alone would send it to a server nobody checked.
        for (const char *key : {"ssl_cert", "ssl_key"})
            if (const auto e = ini.entry(db, key); e && !e->value.isEmpty())
                ini.fail(e->line, QStringLiteral("%1 needs ssl_ca, the CA the server's certificate is checked against")
                                      .arg(QLatin1String(key)));
    }
    const QString seconds = QStringLiteral("a number of seconds");
    // Each network timeout allows 1 to 3600 seconds; busy_timeout allows 0 to 600000 milliseconds.
    ini.readNumber(db, "connect_timeout", 1, 3600, seconds, &s.db.connectTimeout);
    ini.readNumber(db, "read_timeout", 1, 3600, seconds, &s.db.readTimeout);
    ini.readNumber(db, "write_timeout", 1, 3600, seconds, &s.db.writeTimeout);
    ini.readNumber(db, "busy_timeout", 0, 600000, QStringLiteral("a number of milliseconds"), &s.db.busyTimeoutMs);

    s.mailReset = readMail(ini, QStringLiteral("mail.reset"), "RAVLO_MAIL_RESET_PASSWORD");
    s.mailSupport = readMail(ini, QStringLiteral("mail.support"), "RAVLO_MAIL_SUPPORT_PASSWORD");
    // Allows 0 to 1440 minutes, where 0 means the wallet never locks.
    ini.readNumber(QStringLiteral("security"), "lock_after_minutes", 0, 1440, QStringLiteral("a number of minutes"),
                   &s.security.lockAfterMinutes);
    ini.readSwitch(QStringLiteral("sales"), "decrement_stock", &s.sales.decrementStock);
    // Runs last, after every value has validated, so a faulty file throws without warning first.
    if (ini.holdsPassword())
        warnIfReadableByOthers(s.fileName);
    return s;
}

Settings &Settings::current()
{
    // The first call loads and may throw; a throw leaves g_current empty, so the next call tries
    // again.
    if (!g_current)
        g_current = load();
    return *g_current;
}

// Replaces the cached settings without reading any file.
void Settings::setCurrent(const Settings &s) { g_current = s; }

} // namespace ravlo
