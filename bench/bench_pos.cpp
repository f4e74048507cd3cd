// The sale screen's two hot paths:
// - the item look-up's search as you type over 100,000 products: each keystroke's
//   query and list refill (target: median <= 50 ms), on SQLite, and on MariaDB
//   when RAVLO_BENCH_MYSQL_PORT (plus _USER, _PASSWORD, _NAME) is set;
// - a sale of 500 lines: adding one more line and recomputing the total
//   (target <= 5 ms).
//
//   build/bench/bench_pos [products]
#include "benchsupport.h"
#include "foundation/db.h"
#include "foundation/reportview.h"
#include "sales/frmlookup.h"
#include "sales/frmpos.h"
#include "sales/salesbook.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <algorithm>
#include <cstdio>

using namespace ravlo;
using ravlo::bench::median;

namespace {

// Exactly 26 words, one per letter: seed picks them with % 26, so the list must keep that length.
const char *kWords[] = {"Apple", "Bread", "Candle", "Detergent", "Eggs", "Flour", "Garlic", "Honey", "Ink", "Juice",
                        "Ketchup", "Lemon", "Milk", "Noodles", "Oil", "Pepper", "Quinoa", "Rice", "Soap", "Tea",
                        "Umbrella", "Vinegar", "Water", "Xylitol", "Yogurt", "Zucchini"};

// sendEvent delivers both events synchronously, so the widget's key handlers have finished before
// press returns and a timer around it covers their work.
void press(QWidget *w, int key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &up);
}

// Codes are zero-padded to ten digits, so 4321 becomes "0000004321"; seeding and typing both use
// this, so typed codes match stored rows.
QString code(int i) { return QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0')); }

void seed(int products)
{
    // Clearing first keeps the table at exactly `products` rows, since saleLines and then lookUp
    // each seed the same SQLite database.
    Db::ExecuteCommand(QStringLiteral("DELETE FROM tblproduct"));
    // All inserts run inside one Db::transaction call rather than as separate statements.
    Db::transaction([&] {
        QSqlQuery q(Db::connection());
        q.prepare(QStringLiteral("INSERT INTO tblproduct (ProductCD, Description, UnitPrice, SellingPrice, Status, "
                                 "Remarks, StockonHand) VALUES (?, ?, ?, ?, 'ACTIVE', '', 10)"));
        for (int i = 1; i <= products; ++i) {
            // Descriptions spread over the alphabet, then over sizes and numbers.
            const QString description = QStringLiteral("%1 %2 %3g")
                                            .arg(QLatin1String(kWords[(i * 7) % 26]),
                                                 QString::fromLatin1(kWords[(i / 26) % 26]).toLower())
                                            .arg(i % 997);
            // For i = 1 the description is "Honey apple 1g" (kWords[7], then kWords[0] lowered,
            // then 1 % 997) and the price is "2.01"; the same price fills UnitPrice and
            // SellingPrice.
            const QString price = QStringLiteral("%1.%2").arg(1 + i % 5000).arg(i % 100, 2, 10, QLatin1Char('0'));
            q.bindValue(0, code(i));
            q.bindValue(1, description);
            q.bindValue(2, price);
            q.bindValue(3, price);
            // A failed insert throws, ending the run; main prints the error and returns 1.
            if (!q.exec())
                throw DbError(q.lastError().nativeErrorCode(), q.lastError().text());
        }
    });
}

// A cashier typing a code and a description, key by key.
void lookUp(const char *backend, int products)
{
    seed(products);
    frmPOS pos;
    // pos lives on the stack, so it must not delete itself when closed.
    pos.setAttribute(Qt::WA_DeleteOnClose, false);
    QElapsedTimer opening;
    opening.start();
    // Only the look-up's construction is timed here; it is reported as opening with all products.
    frmLookUp look(&pos);
    const double openMs = opening.nsecsElapsed() / 1e6;
    look.show();
    struct Typing { const char *field; QString text; };
    // With the default 100,000 products the code typed is "0000054321", so each key narrows the
    // matches one digit further.
    const Typing typing[] = {{"ProductCD", code(products / 2 + 4321)}, {"Description", QStringLiteral("Honey rice 42")}};
    for (const Typing &t : typing) {
        look.cboFields->setCurrentText(QString::fromLatin1(t.field));
        QVector<double> keys;
        QVector<int> shown;
        // Three rounds per field give the median; row counts are taken from the first round only.
        for (int round = 0; round < 3; ++round) {
            for (qsizetype n = 1; n <= t.text.size(); ++n) {
                // The text is set before the timer starts, so only search() and the layout it
                // causes are measured.
                look.txtSearch->setText(t.text.left(n));
                QElapsedTimer timer;
                timer.start();
                look.search();
                QCoreApplication::processEvents();   // the list lays itself out
                keys << timer.nsecsElapsed() / 1e6;
                if (round == 0)
                    shown << look.lvList->rowCount();
            }
        }
        QStringList counts;
        for (int c : shown)
            counts << QString::number(c);
        std::printf("%-8s look-up %-11s typing \"%s\": median %.1f ms a keystroke, slowest %.1f ms "
                    "(target median <= 50); rows shown per key: %s\n",
                    backend, t.field, qPrintable(t.text), median(keys), *std::max_element(keys.begin(), keys.end()),
                    qPrintable(counts.join(QLatin1Char(' '))));
    }
    // Where the time of the widest keystroke goes: the query and its texts, then the list.
    QVector<double> query, fill;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        // With every code zero-padded to ten digits, "0" matches all products, giving the widest
        // result for splitting query time from list fill.
        const QVector<QStringList> rows = SalesBook::lookUp(QStringLiteral("ProductCD"), QStringLiteral("0"));
        query << timer.nsecsElapsed() / 1e6;
        timer.restart();
        look.FillListview(rows);
        QCoreApplication::processEvents();
        fill << timer.nsecsElapsed() / 1e6;
    }
    std::printf("%-8s look-up \"0\" (every product): query and texts %.1f ms, list fill %.1f ms\n", backend,
                median(query), median(fill));
    std::printf("%-8s look-up opening with all %d products: %.1f ms\n", backend, products, openMs);
}

// 500 lines on the screen, then one more: the line and the total.
void saleLines()
{
    // Codes 1 to 600 must exist for the loop below to find each one.
    seed(600);
    frmPOS pos;
    pos.setAttribute(Qt::WA_DeleteOnClose, false);
    pos.show();
    press(pos.txtProductCD, Qt::Key_F1);
    QVector<double> adds;
    for (int i = 1; i <= 600; ++i) {
        pos.txtProductCD->setText(code(i));
        press(pos.txtProductCD, Qt::Key_Return);
        pos.txtQuantity->setText(QStringLiteral("1.5"));
        QElapsedTimer timer;
        timer.start();
        // Only this Return on the quantity box is timed, not entering the code or setting the
        // quantity text.
        press(pos.txtQuantity, Qt::Key_Return);   // validate, add the line, total, clear the boxes
        QCoreApplication::processEvents();           // and show it
        const double ms = timer.nsecsElapsed() / 1e6;
        if (i > 500)
            adds << ms;
    }
    std::printf("sale with 500 lines: adding a line and the total, median %.3f ms, slowest %.3f ms (target <= 5); "
                "%d lines, total %s\n",
                median(adds), *std::max_element(adds.begin(), adds.end()), pos.lvList->rowCount(),
                qPrintable(pos.lblTotalAmount->text()));
}

} // namespace

int main(int argc, char *argv[])
{
    // Defaults to the offscreen platform so the benchmark runs without a display, while keeping
    // any platform already set.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // A non-numeric argument gives 0 products.
    const int products = argc > 1 ? std::atoi(argv[1]) : 100000;
    try {
        QTemporaryDir dir;
        bench::openSqlite(dir);
        // saleLines runs first because lookUp's seed replaces its 600 products with the full
        // count.
        saleLines();
        lookUp("sqlite", products);
        Db::close();

        // The MariaDB pass repeats only the look-up; the sale-line timing runs on SQLite alone.
        if (bench::openBenchMysql())
            lookUp("mariadb", products);
    } catch (const Failure &e) {
        std::fprintf(stderr, "bench_pos: %s %s\n", qPrintable(e.number()), qPrintable(e.description()));
        return 1;
    }
    return 0;
}
