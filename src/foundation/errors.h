#pragma once

#include <QString>
#include <exception>
#include <utility>

namespace ravlo {

// A failure the user is told about: a number (the server's native error code
// where there is one) and a description. Windows turn it into a message with
// their own labels (see the failure styles below).
class Failure : public std::exception {
public:
    Failure() = default;
    Failure(QString number, QString description)
        : m_number(std::move(number)), m_description(std::move(description)),
          m_what(m_description.toUtf8()) {}

    const QString &number() const { return m_number; }
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_number;
    QString m_description;
    QByteArray m_what;
};

// A failed statement, connection or transaction.
class DbError : public Failure {
public:
    using Failure::Failure;
};

// The server session a COMMIT was sent on: which server of the settings' list,
// its connection id and when that server started (seconds since the epoch), so
// that the session can be ended and shown gone from a new connection.
struct ServerSession {
    int server = -1;
    qint64 connectionId = 0;
    qint64 bootTime = 0;
};

// The connection was lost while COMMIT was on its way: the transaction may or
// may not have been applied. Only a look-up of the operation's own id, once the
// old session is shown gone, tells which (Db::once).
class CommitUnknownError : public DbError {
public:
    CommitUnknownError(QString number, QString description, ServerSession session = {})
        : DbError(std::move(number), std::move(description)), m_session(session) {}
    const ServerSession &session() const { return m_session; }

private:
    ServerSession m_session;
};

// A write whose COMMIT was lost and whose old session could not be shown gone:
// it may or may not have been saved. Trying the same operation id again checks
// first, so it is never saved twice.
class OutcomeUnknown : public DbError {
public:
    OutcomeUnknown(QString number, QString description, QString opId)
        : DbError(std::move(number), std::move(description)), m_opId(std::move(opId)) {}
    const QString &opId() const { return m_opId; }

private:
    QString m_opId;
};

// Input that cannot be used as it stands (a typed amount, an operator's value).
class InputError : public Failure {
public:
    explicit InputError(QString description) : Failure(QStringLiteral("0"), std::move(description)) {}
};

// A file that could not be read or written.
class FileError : public Failure {
public:
    explicit FileError(QString description) : Failure(QStringLiteral("0"), std::move(description)) {}
};

// The label pairs of the error message "first + number + line break + second + description".
struct ErrorLabels {
    QString first;
    QString second;
    bool lineBreak = true;   // off: the second label follows the number on the same line

    static ErrorLabels standard() { return {QStringLiteral("Error Number:"), QStringLiteral("Description:")}; }
    static ErrorLabels unbroken() { return {QStringLiteral("Error Number:"), QStringLiteral("Description:"), false}; }
    static ErrorLabels spaced() { return {QStringLiteral("Error Number: "), QStringLiteral("Description: ")}; }
    static ErrorLabels brief() { return {QStringLiteral("Error:"), QStringLiteral("Description:")}; }
    static ErrorLabels err() { return {QStringLiteral("Err.Number:"), QStringLiteral("Err.Description:")}; }

    QString format(const Failure &e) const
    {
        return first + e.number() + (lineBreak ? QStringLiteral("\n") : QString()) + second + e.description();
    }
};

// Shows the error with the exclamation icon (through the prompter).
void showError(const ErrorLabels &labels, const QString &title, const Failure &error);

// Failure style "report and end": runs f; on failure shows the message and returns false.
template <class F>
bool reportErrors(const ErrorLabels &labels, const QString &title, F &&f)
{
    try {
        f();
        return true;
    } catch (const Failure &e) {
        showError(labels, title, e);
    } catch (const std::exception &e) {
        showError(labels, title, Failure(QStringLiteral("0"), QString::fromUtf8(e.what())));
    }
    return false;
}

// Failure style "ignore and go on": runs one step; a failure skips just that step.
template <class F>
bool ignoreErrors(F &&f) noexcept
{
    try {
        f();
        return true;
    } catch (...) {
        return false;
    }
}

// Failure style "let it travel" needs no helper: the exception reaches the caller.
// Handlers that reach the database are connected with connectGuarded
// (foundation/guarded.h), which reports in the window's style; what still escapes
// a handler is only logged by Application::notify.

} // namespace ravlo
