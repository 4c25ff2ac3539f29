// The base-data import of goods from a workbook: reading the sheet, staging the rows with their
// keys, checking them and inserting them, through the real wizard window (offscreen).
//   bench_import [--engines sqlite,postgresql] [--rows 20000] [--reps 3] [--file <workbook>]
//                [--shots <folder>]
// Without --file a .xlsx of --rows goods (Chinese names, five categories, two units) is written
// first. --shots saves the three pages of the wizard at 1280x800 as PNG files (first repetition).
#include "BenchCommon.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "forms/ExportGrid.h"
#include "forms/Session.h"
#include "maintenance/DataInto.h"
#include "schema/AccountSet.h"
#include "schema/AccountSetStore.h"
#include "schema/procedures/Procedures.h"
#include "services/DialogService.h"
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>

using sd::db::Connection;

namespace {

// Message boxes answered at once and printed, so the run never waits for a click.
class PrintedBoxes : public sd::services::MessageBoxService {
public:
    // Answers every box with Ok, keeps its full text in last and prints only the first 120
    // characters.
    QMessageBox::StandardButton show(const sd::services::MessageBoxRequest &r) override
    {
        last = r.text;
        std::printf("  [box] %s\n", qPrintable(r.text.left(120)));
        return QMessageBox::Ok;
    }
    QString last;
};

// Writes rows goods as an .xlsx whose column headings are the Chinese labels in columns. Returns
// the path, or an empty string when the file cannot be opened for writing.
QString makeWorkbook(const QString &path, int rows)
{
    sd::db::DataSet data;
    const QStringList fields{QStringLiteral("C"), QStringLiteral("N"), QStringLiteral("L"), QStringLiteral("S"),
                             QStringLiteral("U"), QStringLiteral("K")};
    const QList<sd::forms::ExportColumn> columns{{fields[0], QStringLiteral("货品编码")}, {fields[1], QStringLiteral("货品名称")},
                                                 {fields[2], QStringLiteral("货品类别")}, {fields[3], QStringLiteral("规格")},
                                                 {fields[4], QStringLiteral("单位")},   {fields[5], QStringLiteral("核算方法")}};
    const QStringList names{QStringLiteral("不锈钢螺丝"), QStringLiteral("六角扳手"), QStringLiteral("电工胶带"),
                            QStringLiteral("铜芯电线"), QStringLiteral("塑料水管")};
    QList<QVariantList> values;
    // For row i = 7 this gives code G000007, names[2] followed by 7, category 0003, specification
    // M10, the second unit and costing 2.
    for (int i = 0; i < rows; ++i)
        values << QVariantList{QStringLiteral("G%1").arg(bench::pad(i, 6)), names[i % 5] + QString::number(i),
                               QStringLiteral("000%1").arg(i % 5 + 1), QStringLiteral("M%1").arg(i % 12 + 3),
                               i % 2 ? QStringLiteral("箱") : QStringLiteral("个"), QString::number(i % 3 + 1)};
    data.loadRows(fields, values);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(sd::forms::xlsxDocument(data, columns, {}, QStringLiteral("sheet1")));
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Sets a CJK font so the Chinese headings and names are drawn in the saved screenshots.
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 9));
    bench::Options opt;
    opt.reps = 3;
    // The shared parse ignores keys it does not know. The loop below then reads --rows, --file and
    // --shots in the same key-value pairs.
    opt.parse(app.arguments());
    int rows = 20000;
    QString file, shots;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--rows")) rows = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--file")) file = args[i + 1];
        else if (args[i] == QLatin1String("--shots")) shots = args[i + 1];
    }
    sd::schema::registerProcedures();
    PrintedBoxes boxes;
    // Boxes raised by the wizard are answered at once. The service is reset before boxes goes out
    // of scope.
    sd::services::setMessageBoxService(&boxes);
    QTemporaryDir dir;
    if (file.isEmpty())
        file = makeWorkbook(dir.filePath(QStringLiteral("goods.xlsx")), rows);

    for (const QString &engine : opt.engines) {
        QString items = engine == QLatin1String("postgresql")
                            ? opt.pg
                            : QStringLiteral("Provider=SQLite;Data Source=") + (opt.dir.isEmpty() ? dir.path() : opt.dir);
        if (engine == QLatin1String("postgresql") && !items.contains(QLatin1String("Provider")))
            items = QStringLiteral("Provider=PostgreSQL;") + items;
        std::vector<double> readMs, stageMs, checkMs, totalMs;
        // Every repetition starts from a new account set: a listed set of this code is dropped,
        // then the set is created again.
        for (int rep = 0; rep < opt.reps; ++rep) {
            sd::schema::AccountSetOptions o;
            o.code = QStringLiteral("benchimport");
            o.name = QStringLiteral("bench");
            const sd::schema::AccountSetStore store(items);
            if (store.isListed(o.code))
                store.drop(o.code);
            sd::schema::createAccountSet(items, o);
            Connection c(sd::schema::accountConnectionString(items, o.code));
            c.open();
            // Adds the categories 0001 to 0005 and the two units that the generated workbook's
            // rows use.
            for (int k = 1; k <= 5; ++k)
                c.execute(QStringLiteral("INSERT INTO GOODSTYPE (LCODE, NAME, Prevno) VALUES (:L, :N, '0000')"),
                          {{QStringLiteral("L"), QStringLiteral("000%1").arg(k)}, {QStringLiteral("N"), QStringLiteral("类别%1").arg(k)}});
            c.execute(QStringLiteral("INSERT INTO UNIT (UNITID, CODE, UNITNAME) VALUES ('01', '01', '个'), ('02', '02', '箱')"));
            sd::forms::Session session;
            session.connection = &c;
            session.userId = QStringLiteral("0001");
            {
                sd::maintenance::TformDatainto w(&session);
                w.resize(1280, 800);
                w.show();
                // Saves a screenshot only with --shots and only on the first repetition, named
                // like "sqlite-page1.png".
                auto shot = [&](const char *name) {
                    if (!shots.isEmpty() && rep == 0) {
                        QDir().mkpath(shots);
                        w.grab().save(shots + QLatin1Char('/') + engine + QLatin1Char('-') + QLatin1String(name));
                    }
                };
                // Selects the third table entry and the workbook path, which is what the first
                // page needs before next() reads the sheet.
                w.findChild<QComboBox *>(QStringLiteral("ComboBoxTable"))->setCurrentIndex(2);
                w.findChild<QLineEdit *>(QStringLiteral("EditFile"))->setText(file);
                shot("page1.png");
                // The first next() reads the sheet and is timed as the read step.
                const double read = bench::timeMs([&] { w.next(); });
                const QStringList cols = w.unpairedColumns();
                // Each pair is a target field and a workbook heading. Three of the six differ, for
                // example 计量单位 and 单位.
                const QStringList pairs[][2] = {{{QStringLiteral("货品编码")}, {QStringLiteral("货品编码")}},
                                                {{QStringLiteral("货品名称")}, {QStringLiteral("货品名称")}},
                                                {{QStringLiteral("货品类别")}, {QStringLiteral("货品类别")}},
                                                {{QStringLiteral("货品规格")}, {QStringLiteral("规格")}},
                                                {{QStringLiteral("计量单位")}, {QStringLiteral("单位")}},
                                                {{QStringLiteral("成本核算方法")}, {QStringLiteral("核算方法")}}};
                int made = 0;
                for (const auto &p : pairs) {
                    // A heading is paired only if it is still unpaired, so a --file workbook
                    // without that heading leaves it unmatched. The page2 shot is taken after the
                    // third pair.
                    if (cols.contains(p[1].first()))
                        w.pair(p[0].first(), p[1].first());
                    if (++made == 3)
                        shot("page2.png");
                }
                // The second next() stages the rows with their keys, and the third next() checks
                // and inserts them.
                const double stage = bench::timeMs([&] { w.next(); });
                w.rows()->moveTo(2);
                shot("page3.png");
                const double check = bench::timeMs([&] { w.next(); });
                shot("page3-done.png");
                // This extra pass runs only when shots are taken, so it never counts toward the
                // timings.
                if (!shots.isEmpty() && rep == 0) {
                    w.next(); // again: every code is now in the table
                    shot("page3-problems.png");
                }
                readMs.push_back(read);
                stageMs.push_back(stage);
                checkMs.push_back(check);
                // The total covers only the three next() steps, not building or showing the
                // window.
                totalMs.push_back(read + stage + check);
                // The count of goods after each repetition is printed so the insert can be seen.
                const int n = c.scalar(QStringLiteral("select count(*) from GOODS")).toInt();
                std::printf("%s rep %d: %d goods in the table\n", qPrintable(engine), rep + 1, n);
                w.close();
            }
            c.close();
        }
        // Each figure is a median taken separately, so the total median need not equal the sum of
        // the three step medians.
        std::printf("%s, %s: read %.0f ms, stage with keys %.0f ms, check and insert %.0f ms, total %.0f ms (medians of %d)\n",
                    qPrintable(engine), qPrintable(QFileInfo(file).fileName()), bench::median(readMs),
                    bench::median(stageMs), bench::median(checkMs), bench::median(totalMs), opt.reps);
    }
    sd::services::setMessageBoxService(nullptr);
    return 0;
}
