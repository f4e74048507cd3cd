/*
 * Checks a run of several bank clients against the database they worked on. seedAccounts writes
 * the starting accounts, and Clients::start launches one client process per call, each writing a
 * tab-separated journal of the operations it began and ended. readJournals parses those journals
 * into JournalOp records keyed by op id. checkDatabase replays every operation that has log rows
 * onto the starting holdings and compares the result with the uwdlogs rows and the users' final
 * balances, returning one text line per mismatch. Exchange credits are recomputed with the
 * checker's own __int128 count of 10^-8 units rather than with Money.
 */
#include "support/bankchecks.h"

#include "foundation/db.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <optional>

namespace ravlo::test::bank {

namespace {

// One uwdlogs row. credited stays as text so that unitsOf can reject a malformed value instead of
// a conversion hiding it.
struct LogRow {
    qint64 userId = 0;
    QString trxid, description, toacc, credited;
    Money amount;
};

// The checker's own decimal arithmetic, apart from the program's Money: a
// plain decimal text in 10^-8 units, and a conversion rounded down.
using Units = __int128;

// Parses a plain non-negative decimal into 10^-8 units. For example, "9.5" splits into "9" and
// "5", the fraction is padded to "50000000", and the digits "950000000" give 950000000 units. The
// result is nullopt for an empty whole part (".5" or ""), for more than 8 fraction digits, or for
// any non-digit, including a minus sign. "10." is accepted as 1000000000.
std::optional<Units> unitsOf(const QString &text)
{
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? text : text.left(point);
    QString fraction = point < 0 ? QString() : text.mid(point + 1);
    if (whole.isEmpty() || fraction.size() > 8)
        return std::nullopt;
    fraction = fraction.leftJustified(8, QLatin1Char('0'));
    Units u = 0;
    for (const QChar c : whole + fraction) {
        if (!c.isDigit())
            return std::nullopt;
        u = u * 10 + c.digitValue();
    }
    return u;
}

// Multiplies before dividing, so the only truncation is the final division, which rounds down for
// non-negative values. For example, 100000000 units * 2 / 3 = 66666666, which is 0.66666666.
Units creditFor(Units amount, Units numerator, Units denominator) { return amount * numerator / denominator; }

// Pads to at least 9 digits so that there is always a whole digit. 5 becomes "000000005" and
// prints as "0.00000005", and 950000000 prints as "9.50000000". A negative value gets a leading
// minus.
QString unitsText(Units u)
{
    const bool negative = u < 0;
    if (negative)
        u = -u;
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(u % 10)));
        u /= 10;
    } while (u > 0);
    digits = digits.rightJustified(9, QLatin1Char('0'));
    return (negative ? QStringLiteral("-") : QString()) + digits.left(digits.size() - 8) + QLatin1Char('.')
        + digits.right(8);
}

} // namespace

// A file that cannot be opened reads as empty text, so a missing journal counts as having no
// lines.
QString fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Account i starts with 1000 + 250*i coins plus 0.12345678*i, and 1.5 + 0.25*i bitcoin. For
// example, i = 2 gives 1500.24691356 coins and 2.00000000 bitcoin. Holdings are keyed by the id
// Db::insert returns, and the ids are also kept as text for the clients' --accounts list.
Accounts seedAccounts(int count)
{
    Accounts a;
    for (int i = 0; i < count; ++i) {
        const Holding h{Money::fromUnits((1000 + 250 * i) * __int128(100000000) + 12345678 * i),
                        Money::fromUnits(150000000 + 25000000 * i)};
        const qint64 id = Db::insert(
            QStringLiteral("INSERT INTO users (username, balance, bitcoin, status, accnum) VALUES (?, ?, ?, '1', ?)"),
            {QStringLiteral("bank%1").arg(i), h.coins.toString(), h.bitcoin.toString(), QStringLiteral("BANK-%1").arg(i)});
        a.start.insert(id, h);
        a.ids << QString::number(id);
    }
    return a;
}

// The newline put in front lets an "end" on a journal's first line match "\nend\t" too. Repeated
// end lines are counted here as well, although readJournals reports them as problems.
int endedOps(const QStringList &journals)
{
    int n = 0;
    for (const QString &j : journals)
        n += int((QLatin1Char('\n') + fileText(j)).count(QLatin1String("\nend\t")));
    return n;
}

// Every operation the clients began, in journal order; what cannot be read goes to *problems.
QList<JournalOp> readJournals(const QStringList &journals, QStringList *problems)
{
    QList<JournalOp> ops;
    QHash<QString, qsizetype> byId;
    for (int client = 0; client < journals.size(); ++client) {
        const QStringList lines = fileText(journals.at(client)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &line : lines) {
            const QStringList f = line.split(QLatin1Char('\t'));
            if (f.value(0) == QLatin1String("begin") && f.size() == 7 && !byId.contains(f.at(1))) {
                JournalOp op;
                op.opId = f.at(1);
                op.kind = f.at(2);
                op.from = f.at(3).toLongLong();
                op.to = f.at(4).toLongLong();
                op.amount = Money::fromStored(f.at(5)).value_or(Money());
                op.direction = f.at(6);
                op.client = client;
                byId.insert(op.opId, ops.size());
                ops << op;
            } else if (f.value(0) == QLatin1String("end") && f.size() >= 3 && byId.contains(f.at(1))
                       && ops[byId.value(f.at(1))].outcome.isEmpty()) {
                ops[byId.value(f.at(1))].outcome = f.at(2);
                ops[byId.value(f.at(1))].detail = f.value(3);
            } else {
                *problems << QStringLiteral("journal %1: unreadable or repeated line: %2").arg(client).arg(line);
            }
        }
    }
    return ops;
}

bool isConnectionFailure(const JournalOp &op)
{
    // Outcomes are matched as whole strings, so "failed:2013x" would not count as a connection
    // failure.
    static const QStringList codes{QStringLiteral("failed:2002"), QStringLiteral("failed:2003"),
                                   QStringLiteral("failed:2006"), QStringLiteral("failed:2013"),
                                   QStringLiteral("failed:4031")};
    // An "unknown" outcome is grouped with the connection failures.
    return codes.contains(op.outcome) || op.outcome == QLatin1String("unknown");
}

QMap<QString, int> countOutcomes(const QList<JournalOp> &ops)
{
    QMap<QString, int> outcomes;
    for (const JournalOp &op : ops)
        ++outcomes[op.outcome.isEmpty() ? QStringLiteral("unfinished") : op.outcome];
    return outcomes;
}

// QMap iterates in key order, so {done: 3, refused: 1} gives " done 3 refused 1", with each entry
// led by a space.
QString tallyText(const QMap<QString, int> &outcomes)
{
    QString tally;
    for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it)
        tally += QStringLiteral(" %1 %2").arg(it.key()).arg(it.value());
    return tally;
}

QStringList checkDatabase(const QMap<qint64, Holding> &start, const QList<JournalOp> &ops, Money coinPrice,
                          Money bitcoinPrice)
{
    QStringList problems;
    QHash<QString, QList<LogRow>> rowsByOp;
    QSet<QString> trxids;
    const ResultSet logs =
        Db::query(QStringLiteral("SELECT user_id, trxid, amount, toacc, description, op_id, credited FROM uwdlogs"));
    for (int r = 0; r < logs.rowCount(); ++r) {
        LogRow row;
        row.userId = logs.text(r, 0).toLongLong();
        row.trxid = logs.text(r, 1);
        row.amount = Money::fromStored(logs.text(r, 2)).value_or(Money());
        row.toacc = logs.text(r, 3);
        row.description = logs.text(r, 4);
        row.credited = logs.text(r, 6);
        if (row.trxid.isEmpty() || trxids.contains(row.trxid))
            problems << QStringLiteral("trxid \"%1\" is empty or used twice").arg(row.trxid);
        trxids.insert(row.trxid);
        rowsByOp[logs.text(r, 5)] << row;
    }

    // Starting holdings are advanced by each recorded op, using the recomputed credit rather than
    // the stored one. This way a wrong credit shows up both in the row check and in the balances.
    QMap<qint64, Holding> expected = start;
    Money coinsIn, coinsOut, bitcoinIn, bitcoinOut;   // what exchanges added and took away
    QSet<QString> journaled;
    for (const JournalOp &op : ops) {
        journaled.insert(op.opId);
        const bool recorded = rowsByOp.contains(op.opId);
        const QString what = QStringLiteral("%1 %2 %3 -> %4 amount %5 (client %6) reported \"%7\" %8")
                                 .arg(op.opId, op.kind).arg(op.from).arg(op.to).arg(op.amount.toString())
                                 .arg(op.client).arg(op.outcome, op.detail);
        // "done" must have rows, while "refused" and any "failed..." outcome must have none. Other
        // outcomes, such as "unknown" or no end at all, may go either way and are replayed only
        // when rows exist.
        if (op.outcome == QLatin1String("done") && !recorded)
            problems << what + QStringLiteral(": not in the database");
        if ((op.outcome == QLatin1String("refused") || op.outcome.startsWith(QLatin1String("failed"))) && recorded)
            problems << what + QStringLiteral(": in the database all the same");
        if (!recorded)
            continue;
        const QList<LogRow> rows = rowsByOp.value(op.opId);
        if (op.kind == QLatin1String("send")) {
            const auto sent = std::count_if(rows.begin(), rows.end(), [&](const LogRow &r) {
                return r.description == QLatin1String("Sent Coin") && r.userId == op.from
                    && r.toacc == QString::number(op.to) && r.amount == op.amount;
            });
            const auto received = std::count_if(rows.begin(), rows.end(), [&](const LogRow &r) {
                return r.description == QLatin1String("Received Coin") && r.userId == op.to
                    && r.toacc == QString::number(op.from) && r.amount == op.amount;
            });
            // A send needs exactly two rows: a "Sent Coin" row on the sender naming the receiver,
            // and a "Received Coin" row on the receiver naming the sender, both for the op's
            // amount. Balances move even when this check fails.
            if (rows.size() != 2 || sent != 1 || received != 1)
                problems << what + QStringLiteral(": %1 log rows, %2 matching sent, %3 matching received")
                                       .arg(rows.size()).arg(sent).arg(received);
            expected[op.from].coins -= op.amount;
            expected[op.to].coins += op.amount;
        } else {
            if (rows.size() != 1 || rows.first().userId != op.from || rows.first().amount != op.amount
                || !rows.first().trxid.startsWith(QLatin1String("EXH-")))
                problems << what + QStringLiteral(": %1 log rows, not one EXH- row of the account and amount")
                                       .arg(rows.size());
            // R2B turns coins into bitcoin: the credit is amount * coinPrice / bitcoinPrice,
            // rounded down. For example, 10 coins at prices 2 and 3 gives
            // 1000000000*200000000/300000000 = 666666666, which is 6.66666666 bitcoin. The other
            // direction swaps the two prices.
            const bool toBitcoin = op.direction == QLatin1String("R2B");
            // What the prices say it is worth, rounded down, against what the row says was credited.
            const Units coin = *unitsOf(coinPrice.toString()), bitcoin = *unitsOf(bitcoinPrice.toString());
            const Units expect = creditFor(*unitsOf(op.amount.toString()), toBitcoin ? coin : bitcoin,
                                           toBitcoin ? bitcoin : coin);
            const std::optional<Units> stored = rows.isEmpty() ? std::nullopt : unitsOf(rows.first().credited);
            // A credit of zero or less is reported even if the row stores the same value.
            if (!stored || *stored != expect || expect <= 0)
                problems << what + QStringLiteral(": credited \"%1\", the prices give %2")
                                       .arg(rows.isEmpty() ? QString() : rows.first().credited, unitsText(expect));
            const Money credited = Money::fromUnits(expect);
            Holding &h = expected[op.from];
            if (toBitcoin) {
                h.coins -= op.amount;
                h.bitcoin += credited;
                coinsOut += op.amount;
                bitcoinIn += credited;
            } else {
                h.bitcoin -= op.amount;
                h.coins += credited;
                bitcoinOut += op.amount;
                coinsIn += credited;
            }
        }
    }
    // Rows carrying an op id that no journal began are reported, so a write no client accounts for
    // is not missed.
    for (auto it = rowsByOp.cbegin(); it != rowsByOp.cend(); ++it)
        if (!journaled.contains(it.key()))
            problems << QStringLiteral("%1 log rows with op id \"%2\" that no client began (first trxid %3)")
                            .arg(it.value().size()).arg(it.key(), it.value().first().trxid);

    const ResultSet users = Db::query(QStringLiteral("SELECT id, balance, bitcoin FROM users"));
    Money startCoins, startBitcoin, endCoins, endBitcoin;
    for (const Holding &h : start) {
        startCoins += h.coins;
        startBitcoin += h.bitcoin;
    }
    // The user count must match the seeded count, since every account is seeded and none is
    // expected to be added.
    if (users.rowCount() != start.size())
        problems << QStringLiteral("%1 accounts instead of %2").arg(users.rowCount()).arg(start.size());
    for (int r = 0; r < users.rowCount(); ++r) {
        const qint64 id = users.text(r, 0).toLongLong();
        // An unparsable balance becomes Money::maxValue(), so it cannot match what the log rows
        // expect.
        const Money coins = Money::fromStored(users.text(r, 1)).value_or(Money::maxValue());
        const Money bitcoin = Money::fromStored(users.text(r, 2)).value_or(Money::maxValue());
        endCoins += coins;
        endBitcoin += bitcoin;
        // An id that was not seeded gets a default Holding here.
        const Holding want = expected.value(id);
        if (coins.isNegative() || bitcoin.isNegative())
            problems << QStringLiteral("account %1 is negative: %2 coins, %3 bitcoin").arg(id).arg(coins.toString(), bitcoin.toString());
        if (coins != want.coins || bitcoin != want.bitcoin)
            problems << QStringLiteral("account %1 holds %2 coins and %3 bitcoin; its log rows say %4 and %5")
                            .arg(id).arg(coins.toString(), bitcoin.toString(), want.coins.toString(), want.bitcoin.toString());
    }
    // Sends move coins between accounts and do not change the total. Only exchanges change it, so
    // the end total must equal start - coinsOut + coinsIn; the same holds for bitcoin.
    if (endCoins != startCoins - coinsOut + coinsIn)
        problems << QStringLiteral("coins created (+) or lost (-): %1")
                        .arg((endCoins - (startCoins - coinsOut + coinsIn)).toString());
    if (endBitcoin != startBitcoin - bitcoinOut + bitcoinIn)
        problems << QStringLiteral("bitcoin created (+) or lost (-): %1")
                        .arg((endBitcoin - (startBitcoin - bitcoinOut + bitcoinIn)).toString());
    // Exchanges at these prices never add value: what everything is worth (in
    // 10^-16 of the prices' currency) ends no higher than it began.
    const auto worth = [&](const Money &coins, const Money &bitcoin) {
        // Each term multiplies two 10^-8 amounts, which gives 10^-16. That is why the report
        // divides by 100000000 before printing.
        return *unitsOf(coins.toString()) * *unitsOf(coinPrice.toString())
            + *unitsOf(bitcoin.toString()) * *unitsOf(bitcoinPrice.toString());
    };
    const Units made = worth(endCoins, endBitcoin) - worth(startCoins, startBitcoin);
    if (made > 0)
        problems << QStringLiteral("exchanges created value: %1 (in 10^-8 of a unit of price)")
                        .arg(unitsText(made / 100000000));
    return problems;
}

// Any client still running is killed and waited for, so that no QProcess is destroyed while its
// process runs.
Clients::~Clients()
{
    for (auto &p : m_procs)
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished();
        }
}

QString Clients::start(const QProcessEnvironment &env)
{
    // The client's index is the count of processes already started. That index names journal-c.txt
    // and client-c.out, is passed as --client, and is what output(c) expects.
    const int c = size();
    const QDir folder(m_w.folder);
    m_journals << folder.filePath(QStringLiteral("journal-%1.txt").arg(c));
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->setStandardOutputFile(folder.filePath(QStringLiteral("client-%1.out").arg(c)));
    p->start(QStringLiteral(RAVLO_BINARY_DIR "/tests/wallet/bank_client"),
             {QStringLiteral("--seed"), QString::number(m_w.seed), QStringLiteral("--client"), QString::number(c),
              QStringLiteral("--ops"), QString::number(m_w.ops), QStringLiteral("--accounts"),
              m_w.accounts.join(QLatin1Char(',')), QStringLiteral("--coin-price"), m_w.coinPrice.toString(),
              QStringLiteral("--bitcoin-price"), m_w.bitcoinPrice.toString(), QStringLiteral("--journal"),
              m_journals.last(), QStringLiteral("--deadline"), QString::number(m_w.deadlineSeconds)});
    // On success the result is an empty string; otherwise it is the process's error text. The
    // process and its journal path are kept either way, so indexes stay in step with size().
    const bool started = p->waitForStarted();
    const QString why = started ? QString() : p->errorString();
    m_procs.push_back(std::move(p));
    return why;
}

bool Clients::running() const
{
    // True while at least one client has not reached NotRunning.
    return std::any_of(m_procs.begin(), m_procs.end(), [](const auto &p) { return p->state() != QProcess::NotRunning; });
}

QString Clients::output(int c) const
{
    // Stdout and stderr were merged into this file in start. The result is empty if the file
    // cannot be read.
    return fileText(QDir(m_w.folder).filePath(QStringLiteral("client-%1.out").arg(c)));
}

} // namespace ravlo::test::bank
