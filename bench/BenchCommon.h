#pragma once
// What the benchmarks share: timing, medians and their command line.
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <vector>

namespace bench {

inline QString pad(qint64 n, int width = 8) { return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')); }

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

inline double timeMs(const std::function<void()> &fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    return double(t.nsecsElapsed()) / 1e6;
}

// --engines a,b --goods N --reps R --month M --history h1,h2 --dir <folder> --pg "<server items>".
// PostgreSQL is measured by default when STOCKDESK_TEST_PG names a server.
struct Options {
    QStringList engines{QStringLiteral("sqlite")};
    int goods = 5000, reps = 7, month = 10000;
    QList<qint64> history{100000, 1000000};
    QString dir, pg = qEnvironmentVariable("STOCKDESK_TEST_PG");

    void parse(const QStringList &args)
    {
        if (!pg.isEmpty())
            engines << QStringLiteral("postgresql");
        for (int i = 1; i + 1 < args.size(); i += 2) {
            const QString k = args.at(i), v = args.at(i + 1);
            if (k == QLatin1String("--engines")) engines = v.split(QLatin1Char(','));
            else if (k == QLatin1String("--goods")) goods = v.toInt();
            else if (k == QLatin1String("--reps")) reps = v.toInt();
            else if (k == QLatin1String("--month")) month = v.toInt();
            else if (k == QLatin1String("--dir")) dir = v;
            else if (k == QLatin1String("--pg")) pg = v;
            else if (k == QLatin1String("--history")) {
                history.clear();
                for (const QString &h : v.split(QLatin1Char(',')))
                    history << h.toLongLong();
            }
        }
    }
};

} // namespace bench
