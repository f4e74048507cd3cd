// Another client of the supplier entry (tst_masterentry_db): saves `count`
// suppliers, each under the code proposed to it, as the entry dialog does, over
// its own connection. Prints each saved code on a line; exit 1 on a failure.
#include "foundation/db.h"
#include "foundation/settings.h"
#include "masters/masterentrystore.h"

#include <QCoreApplication>
#include <cstdio>

using namespace ravlo;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = app.arguments().value(1).toInt();
    try {
        DbError e;
        if (!Db::tryOpen(Settings::current().db, &e))
            throw e;
        const EntryTable &t = MasterEntryStore::suppliers();
        for (int i = 0; i < count; ++i) {
            const QString proposed = MasterEntryStore::proposedCode(t);
            const QString saved = MasterEntryStore::insert(
                t, {{QStringLiteral("SupplierCD"), proposed}, {QStringLiteral("Description"), QStringLiteral("client")}},
                proposed, Db::newOperationId());
            std::printf("%s\n", qPrintable(saved));
            std::fflush(stdout);
        }
    } catch (const Failure &f) {
        std::fprintf(stderr, "%s %s\n", qPrintable(f.number()), qPrintable(f.description()));
        return 1;
    } catch (const std::exception &f) {
        std::fprintf(stderr, "%s\n", f.what());
        return 1;
    }
    return 0;
}
