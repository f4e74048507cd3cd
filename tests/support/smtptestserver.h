#pragma once

#include "foundation/settings.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace ravlo::test {

// A real SMTP server for mail tests (tests/support/smtp_server.py under
// /usr/bin/python3 with python3-aiosmtpd): implicit TLS with a certificate from
// a throw-away CA made here with openssl, AUTH required, on 127.0.0.1 at a free
// port. Every accepted message is kept and can be read back.
class SmtpTestServer {
public:
    struct Mail {
        QString mailFrom;
        QStringList rcptTos;
        QString authUser;
        QByteArray data;   // the message as the server received it
    };

    // subjectAltName of the server certificate, e.g. "DNS:localhost,IP:127.0.0.1".
    explicit SmtpTestServer(const QString &altNames = QStringLiteral("DNS:localhost,IP:127.0.0.1"));
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer &) = delete;
    SmtpTestServer &operator=(const SmtpTestServer &) = delete;

    // python3-aiosmtpd and openssl are there.
    static bool available();

    // Makes the certificates and starts the server; false with a reason on failure.
    bool start(QString *why = nullptr);
    void stop();
    int port() const { return m_port; }

    QString caFile() const;        // the CA that signed the server's certificate
    QString otherCaFile() const;   // a CA that signed nothing this server shows
    static QString user() { return QStringLiteral("mailer@example.test"); }
    static QString password() { return QStringLiteral("smtp-Pa55 word"); }
    // A [mail.*] section that reaches this server.
    MailSettings settings(const QString &host = QStringLiteral("127.0.0.1")) const;

    // The messages accepted so far, oldest first.
    QList<Mail> mails() const;
    // What Python's email package reads from a message (see smtp_server.py parse).
    static QJsonObject parse(const QByteArray &message);

private:
    bool openssl(const QStringList &args, QString *why);

    QString m_altNames;
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

} // namespace ravlo::test
