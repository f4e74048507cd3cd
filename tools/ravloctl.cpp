// ravloctl: RAVLO's administration command. Uses the same settings as the program.
#include "foundation/db.h"
#include "foundation/settings.h"
#include "foundation/terminaltext.h"
#include "wallet/accountadmin.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <termios.h>
#include <unistd.h>

using namespace ravlo;

namespace {

// Runs RAVLO's administration commands: main takes the command word, hands the remaining arguments
// to one handler, and turns that handler's result or thrown error into an exit code from Exit.
// Each handler parses its options through parse, checks required values and opens the database
// through connect only after that, so a usage mistake never touches the database. Errors go to
// standard error through err with control characters escaped. promptHidden turns terminal echo off
// for a password and, through restoreTerminal, puts it back even if a signal ends the program
// mid-prompt.
enum Exit { Ok = 0, Failed = 1, Usage = 2 };

void out(const QString &s) { std::fprintf(stdout, "%s\n", qPrintable(s)); }
// Errors quote names, values and server texts: escaped, so they cannot drive the terminal.
void err(const QString &s) { std::fprintf(stderr, "ravloctl: %s\n", qPrintable(escapeControls(s))); }

// Printed to standard error with exit code Usage when no command is given, to standard output with
// Ok for a bare --help, and again after an unknown command.
const char *kUsage =
    "Usage: ravloctl <command> [options]\n"
    "\n"
    "Commands:\n"
    "  init-db               create the schema on the configured database (safe to repeat)\n"
    "  create-account        add a wallet account and print its id\n"
    "  set-price P           add a coin price\n"
    "  add-backoffice-user   add a back-office user (tbluser row)\n"
    "  demo                  create the schema and demo data; print the demo log-ins\n"
    "\n"
    "Settings come from the file named by RAVLO_CONFIG, else the standard location.\n"
    "Run 'ravloctl <command> --help' for a command's options.\n";

// The terminal as it was before a hidden prompt, put back also on Ctrl+C.
termios g_terminal;
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Called as a signal handler: puts the saved terminal back, then resets the signal to its default
// and raises it again, so the program still ends with the usual effect of that signal.
void restoreTerminal(int sig)
{
    tcsetattr(STDIN_FILENO, TCSANOW, &g_terminal);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Asks on the terminal without echo; nullopt when standard input is no terminal.
std::optional<QString> promptHidden(const char *prompt)
{
    // The current settings are saved into g_terminal before any handler is installed, so
    // restoreTerminal never restores an unset state.
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &g_terminal) != 0)
        return std::nullopt;
    termios quiet = g_terminal;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    for (int sig : kEndingSignals)
        std::signal(sig, restoreTerminal);
    // TCSAFLUSH also discards input typed before this point, so earlier keystrokes do not become
    // part of the password.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    // Only now the prompt: what is typed after it is neither echoed nor flushed.
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    char *typed = nullptr;
    size_t size = 0;
    const ssize_t n = getline(&typed, &size, stdin);
    // getline returns -1 at end of input; that case and an empty read give an empty string, not
    // nullopt.
    QString line = n > 0 ? QString::fromLocal8Bit(typed, n) : QString();
    if (line.endsWith(QLatin1Char('\n')))
        line.chop(1);
    // The buffer is wiped over its whole allocated size before it is freed, so the typed password
    // is not left in released memory.
    if (typed)
        explicit_bzero(typed, size);
    std::free(typed);
    // Echo comes back and the handlers return to default only after the read, in the reverse order
    // of setting them up.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_terminal);
    for (int sig : kEndingSignals)
        std::signal(sig, SIG_DFL);
    // With echo off, the Enter key was not shown, so the newline is written here to end the prompt
    // line.
    std::fputc('\n', stderr);
    return line;
}

bool connect()
{
    DbError e;
    if (Db::tryOpen(Settings::current().db, &e)) {
        return true;
    }
    // Prints the number and description of the error that Db::tryOpen filled in.
    err(QStringLiteral("cannot open the database (%1): %2").arg(e.number(), e.description()));
    return false;
}

// Parses a subcommand's arguments; returns false (after printing) on --help or error.
bool parse(QCommandLineParser &p, const QStringList &args, const QString &description, int *exitCode)
{
    p.setApplicationDescription(description);
    p.addHelpOption();
    // A parse error gives exit code Usage and --help gives Ok; in both cases the handler returns
    // at once without opening the database.
    if (!p.parse(args)) {
        err(p.errorText());
        *exitCode = Usage;
        return false;
    }
    if (p.isSet(QStringLiteral("help"))) {
        out(p.helpText());
        *exitCode = Ok;
        return false;
    }
    return true;
}

int initDb(const QStringList &args)
{
    QCommandLineParser p;
    int rc = Ok;
    if (!parse(p, args, QStringLiteral("Creates the RAVLO schema on the configured database; repeating it changes nothing."), &rc))
        return rc;
    if (!connect())
        return Failed;
    Db::migrate();
    out(QStringLiteral("schema ready (%1)").arg(Settings::current().db.isMysql() ? QStringLiteral("mysql")
                                                                                 : escapeControls(Settings::current().db.path)));
    return Ok;
}

int createAccount(const QStringList &args)
{
    QCommandLineParser p;
    const QList<QCommandLineOption> opts{
        {QStringLiteral("username"), QStringLiteral("Login name (required)."), QStringLiteral("U")},
        {QStringLiteral("password"),
         QStringLiteral("Password. Given here it can be seen by other users of the machine (process list) and "
                        "stays in the shell history: - reads it from standard input instead, and without "
                        "--password it is asked for on the terminal, twice, without echo."),
         QStringLiteral("P")},
        {QStringLiteral("email"), QStringLiteral("E-mail address (required)."), QStringLiteral("E")},
        {QStringLiteral("first"), QStringLiteral("First name (required)."), QStringLiteral("F")},
        {QStringLiteral("last"), QStringLiteral("Last name (required, may be empty)."), QStringLiteral("L")},
        {QStringLiteral("balance"), QStringLiteral("Coin balance, default 0."), QStringLiteral("B"), QStringLiteral("0")},
        {QStringLiteral("bitcoin"), QStringLiteral("Bitcoin balance, default 0."), QStringLiteral("X"), QStringLiteral("0")},
        {QStringLiteral("accnum"), QStringLiteral("Account number; generated when left out."), QStringLiteral("A")},
        {QStringLiteral("inactive"), QStringLiteral("Create the account inactive.")},
        {QStringLiteral("plain-password"), QStringLiteral("Store the password as a legacy plain value.")},
    };
    p.addOptions(opts);
    int rc = Ok;
    if (!parse(p, args, QStringLiteral("Adds a wallet account and prints its id."), &rc))
        return rc;
    // A password is asked for only when --password is absent and standard input is a terminal;
    // otherwise --password must be given.
    const bool prompt = !p.isSet(QStringLiteral("password")) && isatty(STDIN_FILENO);
    for (const char *required : {"username", "password", "email", "first", "last"}) {
        // The password check is waived only when it will be prompted for; for example, with input
        // piped and no --password, the run ends with Usage.
        if (!p.isSet(QString::fromLatin1(required)) && !(prompt && qstrcmp(required, "password") == 0)) {
            err(QStringLiteral("--%1 is required (see ravloctl create-account --help)").arg(QString::fromLatin1(required)));
            return Usage;
        }
    }
    NewAccount a;
    a.username = p.value(QStringLiteral("username"));
    a.password = p.value(QStringLiteral("password"));
    // Both entries must match or the command fails before connecting, so nothing is written.
    // "--password -" reads one line from standard input instead.
    if (prompt) {
        a.password = promptHidden("Password: ").value_or(QString());
        if (promptHidden("Password again: ").value_or(QString()) != a.password) {
            err(QStringLiteral("the two passwords differ; nothing was created"));
            return Failed;
        }
    } else if (a.password == QLatin1String("-")) {
        QTextStream in(stdin);
        a.password = in.readLine();
    }
    a.email = p.value(QStringLiteral("email"));
    a.firstname = p.value(QStringLiteral("first"));
    a.lastname = p.value(QStringLiteral("last"));
    a.balance = p.value(QStringLiteral("balance"));
    a.bitcoin = p.value(QStringLiteral("bitcoin"));
    a.accnum = p.value(QStringLiteral("accnum"));
    a.active = !p.isSet(QStringLiteral("inactive"));
    a.plainPassword = p.isSet(QStringLiteral("plain-password"));
    // The database is opened only after every value is gathered, so a usage error or a wrong
    // second entry leaves it untouched.
    if (!connect())
        return Failed;
    // Prints the id returned for the new account.
    out(QString::number(AccountAdmin::createAccount(a)));
    return Ok;
}

int setPrice(const QStringList &args)
{
    QCommandLineParser p;
    p.addPositionalArgument(QStringLiteral("P"), QStringLiteral("The price, a plain decimal number such as 2.25."));
    int rc = Ok;
    if (!parse(p, args, QStringLiteral("Adds a row to the coin price list."), &rc))
        return rc;
    // Exactly one price must be given; the text is passed on unchanged, without a numeric check
    // here.
    if (p.positionalArguments().size() != 1) {
        err(QStringLiteral("set-price takes exactly one price"));
        return Usage;
    }
    if (!connect())
        return Failed;
    AccountAdmin::addPrice(p.positionalArguments().constFirst());
    return Ok;
}

int addBackOfficeUser(const QStringList &args)
{
    QCommandLineParser p;
    const QList<QCommandLineOption> opts{
        {QStringLiteral("code"), QStringLiteral("User code, e.g. USR-00003 (required)."), QStringLiteral("C")},
        {QStringLiteral("username"), QStringLiteral("The wallet user name (required)."), QStringLiteral("U")},
        {QStringLiteral("fullname"), QStringLiteral("Full name (required)."), QStringLiteral("N")},
        {QStringLiteral("designation"), QStringLiteral("User type, default Administrator."), QStringLiteral("D"), QStringLiteral("Administrator")},
        {QStringLiteral("status"), QStringLiteral("ACTIVE (default) or INACTIVE."), QStringLiteral("S"), QStringLiteral("ACTIVE")},
    };
    p.addOptions(opts);
    int rc = Ok;
    if (!parse(p, args, QStringLiteral("Adds a back-office user; an ACTIVE one may open the back office."), &rc))
        return rc;
    // Designation and status always carry values, from the user or from the defaults Administrator
    // and ACTIVE, so only these three are checked.
    for (const char *required : {"code", "username", "fullname"}) {
        if (!p.isSet(QString::fromLatin1(required))) {
            err(QStringLiteral("--%1 is required (see ravloctl add-backoffice-user --help)").arg(QString::fromLatin1(required)));
            return Usage;
        }
    }
    if (!connect())
        return Failed;
    // The values are passed in the order code, user name, full name, designation, status.
    AccountAdmin::addBackOfficeUser({p.value(QStringLiteral("code")), p.value(QStringLiteral("username")),
                                     p.value(QStringLiteral("fullname")), p.value(QStringLiteral("designation")),
                                     p.value(QStringLiteral("status"))});
    return Ok;
}

int demo(const QStringList &args)
{
    QCommandLineParser p;
    int rc = Ok;
    if (!parse(p, args,
               QStringLiteral("Creates the schema and demo data and prints the demo log-ins. "
                              "On a database that has them already, gives the demo accounts new passwords."),
               &rc))
        return rc;
    if (!connect())
        return Failed;
    // The schema is created before seeding, so demo works on an empty database.
    Db::migrate();
    const auto creds = AccountAdmin::seedDemo();
    // Each log-in is printed with its password; the account named "demo" is labelled Demo account
    // and every other one Other account.
    for (const auto &c : creds)
        out(QStringLiteral("%1  user name: %2   password: %3")
                .arg(c.username == QLatin1String("demo") ? QStringLiteral("Demo account")
                                                         : QStringLiteral("Other account"),
                     c.username, c.password));
    return Ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Both names are set before any handler reads the settings, so their location is worked out
    // from these names.
    QCoreApplication::setApplicationName(QStringLiteral("ravlo"));
    QCoreApplication::setOrganizationName(QStringLiteral("ravlo"));
    QStringList args = app.arguments();
    if (args.size() < 2 || args.at(1) == QLatin1String("--help") || args.at(1) == QLatin1String("-h")) {
        std::fputs(kUsage, args.size() < 2 ? stderr : stdout);
        return args.size() < 2 ? Usage : Ok;
    }
    // Only the command word is taken out; the program name stays first, where QCommandLineParser
    // expects it.
    const QString command = args.takeAt(1);
    try {
        if (command == QLatin1String("init-db"))
            return initDb(args);
        if (command == QLatin1String("create-account"))
            return createAccount(args);
        if (command == QLatin1String("set-price"))
            return setPrice(args);
        if (command == QLatin1String("add-backoffice-user"))
            return addBackOfficeUser(args);
        if (command == QLatin1String("demo"))
            return demo(args);
    } catch (const DbError &e) {
        err(QStringLiteral("%1 (error %2)").arg(e.description(), e.number()));
        return Failed;
    } catch (const std::exception &e) {
        err(QString::fromUtf8(e.what()));
        return Failed;
    }
    // Reached only when no command matched; returns Usage after printing the command list.
    err(QStringLiteral("unknown command \"%1\"").arg(command));
    std::fputs(kUsage, stderr);
    return Usage;
}
