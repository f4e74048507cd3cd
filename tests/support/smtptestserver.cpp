/*
 * Runs a local SMTP server for tests. start() uses openssl in a temporary folder to make two
 * throw-away CAs and a server certificate signed by one of them, then launches the Python script
 * with that certificate, the account and an output folder, and reads the port it prints. mails()
 * reads back the .json envelope and .eml body pairs found in that output folder, and settings()
 * builds mail settings for that port with the signing CA. stop(), also run by the destructor, ends
 * the process and clears the port.
 */
#include "support/smtptestserver.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace ravlo::test {

namespace {
// Debian's python: the one that sees python3-aiosmtpd (a "python3" earlier on
// PATH may not).
const QString kPython = QStringLiteral("/usr/bin/python3");

QString script() { return QStringLiteral(RAVLO_SOURCE_DIR "/tests/support/smtp_server.py"); }
} // namespace

SmtpTestServer::SmtpTestServer(const QString &altNames) : m_altNames(altNames) {}

SmtpTestServer::~SmtpTestServer() { stop(); }

bool SmtpTestServer::available()
{
    // Checked once per process and cached: openssl must be on PATH and kPython must import
    // aiosmtpd; a check that takes more than 30 s counts as absent.
    static const bool present = [] {
        if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
            return false;
        QProcess p;
        p.start(kPython, {QStringLiteral("-c"), QStringLiteral("import aiosmtpd")});
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }();
    return present;
}

QString SmtpTestServer::caFile() const { return m_dir.filePath(QStringLiteral("ca.pem")); }

QString SmtpTestServer::otherCaFile() const { return m_dir.filePath(QStringLiteral("other-ca.pem")); }

// Runs in the temporary folder, so the relative file names in args are created there; on failure,
// the first argument (the subcommand) and openssl's stderr go into *why.
bool SmtpTestServer::openssl(const QStringList &args, QString *why)
{
    QProcess p;
    p.setWorkingDirectory(m_dir.path());
    p.start(QStringLiteral("openssl"), args);
    if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    if (why)
        *why = QStringLiteral("openssl %1 failed: %2").arg(args.value(0), QString::fromLocal8Bit(p.readAllStandardError()));
    return false;
}

bool SmtpTestServer::start(QString *why)
{
    // Every file below is written to m_dir, so without it nothing can be made.
    if (!m_dir.isValid()) {
        if (why)
            *why = QStringLiteral("no temporary folder");
        return false;
    }
    // P-256 keys: made in milliseconds, unlike RSA.
    const QStringList key = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // Self-signed CA valid for two days, marked CA:TRUE with certificate-signing usage; writes
    // name.key and name.pem.
    auto makeCa = [&](const QString &name, const QString &cn) {
        return openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + key
                           + QStringList{QStringLiteral("-keyout"), name + QStringLiteral(".key"),
                                         QStringLiteral("-out"), name + QStringLiteral(".pem"),
                                         QStringLiteral("-days"), QStringLiteral("2"),
                                         QStringLiteral("-subj"), QStringLiteral("/CN=") + cn,
                                         QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                         QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
                       why);
    };
    // Extension file for the server certificate; m_altNames becomes its subjectAltName, and
    // CA:FALSE with serverAuth marks it as a leaf server certificate.
    QFile ext(m_dir.filePath(QStringLiteral("server.ext")));
    if (!ext.open(QIODevice::WriteOnly)
        || ext.write(QStringLiteral("subjectAltName=%1\nbasicConstraints=CA:FALSE\n"
                                    "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n")
                         .arg(m_altNames).toUtf8()) < 0) {
        if (why)
            *why = QStringLiteral("cannot write %1").arg(ext.fileName());
        return false;
    }
    ext.close();
    // The order matters: ca.pem and ca.key must exist before x509 signs server.csr with them.
    // other-ca is made but signs nothing. The || chain stops at the first failing step, whose
    // reason is already in *why.
    if (!makeCa(QStringLiteral("ca"), QStringLiteral("Test SMTP CA"))
        || !makeCa(QStringLiteral("other-ca"), QStringLiteral("Unrelated CA"))
        || !openssl(QStringList{QStringLiteral("req")} + key
                        + QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                                      QStringLiteral("server.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost")},
                    why)
        || !openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
                     QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                     QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), QStringLiteral("server.pem"),
                     QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("server.ext")},
                    why))
        return false;

    const QString outdir = m_dir.filePath(QStringLiteral("mail"));
    QDir().mkpath(outdir);
    // The password reaches the script through SMTP_TEST_PASSWORD, while the user goes on the
    // command line; the rest of the environment is inherited.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SMTP_TEST_PASSWORD"), password());
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(kPython, {script(), QStringLiteral("serve"), QStringLiteral("--cert"), m_dir.filePath(QStringLiteral("server.pem")),
                              QStringLiteral("--key"), m_dir.filePath(QStringLiteral("server.key")), QStringLiteral("--user"), user(),
                              QStringLiteral("--outdir"), outdir});
    // It prints its port once it accepts connections.
    QByteArray out;
    // Reads stdout until a whole line has arrived; each wait lasts up to 30 s, and a process that
    // exits or stays silent ends the loop with whatever was read so far.
    while (!out.contains('\n') && m_process.waitForReadyRead(30000))
        out += m_process.readAllStandardOutput();
    // Expects "PORT <n>", e.g. "PORT 40123\n" gives m_port 40123 after mid(5) and trimming; any
    // other first line, or a port of 0, falls through to the failure path.
    if (out.startsWith("PORT ")) {
        m_port = out.mid(5).trimmed().toInt();
        if (m_port > 0)
            return true;
    }
    if (why)
        *why = QStringLiteral("the SMTP test server did not start: %1%2")
                   .arg(QString::fromLocal8Bit(out), QString::fromLocal8Bit(m_process.readAllStandardError()));
    // Ends a process that started but printed no usable port, so it is not left running.
    stop();
    return false;
}

void SmtpTestServer::stop()
{
    // Returns at once when no process runs, so the destructor does nothing after an earlier stop()
    // or a failed start().
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks the process to end and waits up to 10 s, then kills it and waits again.
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    m_port = 0;
}

// m_port is 0 before start() succeeds and after stop(), so settings taken then point at no server.
MailSettings SmtpTestServer::settings(const QString &host) const
{
    MailSettings s;
    s.host = host;
    s.port = m_port;
    s.user = user();
    s.password = password();
    s.from = QStringLiteral("wallet@example.test");
    s.to = QStringLiteral("support@example.test");
    s.caFile = caFile();
    return s;
}

QList<SmtpTestServer::Mail> SmtpTestServer::mails() const
{
    QList<Mail> out;
    const QDir dir(m_dir.filePath(QStringLiteral("mail")));
    // Sorted by file name; name.chopped(5) drops ".json", so "m1.json" pairs with "m1.eml", and a
    // pair that cannot be opened is skipped.
    for (const QString &name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile envelope(dir.filePath(name));
        QFile data(dir.filePath(name.chopped(5) + QStringLiteral(".eml")));
        if (!envelope.open(QIODevice::ReadOnly) || !data.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject o = QJsonDocument::fromJson(envelope.readAll()).object();
        Mail m;
        m.mailFrom = o.value(QStringLiteral("mail_from")).toString();
        for (const QJsonValue &v : o.value(QStringLiteral("rcpt_tos")).toArray())
            m.rcptTos.append(v.toString());
        m.authUser = o.value(QStringLiteral("auth_user")).toString();
        m.data = data.readAll();
        out.append(m);
    }
    return out;
}

// Writes the raw message to the script's parse mode on stdin and returns the JSON object it
// prints. A timeout or non-zero exit gives {"error": stderr}; output that is not a JSON object
// gives an empty object.
QJsonObject SmtpTestServer::parse(const QByteArray &message)
{
    QProcess p;
    p.start(kPython, {script(), QStringLiteral("parse")});
    p.write(message);
    p.closeWriteChannel();
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {{QStringLiteral("error"), QString::fromLocal8Bit(p.readAllStandardError())}};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

} // namespace ravlo::test
