#pragma once

// What the benchmarks share: the median of their timings and the databases they
// run on.
#include "foundation/db.h"

#include <QTemporaryDir>
#include <QVector>
#include <algorithm>

namespace ravlo::bench {

inline double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

// Opens (creating) a SQLite database in dir.
inline DbSettings openSqlite(const QTemporaryDir &dir)
{
    DbSettings s;
    s.path = dir.filePath(QStringLiteral("bench.sqlite"));
    DbError e;
    if (!Db::tryOpen(s, &e))
        throw e;
    return s;
}

// Opens the MariaDB server that RAVLO_BENCH_MYSQL_PORT (plus _USER, _PASSWORD,
// _NAME) names and brings its schema up to date; false when none is named.
inline bool openBenchMysql()
{
    if (qEnvironmentVariable("RAVLO_BENCH_MYSQL_PORT").isEmpty())
        return false;
    DbSettings m;
    m.driver = QStringLiteral("mysql");
    m.host = QStringLiteral("127.0.0.1");
    m.port = qEnvironmentVariable("RAVLO_BENCH_MYSQL_PORT").toInt();
    m.user = qEnvironmentVariable("RAVLO_BENCH_MYSQL_USER");
    m.password = qEnvironmentVariable("RAVLO_BENCH_MYSQL_PASSWORD");
    m.name = qEnvironmentVariable("RAVLO_BENCH_MYSQL_NAME");
    DbError e;
    if (!Db::tryOpen(m, &e))
        throw e;
    Db::migrate();
    return true;
}

} // namespace ravlo::bench
