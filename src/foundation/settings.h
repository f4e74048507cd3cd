#pragma once

#include <QList>
#include <QString>

namespace ravlo {

struct DbSettings {
    struct Server {
        QString host;
        int port = 3306;
        bool operator==(const Server &) const = default;
    };
    QString driver = QStringLiteral("sqlite");   // "sqlite" or "mysql"
    QString path;                                 // sqlite file
    QString host = QStringLiteral("127.0.0.1");
    int port = 3306;
    // The nodes of a cluster ([database] hosts), tried in turn; empty: host and port.
    QList<Server> hosts;
    QString name = QStringLiteral("ravlo");
    QString user;
    QString password;
    QString sslCa, sslCert, sslKey;
    // Seconds; a frozen or silent server gives an error after these, never a hang.
    int connectTimeout = 5;
    int readTimeout = 30;
    int writeTimeout = 30;
    // SQLite: how long a writer waits for another before giving up (ms).
    int busyTimeoutMs = 5000;

    bool isMysql() const { return driver == QLatin1String("mysql"); }
    // Any ssl_ setting: the server must use TLS and show a certificate from ssl_ca naming the host.
    bool requiresTls() const { return !sslCa.isEmpty() || !sslCert.isEmpty() || !sslKey.isEmpty(); }
    // The servers to connect to, in order: the host list, else host and port.
    QList<Server> servers() const { return hosts.isEmpty() ? QList<Server>{{host, port}} : hosts; }
};

struct MailSettings {
    QString host;
    int port = 465;
    QString user;
    QString password;
    QString from;
    QString to;
    QString caFile;
};

struct SalesSettings {
    // A sale lowers each product's StockonHand in the sale's transaction; off, a
    // sale leaves stock figures to the inventory adjustment.
    bool decrementStock = false;
};

struct SecuritySettings {
    // Minutes without keyboard or mouse use before the wallet locks itself; 0 = never.
    int lockAfterMinutes = 5;
};

// Deployment settings: an INI file named by RAVLO_CONFIG, else ravlo.ini in the
// standard configuration location. Secrets may come from the environment instead
// (RAVLO_DB_PASSWORD, RAVLO_MAIL_RESET_PASSWORD, RAVLO_MAIL_SUPPORT_PASSWORD).
struct Settings {
    DbSettings db;
    MailSettings mailReset;
    MailSettings mailSupport;
    SecuritySettings security;
    SalesSettings sales;
    QString fileName;

    static QString configFile();
    // Reads the file (and environment overrides); warns on stderr when a file that
    // holds a password can be read by group or others. Throws FileError for a
    // named file that is missing or unreadable, a line that is not [section],
    // key=value, a comment or blank, an unknown section or key, a key given twice,
    // an unknown driver, a port that is not a number, a hosts entry that is not
    // host:port, or hosts given together with host or port. Values are literal: no
    // quoting, no escapes, no lists but hosts; only the blanks around a value are dropped.
    static Settings load();

    // The settings in force for this process; loaded on first use (and so may throw
    // what load() throws).
    static Settings &current();
    static void setCurrent(const Settings &s);
};

} // namespace ravlo
