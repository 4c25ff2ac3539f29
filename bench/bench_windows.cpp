// The path a clerk takes, run by hand (never part of the test suite), offscreen.
//
//   bench_windows [--engines sqlite,postgresql] [--goods N] [--history 1000000] [--month M]
//                 [--reps R] [--lines 1000] [--dir <data folder>] [--pg "<server items>"]
//
// On an account set with `history` earlier journal rows (bulk-loaded, then checked) and an open
// month of about M journal rows booked through the procedures, it times in interleaved
// repetitions:
//   - opening each stock window and each bill report window by name through the window registry
//     (forms::openWindow, as the main window does), with the data module's look-ups, the month as
//     date range, running it (汇总 / 查询) and painting it once; beside it the window's own
//     procedure or query run bare on the same engine, so the ratio is what the window adds;
//   - a bill of `lines` lines entered through the bill engine's cached datasets, saved and
//     tallied (the stock test of every line included), beside the tally procedure of the same
//     bill written directly plus a bare insert of its lines; goal <= 2. Then a bill of as many
//     lines entered the same way in the outbound bill window itself, shown, for comparison.
#include "BenchCommon.h"
#include "BenchHistory.h"
#include "app/DmData.h"
#include "bills/FormDoubleTable.h"
#include "db/DataSet.h"
#include "db/StoredProc.h"
#include "forms/Session.h"
#include "forms/WindowRegistry.h"
#include "reports/BillReports.h"
#include "schema/procedures/Procedures.h"
#include "services/DBOperation.h"
#include "services/DialogService.h"
#include "services/Global.h"
#include "stock/StockWindows.h"
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

using sd::db::Connection;
using sd::db::DataSet;

namespace {

using bench::median;
using bench::pad;
using bench::timeMs;

// Every message box answers Yes (the stock test's question) and is counted.
class AnswerYes : public sd::services::MessageBoxService {
public:
    // Every box shown raises this count; clerkBill and windowBill read it before and after their
    // timed step, so boxes from one step are never charged to another.
    int shown = 0;
    // Answers Yes to any request without reading it, so the stock test's question about a short
    // line lets the tally go on offscreen instead of waiting for a click.
    QMessageBox::StandardButton show(const sd::services::MessageBoxRequest &) override
    {
        ++shown;
        return QMessageBox::Yes;
    }
};

// Timing samples per measure name, plus the row count of each window's latest run; rows is
// overwritten every repetition, so the printout shows the last count.
struct Figures {
    std::map<QString, std::vector<double>> samples;
    std::map<QString, int> rows;
    void add(const QString &k, double ms) { samples[k].push_back(ms); }
    // The median of a name's samples, or 0 for a name never added; the printout takes a bare
    // median of 0 as no baseline and prints "-" for the ratio.
    double med(const QString &k) const { auto it = samples.find(k); return it == samples.end() ? 0 : median(it->second); }
};

// Each name must be known to the registry and to stockWindowSettingsFor, whose result main
// dereferences to find the bare procedure.
const QStringList kStockWindows{QStringLiteral("FormSTORELEDGER"), QStringLiteral("FormSTORELEDGERHUOJIA"),
                                QStringLiteral("FormSTORELEDGERLCODE"), QStringLiteral("FormSTOREHZB"),
                                QStringLiteral("FormSTOREHZBLCODE"), QStringLiteral("FormSTOREMXB")};

// Sets date editors named as a range start to January 1, 2024 and those named as a range end to
// January 31, 2024, covering both naming styles; any other date editor keeps its date.
void setMonth(QWidget *w)
{
    for (QDateEdit *d : w->findChildren<QDateEdit *>()) {
        const QString n = d->objectName();
        if (n == QLatin1String("DateBegin") || n == QLatin1String("DateTimePicker1"))
            d->setDate(QDate(2024, 1, 1));
        else if (n == QLatin1String("DateEnd") || n == QLatin1String("DateTimePicker2"))
            d->setDate(QDate(2024, 1, 31));
    }
}

// A stock window opened by name, run and painted; returns its row count.
int openStockWindow(const QString &name, QList<QPair<QString, QVariant>> *params)
{
    // Goes through the opener installed in main, which creates, sizes and shows the window, so the
    // first layout is inside the timing.
    QWidget *w = sd::forms::openWindow(name);
    auto *form = qobject_cast<sd::stock::TFormStockReport *>(w);
    // A name the registry lacks makes the opener return null, and the cast of null is null too, so
    // that case throws here as well.
    if (!form)
        throw std::runtime_error(("no stock window " + name).toStdString());
    setMonth(form);
    form->runReport();
    // Renders the window once into a pixmap, so painting the filled grid is part of the timed
    // open.
    form->grab();
    const int rows = form->rows()->recordCount();
    *params = form->lastParameters();
    // Deleted inside the timed call, so tearing the window down counts toward its time.
    delete form;
    return rows;
}

// Runs the procedure with the parameters in the given order and returns its result's row count;
// main uses it as a stock window's bare baseline.
int runProcedure(Connection &c, const QString &name, const QList<QPair<QString, QVariant>> &params)
{
    sd::db::StoredProc p(&c);
    p.setProcedureName(name);
    for (const auto &[k, v] : params)
        p.setParam(k, v);
    p.execProc();
    return p.result()->recordCount();
}

// A bill report window opened by name, its date filter ticked for the month, run and painted.
int openReportWindow(const QString &name, QString *sql)
{
    QWidget *w = sd::forms::openWindow(name);
    auto *form = qobject_cast<sd::reports::TFormBillReport *>(w);
    if (!form)
        throw std::runtime_error(("no report window " + name).toStdString());
    // Only windows that have a date check box get it ticked; setMonth then sets the range it
    // enables.
    if (form->dateCheck())
        form->dateCheck()->setChecked(true);
    setMonth(form);
    form->run();
    form->grab();
    const int rows = form->result()->recordCount();
    *sql = form->member().family == sd::reports::Family::CategorySummary ? QString() : form->result()->sql();
    delete form;
    return rows;
}

// Runs the SQL and reads every column of every row as text, so the baseline pays for fetching
// values as a window filling its grid does; returns the row count.
int readAll(Connection &c, const QString &sql)
{
    QSqlQuery q = c.exec(sql);
    int n = 0;
    const int cols = q.record().count();
    double sink = 0;
    while (q.next()) {
        ++n;
        for (int i = 0; i < cols; ++i)
            sink += q.value(i).toString().size();
    }
    // The sum is used so the reads cannot be dropped as dead code; string sizes are never
    // negative, so the row count is what comes back.
    return sink < 0 ? -1 : n;
}

// One bill window's engine: header and lines in cached datasets, wired as a bill window wires it.
struct BillRig {
    DataSet master, detail;
    sd::services::TDBOperation op;
    BillRig(Connection &c, sd::app::TDmData &dm)
        : master(&c), detail(&c)
    {
        master.setUpdateMode(sd::db::UpdateMode::Cached);
        // Only the open period's headers are loaded into the cached master.
        master.setSql(QStringLiteral("select * from STOREQTCKM where  YYYYMM = '%1'ORDER BY CODE").arg(bench::kPeriod));
        detail.setUpdateMode(sd::db::UpdateMode::Cached);
        detail.setSql(QStringLiteral(" select * from STOREQTCKD where BILLID=:BILLID ORDER BY ITEMNO"));
        // Linked by BILLID, so the detail's :BILLID parameter follows the master's current header.
        detail.setMaster(&master, QStringLiteral("BILLID"));
        for (const char *f : {"goodsCODE", "goodsname", "unit", "SPECNAME"})
            detail.addCalculatedField(QLatin1String(f));
        // The four calculated fields are filled by the data module for each detail row; the lambda
        // keeps a reference, so dm must outlive the rig.
        detail.calcFields = [&dm](DataSet &d) { dm.FillGoodsFields(d); };
        op.AConnection = &c;
        op.mDataSet = &master;
        op.dDataSet = &detail;
        op.MasterTableName = QStringLiteral("STOREQTCKM");
        op.DetailTableName = QStringLiteral("STOREQTCKD");
        // QC, outflow -1 and bill type 10 match the outbound kind that procedurePath writes
        // through the bill writer, so both paths book the same kind of bill.
        op.StrFlagDH = QStringLiteral("QC");
        op.INOUTFLAG = -1;
        op.BillType = 10;
        op.USERNAME = QStringLiteral("张三");
        op.CURRYYYYMM = bench::kPeriod;
        op.LoginDate = QDate(2024, 1, 28);
        // The hooks let the operation object fill defaults whenever NewBill or AddLine inserts a
        // record; they capture this, so a BillRig must not be copied or moved after construction.
        master.afterInsert = [this](DataSet &) { op.InitNewHeader(); };
        detail.afterInsert = [this](DataSet &) { op.InitNewLine(); };
        // Opened last, after the link, calculated fields and hooks are in place.
        master.open();
        detail.open();
    }
};

struct BillLines {
    QStringList goods, stores, shelves;
    QList<double> qty;
};

// A partial Fisher-Yates shuffle: slot i swaps with a random slot from i on, so the first n picks
// are distinct goods; with 5 goods and n = 2, j comes from 0..4, then from 1..4. n must be at most
// goods. The same seed always gives the same lines.
BillLines pickLines(int n, int goods, quint32 seed)
{
    QRandomGenerator rng(seed);
    BillLines b;
    std::vector<int> pick(goods);
    for (int i = 0; i < goods; ++i)
        pick[i] = i;
    for (int i = 0; i < n; ++i) {
        const int j = i + int(rng.bounded(quint32(goods - i)));
        std::swap(pick[i], pick[j]);
        b.goods << QStringLiteral("G") + pad(pick[i], 6);
        b.stores << (rng.bounded(2u) ? QStringLiteral("01") : QStringLiteral("02"));
        b.shelves << (rng.bounded(2u) ? QStringLiteral("H1") : QStringLiteral("H2"));
        b.qty << double(1 + rng.bounded(3u));
    }
    return b;
}

// The clerk's bill: entered line by line into the cached datasets, saved, tallied.
double clerkBill(Connection &c, sd::app::TDmData &dm, const BillLines &b, AnswerYes &boxes, int &questions)
{
    // A fresh rig per bill, so the cached datasets start from the period's stored headers.
    BillRig rig(c, dm);
    // The box count before the step; the difference afterwards includes the tally's own success
    // box.
    const int before = boxes.shown;
    const double ms = timeMs([&] {
        rig.op.NewBill();
        for (int i = 0; i < b.goods.size(); ++i) {
            // NewBill already provides the first line, so AddLine is called only from the second
            // line on.
            if (i > 0)
                rig.op.AddLine();
            if (!rig.detail.isEditing())
                rig.detail.edit();
            rig.detail.setValue(QStringLiteral("GOODSID"), b.goods.at(i));
            rig.detail.setValue(QStringLiteral("STOREID"), b.stores.at(i));
            rig.detail.setValue(QStringLiteral("HUOJIAID"), b.shelves.at(i));
            rig.detail.setValue(QStringLiteral("QUANTITY"), b.qty.at(i));
            // The clerk's bill carries a price of 0, as the bare insert in procedurePath does.
            rig.detail.setValue(QStringLiteral("APRICE"), 0.0);
        }
        rig.op.SaveBill();
        rig.op.TallyBill();
    });
    // FLAGPOST 1 on the current header is taken as the sign that the tally went through.
    if (rig.master.value(QStringLiteral("FLAGPOST")).toInt() != 1)
        throw std::runtime_error("the clerk's bill was not tallied");
    questions += boxes.shown - before - 1; // besides "本次记帐成功": lines short of stock, answered Yes
    return ms;
}

// The same bill entered in the outbound bill window itself (shown, 1280x800, with its grid,
// footer and line editors), the events of each line handled as a clerk's keystrokes would be,
// then saved and tallied through the window's engine.
double windowBill(sd::forms::WindowRegistry &registry, const BillLines &b, AnswerYes &boxes, double *saveAndTallyMs)
{
    // Created straight from the registry, not through the opener, so sizing and showing are done
    // here and stay outside the timing.
    QWidget *created = registry.window(QStringLiteral("FormQTCKBILL"))->create(nullptr);
    auto *w = qobject_cast<sd::bills::TFormDoubleTable *>(created);
    if (!w)
        throw std::runtime_error("no bill window FormQTCKBILL");
    w->resize(1280, 800);
    w->show();
    // Lets the window finish its first layout and paint before the clock starts.
    QCoreApplication::processEvents();
    const int before = boxes.shown;
    // The window's own detail dataset, edited directly as its line editors would.
    DataSet &d = w->qryDetail;
    const double ms = timeMs([&] {
        w->DBOperation1->NewBill();
        for (int i = 0; i < b.goods.size(); ++i) {
            if (i > 0)
                w->DBOperation1->AddLine();
            if (!d.isEditing())
                d.edit();
            d.setValue(QStringLiteral("GOODSID"), b.goods.at(i));
            d.setValue(QStringLiteral("STOREID"), b.stores.at(i));
            d.setValue(QStringLiteral("HUOJIAID"), b.shelves.at(i));
            d.setValue(QStringLiteral("QUANTITY"), b.qty.at(i));
            // Handles the events each line's edits queued, as the loop would between a clerk's
            // keystrokes.
            QCoreApplication::processEvents();
        }
        *saveAndTallyMs = timeMs([&] {
            w->DBOperation1->SaveBill();
            w->DBOperation1->TallyBill();
            QCoreApplication::processEvents();
        });
    });
    // Read before the window is deleted, since the dataset goes with it.
    const bool tallied = w->qryMaster.value(QStringLiteral("FLAGPOST")).toInt() == 1;
    delete w;
    // A tally that showed no box at all, not even its confirmation, also counts as a failure.
    if (!tallied || boxes.shown == before)
        throw std::runtime_error("the bill in the window was not tallied");
    return ms;
}

// The same bill written by the bill writer (untimed), then the tally procedure alone (timed),
// and a bare insert of its lines in one transaction (timed, its rows removed untimed).
void procedurePath(Connection &c, const BillLines &b, int serial, double *tallyMs, double *insertMs)
{
    const sd::schema::BillKind &kind = *sd::schema::billKindByCode(QStringLiteral("QC"));
    sd::schema::BillHeader h;
    // W plus the serial padded to 8 keeps ids distinct across repetitions, since main increments
    // the serial before each call.
    h.billId = h.code = QStringLiteral("W") + pad(serial, 8);
    h.date = QStringLiteral("2024-01-28");
    h.period = bench::kPeriod;
    QList<sd::schema::BillLine> lines;
    for (int i = 0; i < b.goods.size(); ++i) {
        sd::schema::BillLine l;
        l.itemNo = QStringLiteral("W") + pad(qint64(serial) * 10000 + i, 12);
        l.goods = b.goods.at(i);
        l.store = b.stores.at(i);
        l.shelf = b.shelves.at(i);
        l.quantity = b.qty.at(i);
        lines << l;
    }
    sd::schema::BillWriter w(c, kind);
    const sd::schema::BillResult r = w.write(h, lines);
    if (!r.ok)
        throw std::runtime_error(r.reason().toStdString());
    *tallyMs = timeMs([&] {
        if (w.tally(r.billId).flag() != 2)
            throw std::runtime_error("tally refused");
    });
    *insertMs = timeMs([&] {
        c.beginTrans();
        QSqlQuery ins(c.database());
        ins.prepare(QStringLiteral("INSERT INTO STOREQTCKD (BILLID, ITEMNO, GOODSID, STOREID, HUOJIAID, QUANTITY, APRICE) "
                                   "VALUES (?, ?, ?, ?, ?, ?, 0)"));
        for (int i = 0; i < b.goods.size(); ++i) {
            ins.addBindValue(QStringLiteral("BARE"));
            ins.addBindValue(QStringLiteral("X") + pad(qint64(serial) * 10000 + i, 12));
            ins.addBindValue(b.goods.at(i));
            ins.addBindValue(b.stores.at(i));
            ins.addBindValue(b.shelves.at(i));
            ins.addBindValue(b.qty.at(i));
            if (!ins.exec())
                throw sd::db::DbError::fromSql(ins.lastError(), c.isPostgres());
        }
        c.commit();
    });
    // The bare lines are removed untimed, so each repetition inserts into the same table size.
    c.execute(QStringLiteral("DELETE FROM STOREQTCKD WHERE BILLID = 'BARE'"));
}

} // namespace

int main(int argc, char **argv)
{
    // Set before the QApplication exists, since the platform is chosen when it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    sd::schema::registerProcedures();
    bench::Options opt;
    // Defaults set before parse, so the command line can still override them.
    opt.reps = 5;
    opt.history = {1000000};
    int lines = 1000;
    const QStringList args = app.arguments();
    // Pulls --lines out of the arguments taken in pairs; the same list then goes to opt.parse for
    // the shared options.
    for (int i = 1; i + 1 < args.size(); i += 2)
        if (args.at(i) == QLatin1String("--lines"))
            lines = args.at(i + 1).toInt();
    opt.parse(args);
    QTemporaryDir tmp;
    // tmp lives until main returns, so a data folder taken from it stays valid for every engine.
    const QString dir = opt.dir.isEmpty() ? tmp.path() : opt.dir;
    // The global object and the answering box service are installed before any window exists and
    // removed only on a normal return.
    sd::services::TGlobal global;
    sd::services::Global = &global;
    AnswerYes boxes;
    sd::services::setMessageBoxService(&boxes);
    try {
        for (const QString &engine : opt.engines) {
            const QString server = bench::serverItems(engine, dir, opt.pg);
            // Only the last history size is built; earlier sizes given on the command line are
            // ignored here.
            const qint64 history = opt.history.last();
            const QString code = QStringLiteral("benchwindows");
            // The checked set's connection is dropped at once; the data module opens its own
            // below.
            bench::makeCheckedSet(server, code, opt.goods, history, opt.month).reset();

            sd::app::TDmData dm;
            dm.VeltroADOSecurity1.LinkStr = sd::schema::accountConnectionString(server, code);
            dm.OpenDatabase();
            dm.session.connection = &dm.cntRemote;
            dm.session.lookups = &dm;
            dm.session.userId = QStringLiteral("0001");
            dm.session.userName = QStringLiteral("张三");
            dm.session.loginDate = QDate(2024, 1, 28);
            dm.session.setCurrentPeriod(bench::kPeriod);
            Connection &c = dm.cntRemote;

            sd::forms::WindowRegistry registry;
            sd::stock::registerStockWindows(registry, &dm.session);
            sd::bills::RegisterBillWindows(registry, &dm.session);
            for (const sd::reports::Member &m : sd::reports::billReportMembers())
                registry.addWindow(m.window, sd::forms::WindowKind::StayOnTop,
                                   [&dm, &m](QWidget *) { return new sd::reports::TFormBillReport(&dm.session, m); });
            // Every window opened by name is created, sized to 1280x800 and shown, as the main
            // window would show it.
            sd::forms::setWindowOpener([&registry](const QString &name) -> QWidget * {
                const sd::forms::WindowRegistry::Entry *e = registry.window(name);
                if (!e)
                    return nullptr;
                QWidget *w = e->create(nullptr);
                w->resize(1280, 800);
                w->show();
                return w;
            });

            Figures f;
            int serial = 0, questions = 0;
            // Each repetition times windows, the clerk bill, the window bill and the procedure
            // path in turn, so every measure sees the same machine conditions.
            for (int r = 0; r < opt.reps; ++r) {
                for (const QString &name : kStockWindows) {
                    QList<QPair<QString, QVariant>> params;
                    int rows = 0;
                    f.add(name, timeMs([&] { rows = openStockWindow(name, &params); }));
                    f.rows[name] = rows;
                    const QString proc = sd::stock::stockWindowSettingsFor(name)->procedure;
                    f.add(name + QStringLiteral(" bare"), timeMs([&] { runProcedure(c, proc, params); }));
                }
                for (const sd::reports::Member &m : sd::reports::billReportMembers()) {
                    QString sql;
                    int rows = 0;
                    f.add(m.window, timeMs([&] { rows = openReportWindow(m.window, &sql); }));
                    f.rows[m.window] = rows;
                    if (!sql.isEmpty())
                        f.add(m.window + QStringLiteral(" bare"), timeMs([&] { readAll(c, sql); }));
                }
                // procedurePath reuses b, so the tally baseline books the same goods as the clerk
                // bill; the window bill gets its own seed.
                const BillLines b = pickLines(lines, opt.goods, 100 + r);
                f.add(QStringLiteral("clerk bill"), clerkBill(c, dm, b, boxes, questions));
                double windowSave = 0;
                f.add(QStringLiteral("window bill"), windowBill(registry, pickLines(lines, opt.goods, 500 + r), boxes, &windowSave));
                f.add(QStringLiteral("window save and tally"), windowSave);
                double tally = 0, insert = 0;
                procedurePath(c, b, ++serial, &tally, &insert);
                f.add(QStringLiteral("tally procedure"), tally);
                f.add(QStringLiteral("bare insert of lines"), insert);
            }
            // Cleared before the registry it captures goes out of scope.
            sd::forms::setWindowOpener({});

            std::printf("== %s: %d goods, %lld earlier journal rows, the month %lld journal rows, %d interleaved repetitions\n",
                        qPrintable(engine), opt.goods, history,
                        c.scalar(QStringLiteral("SELECT count(*) FROM DETAILBILLFLOW WHERE YYYYMM = :P"), {{QStringLiteral("P"), bench::kPeriod}}).toLongLong(),
                        opt.reps);
            std::printf("   %-24s %7s %10s %10s %7s\n", "window", "rows", "window ms", "bare ms", "ratio");
            // Prints a window's median beside its bare median and their ratio, or "-" where no
            // bare run was recorded.
            auto line = [&](const QString &name) {
                const double w = f.med(name), b = f.med(name + QStringLiteral(" bare"));
                std::printf("   %-24s %7d %10.1f %10.1f %7s\n", qPrintable(name), f.rows[name], w, b,
                            b > 0 ? qPrintable(QString::number(w / b, 'f', 2)) : "-");
            };
            for (const QString &name : kStockWindows)
                line(name);
            for (const sd::reports::Member &m : sd::reports::billReportMembers())
                line(m.window);
            const double clerk = f.med(QStringLiteral("clerk bill")), tally = f.med(QStringLiteral("tally procedure")),
                         insert = f.med(QStringLiteral("bare insert of lines"));
            std::printf("   %d-line bill through the bill engine (enter, save, stock test, tally): %.1f ms (%d stock questions answered Yes)\n",
                        lines, clerk, questions);
            std::printf("   tally procedure %.1f ms + bare insert of the lines %.1f ms = %.1f ms\n", tally, insert, tally + insert);
            // The clerk path's cost over what the database itself must do: the tally plus writing
            // the lines.
            std::printf("   clerk bill / (tally + bare insert) %7.2f   (goal <= 2)\n", tally + insert > 0 ? clerk / (tally + insert) : 0.0);
            const double window = f.med(QStringLiteral("window bill"));
            std::printf("   the same in the outbound bill window (shown, events handled per line): %.1f ms, / (tally + bare insert) %.2f;"
                        " of it save, stock test and tally %.1f ms\n",
                        window, tally + insert > 0 ? window / (tally + insert) : 0.0, f.med(QStringLiteral("window save and tally")));
            std::fflush(stdout);
            // Closed before the next engine's account set is opened.
            dm.cntRemote.close();
        }
    } catch (const sd::schema::AccountSetError &e) {
        std::fprintf(stderr, "bench_windows: %s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_windows: %s\n", e.what());
        return 1;
    }
    // Undone only on this path; an early return from the catch blocks leaves the services
    // installed.
    sd::services::setMessageBoxService(nullptr);
    sd::services::Global = nullptr;
    return 0;
}
