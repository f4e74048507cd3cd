#include "foundation/mailer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDialog>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QLabel>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <curl/curl.h>

#include <cstring>
#include <memory>

namespace ravlo {

namespace {

// Plain addresses only (no display name, no quoted local part, ASCII): they go
// into the SMTP envelope and the headers as they stand, so anything that could
// end a line or a field is refused here.
bool isAddress(const QString &address)
{
    static const QRegularExpression re(QStringLiteral(
        "^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?$"));
    return re.match(address).hasMatch();
}

QString domainOf(const QString &address) { return address.mid(address.lastIndexOf(QLatin1Char('@')) + 1); }

// "Subject: " plus the value, folded so no line passes 78 characters. Text that
// is not plain ASCII (or is long, or looks like an encoded-word) becomes UTF-8
// encoded-words (RFC 2047), each holding whole characters.
QByteArray subjectHeader(const QString &subject)
{
    const QByteArray name = "Subject: ";
    bool plain = !subject.contains(QStringLiteral("=?")) && name.size() + subject.size() <= 78;
    for (QChar c : subject)
        plain = plain && c.unicode() >= 0x20 && c.unicode() < 0x7f;
    if (plain)
        return name + subject.toLatin1() + "\r\n";

    // 39 bytes make 52 base64 characters: a 64-character word, so even the
    // first line stays within 78.
    constexpr int kChunk = 39;
    QByteArray out = name;
    QByteArray chunk;
    bool first = true;
    auto flush = [&] {
        if (!first)
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
        first = false;
    };
    for (const char32_t cp : subject.toUcs4()) {
        const QByteArray bytes = QString::fromUcs4(&cp, 1).toUtf8();
        if (chunk.size() + bytes.size() > kChunk)
            flush();
        chunk += bytes;
    }
    if (!chunk.isEmpty())
        flush();
    return out + "\r\n";
}

// Quoted-printable (RFC 2045) with CRLF line ends and lines of at most 76
// characters. A line holding only "." is left as it is: libcurl doubles a
// leading dot on the way out.
QByteArray quotedPrintable(const QString &text)
{
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QList<QByteArray> lines = normalized.toUtf8().split('\n');
    QByteArray out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        QByteArray current;
        for (qsizetype j = 0; j < line.size(); ++j) {
            const auto c = static_cast<uchar>(line.at(j));
            const bool atEnd = j == line.size() - 1;
            QByteArray token;
            if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !atEnd))
                token = QByteArray(1, char(c));
            else
                token = '=' + QByteArray(1, char(c)).toHex().toUpper();
            if (current.size() + token.size() > 75) {
                out += current + "=\r\n";
                current.clear();
            }
            current += token;
        }
        out += current + "\r\n";
    }
    // The split leaves an empty last line after a final line break.
    if (normalized.endsWith(QLatin1Char('\n')))
        out.chop(2);
    return out;
}

// The name the client gives in EHLO (the URL's path): this machine's name when
// it is a plain host name.
QString ehloName()
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?$"));
    const QString name = QSysInfo::machineHostName();
    return re.match(name).hasMatch() ? name : QStringLiteral("localhost");
}

struct Upload {
    QByteArray data;
    qsizetype offset = 0;
};

size_t readMessage(char *buffer, size_t size, size_t count, void *userdata)
{
    auto *upload = static_cast<Upload *>(userdata);
    const size_t left = size_t(upload->data.size() - upload->offset);
    const size_t n = qMin(size * count, left);
    std::memcpy(buffer, upload->data.constData() + upload->offset, n);
    upload->offset += qsizetype(n);
    return n;
}

bool curlReady()
{
    // Once, before any worker thread starts a transfer.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

// While a mail goes out: no buttons, and Esc or the close box does not hide it
// before the attempt is over.
class SendingNote : public QDialog {
public:
    explicit SendingNote(QWidget *parent)
        : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {
        setObjectName(QStringLiteral("SendingNote"));
        setWindowTitle(QStringLiteral("RAVLO"));
        setWindowModality(Qt::ApplicationModal);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 18, 24, 18);
        layout->addWidget(new QLabel(QStringLiteral("Sending…"), this));
    }
    void reject() override {}

protected:
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

} // namespace

QString Mailer::oneLine(const QString &text)
{
    QString s = text;
    for (QChar &c : s) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return s;
}

Mailer::Mailer(const MailSettings &settings)
    : m_host(settings.host), m_port(settings.port), m_user(settings.user), m_password(settings.password),
      m_caFile(settings.caFile)
{
}

void Mailer::setSender(const QString &address) { m_sender = address; }

int Mailer::addRecipient(const QString &address, int kind)
{
    Q_UNUSED(kind);
    m_recipient = address;
    return 0;
}

void Mailer::setReplyTo(const QString &address) { m_replyTo = address; }
void Mailer::setSubject(const QString &subject) { m_subject = subject; }
void Mailer::setBody(const QString &text) { m_body = text; }
void Mailer::setServer(const QString &host) { m_host = host; }
void Mailer::setPort(int port) { m_port = port; }
int Mailer::useTls() { return 0; }   // smtps:// is the only way this class connects
void Mailer::setUser(const QString &user) { m_user = user; }
void Mailer::setPassword(const QString &password) { m_password = password; }
void Mailer::setCaFile(const QString &path) { m_caFile = path; }

void Mailer::setTimeouts(int connectSeconds, int totalSeconds)
{
    m_connectSeconds = qMax(1, connectSeconds);
    m_totalSeconds = qMax(m_connectSeconds, totalSeconds);
}

QString Mailer::lastError() const { return m_lastError; }

QByteArray Mailer::message() const
{
    quint32 random[4];
    QRandomGenerator::system()->fillRange(random);
    const QByteArray id = QByteArray(reinterpret_cast<const char *>(random), sizeof random).toHex();

    QByteArray m;
    m += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    m += "From: <" + m_sender.toLatin1() + ">\r\n";
    m += "To: <" + m_recipient.toLatin1() + ">\r\n";
    if (!m_replyTo.isEmpty())
        m += "Reply-To: <" + m_replyTo.toLatin1() + ">\r\n";
    m += subjectHeader(oneLine(m_subject));
    m += "Message-ID: <" + id + '@' + domainOf(m_sender).toLatin1() + ">\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\n";
    m += "Content-Transfer-Encoding: quoted-printable\r\n";
    m += "\r\n";
    m += quotedPrintable(m_body);
    if (!m.endsWith("\r\n"))
        m += "\r\n";
    return m;
}

int Mailer::send()
{
    m_lastError.clear();
    auto refuse = [this](const QString &why) {
        m_lastError = why;
        return -1;
    };
    // Before anything goes on the wire: these end up in the envelope and headers.
    if (!isAddress(m_sender))
        return refuse(QStringLiteral("The sender address \"%1\" is not a valid e-mail address.").arg(oneLine(m_sender)));
    if (!isAddress(m_recipient))
        return refuse(QStringLiteral("The recipient address \"%1\" is not a valid e-mail address.").arg(oneLine(m_recipient)));
    if (!m_replyTo.isEmpty() && !isAddress(m_replyTo))
        return refuse(QStringLiteral("The reply address \"%1\" is not a valid e-mail address.").arg(oneLine(m_replyTo)));
    if (m_port < 1 || m_port > 65535)
        return refuse(QStringLiteral("The mail server port %1 is not a port number.").arg(m_port));
    QUrl url;
    url.setScheme(QStringLiteral("smtps"));
    url.setHost(m_host, QUrl::StrictMode);
    url.setPort(m_port);
    url.setPath(QLatin1Char('/') + ehloName());
    if (m_host.isEmpty() || !url.isValid() || url.host().isEmpty())
        return refuse(QStringLiteral("The mail server name \"%1\" is not valid.").arg(oneLine(m_host)));
    if (!curlReady())
        return refuse(QStringLiteral("libcurl could not be initialised."));

    std::unique_ptr<CURL, void (*)(CURL *)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return refuse(QStringLiteral("libcurl could not be initialised."));
    CURL *h = curl.get();
    std::unique_ptr<curl_slist, void (*)(curl_slist *)> recipients(
        curl_slist_append(nullptr, ('<' + m_recipient.toLatin1() + '>').constData()), curl_slist_free_all);

    char errors[CURL_ERROR_SIZE] = {};
    Upload upload{message()};
    const QByteArray urlText = url.toEncoded();
    const QByteArray from = '<' + m_sender.toLatin1() + '>';
    const QByteArray caFile = m_caFile.toLocal8Bit();
    const QByteArray user = m_user.toUtf8();
    const QByteArray password = m_password.toUtf8();

    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errors);
    curl_easy_setopt(h, CURLOPT_URL, urlText.constData());
    // Only implicit TLS: a typed smtp:// or a redirect cannot make it plain text.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtps");
    curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_caFile.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, caFile.constData());
    if (!m_user.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(h, CURLOPT_READDATA, &upload);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.data.size()));
    // Timeouts by counter, not by signal: this may run on a worker thread.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, long(m_connectSeconds));
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(qMax(m_connectSeconds, m_totalSeconds / 2)));
    curl_easy_setopt(h, CURLOPT_TIMEOUT, long(m_totalSeconds));

    const CURLcode rc = curl_easy_perform(h);
    if (rc == CURLE_OK)
        return 0;
    long reply = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply);
    // The error buffer says more (which certificate, which host) but stays
    // empty for some failures, such as a refused login.
    m_lastError = errors[0] ? QString::fromLocal8Bit(errors) : QString::fromLatin1(curl_easy_strerror(rc));
    if (reply != 0)
        m_lastError += QStringLiteral(" (server reply %1)").arg(reply);
    return int(rc);
}

int Mailer::sendShowingProgress(QWidget *parent)
{
    SendingNote note(parent);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    QFutureWatcher<int> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<int>::finished, &loop, &QEventLoop::quit);
    // Nothing else touches this object until the future is over.
    watcher.setFuture(QtConcurrent::run([this] { return send(); }));
    note.show();
    if (!watcher.isFinished())
        loop.exec();
    note.hide();
    QApplication::restoreOverrideCursor();
    return watcher.result();
}

} // namespace ravlo
