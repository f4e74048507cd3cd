#pragma once

#include "foundation/settings.h"

#include <QString>

class QWidget;

namespace ravlo {

// One outgoing mail over SMTP with implicit TLS (smtps://, port 465), through
// libcurl. Its parts are set one by one (sender, recipient, subject, body,
// server, port, secure connection, user, password; the settings constructor
// fills the server's), then it is sent once.
// The certificate chain and host name are always verified; a CA file may be
// named for a private server. Connect, response and total timeouts make a dead
// or silent server an error, never a hang.
class Mailer {
public:
    Mailer() = default;
    // Server, port, user, password and CA file of one settings section; the
    // secure connection switched on.
    explicit Mailer(const MailSettings &settings);

    // Addresses are plain (name@domain.example, ASCII, no display name); send()
    // refuses any other form, so nothing typed can add a header or a recipient.
    void setSender(const QString &address);
    // The mail's only recipient; the kind is 0 (a "To" recipient). Returns 0.
    int addRecipient(const QString &address, int kind = 0);
    void setReplyTo(const QString &address);
    // Line breaks and other control characters become blanks (oneLine).
    void setSubject(const QString &subject);
    // The text with line breaks and other control characters as blanks, so a
    // user's text cannot start a header of its own.
    static QString oneLine(const QString &text);
    void setBody(const QString &text);
    void setServer(const QString &host);
    void setPort(int port);
    // The connection is TLS from the start. Returns 0.
    int useTls();
    void setUser(const QString &user);
    void setPassword(const QString &password);
    void setCaFile(const QString &path);
    // Seconds; the total limit covers the whole dialogue.
    void setTimeouts(int connectSeconds, int totalSeconds);

    // 0 when the server accepted the mail, non-zero otherwise (-1: refused before
    // connecting, else libcurl's code). Blocks until the attempt is over; safe
    // to call on a worker thread.
    int send();
    // Why the last send failed: libcurl's error text and the server's reply code.
    QString lastError() const;

    // The message as it goes out (headers and body, CRLF line ends), for a
    // confirmation or a test; each call has its own Date and Message-ID.
    QByteArray message() const;

    // send() on a worker thread while the window keeps painting: a busy cursor
    // and a small modal "Sending…" note over `parent` until it returns.
    int sendShowingProgress(QWidget *parent);

    // Used when setTimeouts is not called.
    static constexpr int kConnectSeconds = 10;
    static constexpr int kTotalSeconds = 60;

private:
    QString m_sender;
    QString m_recipient;
    QString m_replyTo;
    QString m_subject;
    QString m_body;
    QString m_host;
    int m_port = 465;
    QString m_user;
    QString m_password;
    QString m_caFile;
    int m_connectSeconds = kConnectSeconds;
    int m_totalSeconds = kTotalSeconds;
    QString m_lastError;
};

} // namespace ravlo
