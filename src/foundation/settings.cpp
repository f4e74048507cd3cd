#include "foundation/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <cstdio>
#include <optional>

namespace ravlo {

namespace {

std::optional<Settings> g_current;

QString envOr(const char *name, const QString &fallback)
{
    const QByteArray v = qgetenv(name);
    return v.isNull() ? fallback : QString::fromUtf8(v);
}

MailSettings readMail(QSettings &ini, const QString &group, const char *passwordEnv)
{
    MailSettings m;
    ini.beginGroup(group);
    m.host = ini.value(QStringLiteral("host")).toString();
    m.port = ini.value(QStringLiteral("port"), 465).toInt();
    m.user = ini.value(QStringLiteral("user")).toString();
    m.password = envOr(passwordEnv, ini.value(QStringLiteral("password")).toString());
    m.from = ini.value(QStringLiteral("from")).toString();
    m.to = ini.value(QStringLiteral("to")).toString();
    m.caFile = ini.value(QStringLiteral("ca_file")).toString();
    ini.endGroup();
    return m;
}

void warnIfReadableByOthers(const QString &file, QSettings &ini)
{
    const bool holdsPassword = !ini.value(QStringLiteral("database/password")).toString().isEmpty()
        || !ini.value(QStringLiteral("mail.reset/password")).toString().isEmpty()
        || !ini.value(QStringLiteral("mail.support/password")).toString().isEmpty();
    if (!holdsPassword)
        return;
    const auto perms = QFile::permissions(file);
    const auto wide = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (perms & wide)
        std::fprintf(stderr,
                     "ravlo: warning: %s holds a password and can be read by other users; "
                     "run: chmod 600 %s\n",
                     qPrintable(QDir::toNativeSeparators(file)),
                     qPrintable(QDir::toNativeSeparators(file)));
}

} // namespace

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
    QSettings ini(s.fileName, QSettings::IniFormat);
    if (QFileInfo::exists(s.fileName))
        warnIfReadableByOthers(s.fileName, ini);

    ini.beginGroup(QStringLiteral("database"));
    s.db.driver = ini.value(QStringLiteral("driver"), QStringLiteral("sqlite")).toString().trimmed().toLower();
    s.db.path = ini.value(QStringLiteral("path")).toString();
    if (s.db.path.isEmpty())
        s.db.path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
            + QStringLiteral("/ravlo.sqlite");
    s.db.host = ini.value(QStringLiteral("host"), QStringLiteral("127.0.0.1")).toString();
    s.db.port = ini.value(QStringLiteral("port"), 3306).toInt();
    s.db.name = ini.value(QStringLiteral("name"), QStringLiteral("ravlo")).toString();
    s.db.user = ini.value(QStringLiteral("user")).toString();
    s.db.password = envOr("RAVLO_DB_PASSWORD", ini.value(QStringLiteral("password")).toString());
    s.db.sslCa = ini.value(QStringLiteral("ssl_ca")).toString();
    s.db.sslCert = ini.value(QStringLiteral("ssl_cert")).toString();
    s.db.sslKey = ini.value(QStringLiteral("ssl_key")).toString();
    ini.endGroup();

    s.mailReset = readMail(ini, QStringLiteral("mail.reset"), "RAVLO_MAIL_RESET_PASSWORD");
    s.mailSupport = readMail(ini, QStringLiteral("mail.support"), "RAVLO_MAIL_SUPPORT_PASSWORD");
    return s;
}

Settings &Settings::current()
{
    if (!g_current)
        g_current = load();
    return *g_current;
}

void Settings::setCurrent(const Settings &s) { g_current = s; }

} // namespace ravlo
