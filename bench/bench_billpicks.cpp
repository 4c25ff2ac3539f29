// The pick dialogs of the bill windows over a large account set: 20,000 goods, two stores with
// two shelves each, and balance rows for 36 periods (three years). Opening the goods-stock and
// the shelf-stock picks reads the open period's balances only, so their time stays flat as the
// history grows.
//   bench_billpicks [--engines sqlite,postgresql] [--goods N] [--reps R]
#include "BenchCommon.h"
#include "bills/PickDialogs.h"
#include "db/Connection.h"
#include "schema/AccountSet.h"
#include "schema/procedures/Procedures.h"
#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>

using sd::db::Connection;

// Builds one large account set per engine and then times how long each of the three pick dialog
// modes takes to open on it. It prints the median time for each mode.
int main(int argc, char **argv)
{
    // The platform must be set before QApplication is constructed, because it is chosen then. With
    // it, the dialogs can be built without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // These defaults are set before parse(), so any values given on the command line replace them.
    bench::Options opt;
    opt.goods = 20000;
    opt.reps = 5;
    opt.parse(app.arguments());
    sd::schema::registerProcedures();
    // Serves as the SQLite data folder when --dir is not given. It is removed when main returns.
    QTemporaryDir dir;
    for (const QString &engine : opt.engines) {
        // PostgreSQL uses the --pg items, or the environment value that Options reads. SQLite gets
        // a data folder.
        const QString server = engine == QLatin1String("postgresql")
                                   ? opt.pg
                                   : QStringLiteral("Provider=SQLite;Data Source=") + (opt.dir.isEmpty() ? dir.path() : opt.dir);
        QString items = server;
        // Bare PostgreSQL items get the provider in front, for example "Host=x" becomes
        // "Provider=PostgreSQL;Host=x".
        if (engine == QLatin1String("postgresql") && !items.contains(QLatin1String("Provider")))
            items = QStringLiteral("Provider=PostgreSQL;") + items;
        sd::schema::AccountSetOptions o;
        o.code = QStringLiteral("benchpicks");
        o.name = QStringLiteral("bench");
        sd::schema::createAccountSet(items, o);
        Connection c(sd::schema::accountConnectionString(items, o.code));
        c.open();
        c.execute(QStringLiteral("UPDATE ACCINFO SET STATUS = 1"));
        // The open period is 202612, the last of the 36 periods written below, and the dialogs are
        // opened with that period.
        c.execute(QStringLiteral("UPDATE ACCOPTIONS SET optionvalue = '202612' WHERE optionname = 'YYYYMM'"));
        // All goods and balance rows go in one transaction, committed after the period loop.
        c.beginTrans();
        c.execute(QStringLiteral("INSERT INTO STORE (STOREID, CODE, STORENAME) VALUES ('01', '01', 'A'), ('02', '02', 'B')"));
        c.execute(QStringLiteral("INSERT INTO HUOJIA (HUOJIAID, CODE) VALUES ('H1', 'H1'), ('H2', 'H2')"));
        // Goods are inserted 500 rows per statement. For example, 20,000 goods take 40 statements,
        // and qMin trims the last batch when the count is not a multiple of 500.
        for (int g = 0; g < opt.goods; g += 500) {
            QStringList values;
            for (int i = g; i < qMin(opt.goods, g + 500); ++i)
                values << QStringLiteral("('G%1', 'C%1', '货品%1', 1, 0)").arg(bench::pad(i, 6));
            c.execute(QStringLiteral("INSERT INTO GOODS (GoodsID, CODE, NAME, INF_COSTINGTYPEID, APRICE) VALUES ") + values.join(','));
        }
        // Every goods on one shelf of a store in each of 36 periods.
        for (int p = 0; p < 36; ++p) {
            // Builds the period code: p = 0 gives "202401", p = 13 gives "202502" and p = 35 gives
            // "202612".
            const QString period = QStringLiteral("%1%2").arg(2024 + p / 12).arg(p % 12 + 1, 2, 10, QLatin1Char('0'));
            for (int g = 0; g < opt.goods; g += 500) {
                QStringList values;
                for (int i = g; i < qMin(opt.goods, g + 500); ++i)
                    values << QStringLiteral("('%1', '0%2', 'H%2', 'G%3', %4, 0, 0, 0, 0, 0)")
                                  .arg(period).arg(i % 2 + 1).arg(bench::pad(i, 6)).arg(i % 7 + 1);
                c.execute(QStringLiteral("INSERT INTO STOCKBALANCE (YYYYMM, STOREID, HUOJIAID, GOODSID, QUANTITY, AMT, INQTY, INAMT, OUTQTY, OUTAMT) VALUES ")
                          + values.join(','));
            }
        }
        c.commit();
        std::printf("== %s: %d goods, 36 periods of balances\n", qPrintable(engine), opt.goods);
        using Mode = sd::bills::TStockPickDialog::Mode;
        // A new dialog is built on every repetition, so each timing includes opening its list.
        for (auto [mode, name] : {std::pair{Mode::GoodsStock, "goods-stock pick (all stores)"},
                                  std::pair{Mode::ShelfStock, "shelf-stock pick (first store)"},
                                  std::pair{Mode::GoodsImport, "goods import list"}}) {
            std::vector<double> t;
            int rows = 0;
            for (int r = 0; r < opt.reps; ++r)
                t.push_back(bench::timeMs([&] {
                    sd::bills::TStockPickDialog d(mode, &c, QStringLiteral("202612"));
                    // The row count printed is the one from the last repetition.
                    rows = d.list()->recordCount();
                }));
            std::printf("  %-34s %6d rows  median %8.1f ms\n", name, rows, bench::median(t));
        }
        // The PostgreSQL database is dropped through a connection to the postgres database. The
        // set's own connection is closed first.
        if (engine == QLatin1String("postgresql")) {
            c.close();
            Connection admin(sd::schema::accountConnectionString(items, QStringLiteral("postgres")));
            admin.open();
            admin.execute(QStringLiteral("DROP DATABASE IF EXISTS benchpicks WITH (FORCE)"));
        }
    }
    return 0;
}
