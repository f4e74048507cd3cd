// Mail sent to a real SMTP server over implicit TLS, and the ways it fails.
#include "foundation/mailer.h"
#include "support/smtptestserver.h"
#include "support/testdb.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace ravlo;
using namespace ravlo::test;

namespace {
// Where the mail goes: the ordinary test server, a second server whose certificate names only
// localhost, a port nobody listens on, or a port that accepts TCP but never answers.
enum class Target { Server, LocalhostOnlyCert, Nothing, Silent };
// Other points caFile at a CA that did not sign the server's certificate, so verification must
// fail.
enum class Ca { Own, Other };

// A TCP port on 127.0.0.1 that accepts connections (the kernel completes them)
// and never says a word.
struct SilentListener {
    // The socket is opened in the member initializer. If any later step fails, port stays 0, which
    // send() checks before using it.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int port = 0;
    SilentListener()
    {
        // Binding to port 0 lets the kernel choose a free port. getsockname then reads the chosen
        // one back into a.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        // The port is recorded only when bind, listen and getsockname all succeed.
        if (::bind(fd, reinterpret_cast<sockaddr *>(&a), len) == 0 && ::listen(fd, 4) == 0
            && ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
            port = ntohs(a.sin_port);
    }
    ~SilentListener() { close(); }
    // Resetting fd to -1 keeps the destructor from closing the descriptor a second time after an
    // early close.
    void close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

const QString kSender = QStringLiteral("wallet@example.test");
const QString kRecipient = QStringLiteral("dana@example.test");
const QString kReplyTo = QStringLiteral("dana.reyes@example.test");
// Long and non-ASCII, so the header must be encoded and folded to stay within the line lengths
// send() checks.
const QString kSubject = QStringLiteral("Passwort-Zurücksetzung – Ihr neuer Zugang zum RAVLO-Konto für Jürgen Müller");
// A lone dot, a leading dot, '=', a line longer than 76, blanks at line ends, UTF-8.
const QString kBody = QStringLiteral("Hallo Jürgen,\n\n.\n..\n.leading dot\n") + QStringLiteral("x=1 ").repeated(40)
                      + QStringLiteral("\nends in a blank \n\ttab at both ends\t\nGrüße, ünïcödé\n");
} // namespace

Q_DECLARE_METATYPE(Target)
Q_DECLARE_METATYPE(Ca)

class MailerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void send_data();
    void send();

private:
    std::unique_ptr<SmtpTestServer> m_server;
    std::unique_ptr<SmtpTestServer> m_localhostOnly;
};

void MailerTest::initTestCase()
{
    RAVLO_REQUIRE_SERVER_PART(SmtpTestServer::available(), "python3-aiosmtpd (for /usr/bin/python3) or openssl is missing");
    QString why;
    m_server = std::make_unique<SmtpTestServer>();
    QVERIFY2(m_server->start(&why), qPrintable(why));
    // This certificate covers only the name localhost. The row using it expects lastError() to
    // name 127.0.0.1.
    m_localhostOnly = std::make_unique<SmtpTestServer>(QStringLiteral("DNS:localhost"));
    QVERIFY2(m_localhostOnly->start(&why), qPrintable(why));
}

void MailerTest::send_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<QString>("password");   // empty: the right one
    QTest::addColumn<Ca>("ca");
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("shownSubject");   // what a mail reader shows
    QTest::addColumn<QString>("error");          // empty: accepted; else a pattern of lastError()

    // An empty password keeps the one from the server's settings.
    const QString right;
    QTest::newRow("accepted") << Target::Server << right << Ca::Own << kRecipient << kSubject << kSubject << QString();
    // The CR and the LF each become a blank in what a reader shows, and no Bcc header may appear.
    QTest::newRow("line break in the subject")
        << Target::Server << right << Ca::Own << kRecipient << QStringLiteral("Reset\r\nBcc: intruder@example.test")
        << QStringLiteral("Reset  Bcc: intruder@example.test") << QString();
    // An address carrying a line break must be refused before anything reaches the server.
    QTest::newRow("line break in the recipient")
        << Target::Server << right << Ca::Own << QStringLiteral("dana@example.test>\r\nRCPT TO:<intruder@example.test")
        << kSubject << QString() << QStringLiteral("not a valid e-mail address");
    QTest::newRow("wrong password") << Target::Server << QStringLiteral("wrong") << Ca::Own << kRecipient << kSubject
                                    << QString() << QStringLiteral("Login denied.*535");
    QTest::newRow("unknown CA") << Target::Server << right << Ca::Other << kRecipient << kSubject << QString()
                                << QStringLiteral("certificate");
    QTest::newRow("host name not in the certificate") << Target::LocalhostOnlyCert << right << Ca::Own << kRecipient
                                                      << kSubject << QString() << QStringLiteral("127\\.0\\.0\\.1");
    QTest::newRow("nothing listening") << Target::Nothing << right << Ca::Own << kRecipient << kSubject << QString()
                                       << QStringLiteral("connect");
    QTest::newRow("TCP accepted, TLS never answered")
        << Target::Silent << right << Ca::Own << kRecipient << kSubject << QString() << QStringLiteral("time.?out");
}

void MailerTest::send()
{
    QFETCH(Target, target);
    QFETCH(QString, password);
    QFETCH(Ca, ca);
    QFETCH(QString, recipient);
    QFETCH(QString, subject);
    QFETCH(QString, shownSubject);
    QFETCH(QString, error);

    SmtpTestServer &server = target == Target::LocalhostOnlyCert ? *m_localhostOnly : *m_server;
    MailSettings settings = server.settings();
    // A listener is made for every row, but only the Nothing and Silent rows use its port. Its
    // destructor closes it.
    SilentListener silent;
    if (target == Target::Nothing || target == Target::Silent) {
        QVERIFY(silent.port > 0);
        settings.port = silent.port;
        // Closing the listener after taking its port number leaves a port that refuses
        // connections.
        if (target == Target::Nothing)
            silent.close();
    }
    if (!password.isEmpty())
        settings.password = password;
    if (ca == Ca::Other)
        settings.caFile = server.otherCaFile();

    Mailer mail(settings);
    mail.setSender(kSender);
    mail.addRecipient(recipient, 0);
    mail.setReplyTo(kReplyTo);
    mail.setSubject(subject);
    mail.setBody(kBody);
    mail.useTls();
    // Shorter timeouts make the silent row end well inside the 30000 ms limit checked below.
    if (target == Target::Silent)
        mail.setTimeouts(2, 4);

    // The servers live across all rows and keep every mail, so counts are compared with the count
    // before this send.
    const qsizetype before = server.mails().size();
    QElapsedTimer clock;
    clock.start();
    const int rc = mail.send();
    QVERIFY2(clock.elapsed() < 30000, "the send must end by its timeouts");

    if (!error.isEmpty()) {
        QVERIFY(rc != 0);
        QVERIFY2(QRegularExpression(error, QRegularExpression::CaseInsensitiveOption).match(mail.lastError()).hasMatch(),
                 qPrintable(mail.lastError()));
        // No failure message may contain the server's password.
        QVERIFY(!mail.lastError().contains(SmtpTestServer::password()));
        QCOMPARE(server.mails().size(), before);
        return;
    }

    QVERIFY2(rc == 0, qPrintable(mail.lastError()));
    const QList<SmtpTestServer::Mail> mails = server.mails();
    QCOMPARE(mails.size(), before + 1);
    const SmtpTestServer::Mail &got = mails.constLast();
    QCOMPARE(got.mailFrom, kSender);
    QCOMPARE(got.rcptTos, QStringList{recipient});
    QCOMPARE(got.authUser, SmtpTestServer::user());

    // CRLF line ends only, no line longer than 78.
    QVERIFY(!got.data.contains(QByteArray("\r\r")));
    // The two counts match only when every LF follows a CR. For example, "a\r\nb\n" has two LFs
    // but one CRLF.
    QCOMPARE(got.data.count('\n'), got.data.count("\r\n"));
    // Splitting on LF leaves each line's CR in place, so 79 allows 78 characters plus the CR.
    for (const QByteArray &line : got.data.split('\n'))
        QVERIFY2(line.size() <= 79, line.constData());

    // The parsed mail carries an "error" key if it could not be read, and a "defects" list that
    // must be empty.
    const QJsonObject read = SmtpTestServer::parse(got.data);
    QVERIFY2(!read.contains(QStringLiteral("error")), qPrintable(read.value(QStringLiteral("error")).toString()));
    QCOMPARE(read.value(QStringLiteral("defects")).toArray(), QJsonArray());
    QCOMPARE(read.value(QStringLiteral("subject")).toString(), shownSubject);
    QCOMPARE(read.value(QStringLiteral("from")).toString(), kSender);
    QCOMPARE(read.value(QStringLiteral("to")).toString(), recipient);
    QCOMPARE(read.value(QStringLiteral("reply_to")).toString(), kReplyTo);
    QVERIFY(read.value(QStringLiteral("message_id")).toString().endsWith(QStringLiteral("@example.test>")));
    QVERIFY(read.value(QStringLiteral("date_ok")).toBool());
    QCOMPARE(read.value(QStringLiteral("mime_version")).toString(), QStringLiteral("1.0"));
    QCOMPARE(read.value(QStringLiteral("content_type")).toString(), QStringLiteral("text/plain"));
    QCOMPARE(read.value(QStringLiteral("charset")).toString(), QStringLiteral("utf-8"));
    // An exact match means the reader undid everything the sender applied to kBody's lone and
    // leading dots, its '=', its long line and its blanks at line ends.
    QCOMPARE(read.value(QStringLiteral("body")).toString(), kBody);
    QStringList headers;
    for (const QJsonValue &v : read.value(QStringLiteral("header_names")).toArray())
        headers.append(v.toString().toLower());
    // Exactly one Subject and no Bcc header: a line break in the subject must not start a new
    // header.
    QCOMPARE(headers.count(QStringLiteral("subject")), 1);
    QVERIFY(!headers.contains(QStringLiteral("bcc")));
}

QTEST_MAIN(MailerTest)
#include "tst_mailer.moc"
