// The base-data import wizard on a fresh account set: workbooks in, rows checked, all or nothing.
#include "db/DataSet.h"
#include "forms/ExportGrid.h"
#include "maintenance/DataInto.h"
#include "report/Report.h"
#include "schema/AccountFixture.h"
#include "schema/procedures/Procedures.h"
#include "support/ScriptedDialogs.h"
#include <QComboBox>
#include <QFile>
#include <QStringEncoder>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace sdtest;
using sd::maintenance::TformDatainto;

namespace {

// SHEET_FIXTURES is a string macro naming the fixture folder; the name is appended after '/'.
QString fixture(const char *name)
{
    return QStringLiteral(SHEET_FIXTURES "/") + QString::fromUtf8(name);
}

// A small .xlsx whose sheet1 holds the given header and rows (all text).
QString workbook(const QTemporaryDir &dir, const QString &name, const QStringList &header, const QList<QStringList> &rows)
{
    // The helper builds an in-memory DataSet with fields F0, F1 and so on under the given
    // captions, then writes it as an xlsx workbook whose only sheet is sheet1.
    sd::db::DataSet data;
    QStringList fields;
    QList<sd::forms::ExportColumn> columns;
    for (int i = 0; i < header.size(); ++i) {
        fields << QStringLiteral("F%1").arg(i);
        columns << sd::forms::ExportColumn{fields.last(), header.at(i)};
    }
    QList<QVariantList> values;
    for (const QStringList &r : rows) {
        QVariantList v;
        for (const QString &s : r)
            v << (s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s));
        values << v;
    }
    data.loadRows(fields, values);
    const QString path = dir.filePath(name);
    QFile f(path);
    // If the file cannot be created, the path returned is empty, so the import sees no file.
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(sd::forms::xlsxDocument(data, columns, {}, QStringLiteral("sheet1")));
    return path;
}

// These reference rows are what the goods and client imports check against: categories 0001 and
// 0002, unit 01 named 个, and area 0001 under 0000.
void referenceData(Account &a)
{
    a.addCategory(QStringLiteral("0001"), QStringLiteral("五金"));
    a.addCategory(QStringLiteral("0002"), QStringLiteral("工具"));
    a.db().execute(QStringLiteral("insert into UNIT (UNITID, CODE, UNITNAME) values ('01', '01', '个')"));
    a.db().execute(QStringLiteral("insert into AREA (LCODE, NAME, Prevno) values ('0001', '华北', '0000')"));
}

int count(Account &a, const QString &table)
{
    return a.db().scalar(QStringLiteral("select count(*) from ") + table).toInt();
}

// Wizard holds a session bound to the account's connection and user 0001, the scripted boxes and
// dialogs, and the window. The destructor body deletes the window before these members are
// destroyed.
struct Wizard {
    explicit Wizard(Account &a)
    {
        session.connection = &a.db();
        session.userId = QStringLiteral("0001");
        w = new TformDatainto(&session);
        w->show();
    }
    ~Wizard() { delete w; }
    // Chooses the target and the file and goes to the pairing page.
    void open(const QString &item, const QString &file)
    {
        // The target and the file are set through the widgets, found by object name. next() then
        // reads the file and, on failure, stays on page 0.
        w->findChild<QComboBox *>(QStringLiteral("ComboBoxTable"))->setCurrentText(item);
        w->findChild<QLineEdit *>(QStringLiteral("EditFile"))->setText(file);
        w->next();
    }
    sd::forms::Session session;
    ScriptedMessageBoxes boxes;
    ScriptedFileDialogs files;
    TformDatainto *w = nullptr;
};

const QStringList kGoodsHeader{QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("类别"),
                               QStringLiteral("单位"), QStringLiteral("核算")};

// The five goods fields are paired with the five kGoodsHeader columns in order. A failing QVERIFY
// returns only from this helper.
void pairGoods(TformDatainto *w)
{
    QVERIFY(w->pair(QStringLiteral("货品编码"), QStringLiteral("编码")));
    QVERIFY(w->pair(QStringLiteral("货品名称"), QStringLiteral("名称")));
    QVERIFY(w->pair(QStringLiteral("货品类别"), QStringLiteral("类别")));
    QVERIFY(w->pair(QStringLiteral("计量单位"), QStringLiteral("单位")));
    QVERIFY(w->pair(QStringLiteral("成本核算方法"), QStringLiteral("核算")));
}

} // namespace

class TestDataInto : public QObject {
    Q_OBJECT
private slots:
    // Every test runs once per engine row, and each test reads the engine with QFETCH_GLOBAL.
    void initTestCase_data() { sdtest::addEngineRows(); }
    void initTestCase() { sd::schema::registerProcedures(); }
    void importsTheCommittedWorkbooks();
    void importsValuesAsTheyStand();
    void employeesWithDatesAndTheExport();
    void workbooksThatCannotBeReadStayOnTheFirstPage();
    void requiredFieldsAndPairs();
    void problemsBlockTheWholeImport();
    void goingBackDiscardsPairsAndRows();
    void aFailingInsertLeavesNothing();
};

// The .xls and the .xlsx made by a spreadsheet program: Chinese names, codes with leading
// zeros, empty cells.
void TestDataInto::importsTheCommittedWorkbooks()
{
    QFETCH_GLOBAL(QString, engine);
    // Each workbook gets a fresh account, so the second import does not see the rows from the
    // first.
    for (const char *file : {"goods.xls", "goods.xlsx"}) {
        Account a(engine);
        referenceData(a);
        Wizard z(a);
        z.open(QStringLiteral("货品"), fixture(file));
        // Page 1 is the pairing page, and the sheet's first column is still unpaired.
        QCOMPARE(z.w->page(), 1);
        QCOMPARE(z.w->unpairedColumns().first(), QStringLiteral("货品编码"));
        // Only three fields are paired, so INF_COSTINGTYPEID takes its column default, which is
        // checked below.
        QVERIFY(z.w->pair(QStringLiteral("货品编码"), QStringLiteral("货品编码")));
        QVERIFY(z.w->pair(QStringLiteral("货品名称"), QStringLiteral("货品名称")));
        QVERIFY(z.w->pair(QStringLiteral("货品类别"), QStringLiteral("货品类别")));
        z.w->next();
        QCOMPARE(z.w->page(), 2);
        QCOMPARE(z.w->rows()->recordCount(), 4);
        z.boxes.expect(QStringLiteral("成功添加4条记录！"));
        z.w->next();
        QVERIFY(z.boxes.allShown());
        QSqlQuery q = a.db().exec(QStringLiteral("select CODE, NAME, LCODE, GOODSID, INF_COSTINGTYPEID from GOODS order by CODE"));
        QStringList got;
        QSet<QString> keys;
        while (q.next()) {
            got << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|') + q.value(2).toString();
            keys.insert(q.value(3).toString());
            QCOMPARE(q.value(4).toInt(), 1); // the column's default: not paired
        }
        // The leading zeros of the codes survive, and an empty name cell gives an empty NAME for
        // 0004.
        QCOMPARE(got, (QStringList{QStringLiteral("0001|螺丝刀（十字）|0001"), QStringLiteral("0002|扳手, 大号|0001"),
                                   QStringLiteral("0003|钳子|0002"), QStringLiteral("0004||0002")}));
        // Every inserted row received its own GOODSID.
        QCOMPARE(keys.size(), 4);
        // Pressing "确定" again finds every code in the table.
        z.boxes.expectEnding(QStringLiteral("请按检查结果修正后再按“确定”。"));
        // On a second confirm, all four codes already exist, so four problems are reported and the
        // GOODS count stays at 4.
        z.w->next();
        QCOMPARE(z.w->problems().size(), 4);
        QVERIFY(z.w->problems().first().endsWith(QStringLiteral("'0001'编号与目的表的编号有重复请修改!")));
        QCOMPARE(count(a, QStringLiteral("GOODS")), 4);
    }
}

// Quotes and SQL in a value, numbers and units reach the table as they stand; an edit made in
// the review grid is what is inserted.
void TestDataInto::importsValuesAsTheyStand()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    referenceData(a);
    QTemporaryDir dir;
    // This value contains quotes and SQL text. Reading it back unchanged, with both rows present,
    // shows it was stored as data.
    const QString nasty = QStringLiteral("O'Brien'); delete from GOODS; --");
    const QString file = workbook(dir, QStringLiteral("g.xlsx"), kGoodsHeader,
                                  {{QStringLiteral("A1"), nasty, QStringLiteral("0001"), QStringLiteral("个"), QStringLiteral("2")},
                                   {QStringLiteral("A2"), QStringLiteral("铁钉"), QStringLiteral("0002"), QString(), QString()}});
    Wizard z(a);
    z.open(QStringLiteral("货品"), file);
    pairGoods(z.w);
    z.w->next();
    QCOMPARE(z.w->page(), 2);
    // An edit in the review grid.
    z.w->rows()->moveTo(1);
    z.w->rows()->edit();
    z.w->rows()->setValue(QStringLiteral("NAME"), QStringLiteral("圆铁钉"));
    // saveRow posts the edit to the review rows before the insert reads them.
    z.w->saveRow();
    z.boxes.expect(QStringLiteral("成功添加2条记录！"));
    z.w->next();
    QSqlQuery q = a.db().exec(QStringLiteral("select NAME, UNIT, INF_COSTINGTYPEID from GOODS order by CODE"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), nasty);
    QCOMPARE(q.value(1).toString(), QStringLiteral("个"));
    QCOMPARE(q.value(2).toInt(), 2);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("圆铁钉"));
    // Empty unit and costing cells are inserted as NULL.
    QVERIFY(q.value(1).isNull());
    QVERIFY(q.value(2).isNull());
}

// Dates of the sheet become dates of the table; "保存为EXCEL" writes the reviewed rows.
void TestDataInto::employeesWithDatesAndTheExport()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    Wizard z(a);
    // goods.xls is paired into employees: its stock-in date column becomes the join date, and the
    // goods name goes into REMARK.
    z.open(QStringLiteral("员工"), fixture("goods.xls"));
    QVERIFY(z.w->pair(QStringLiteral("编码"), QStringLiteral("货品编码")));
    QVERIFY(z.w->pair(QStringLiteral("名称"), QStringLiteral("货品类别")));
    QVERIFY(z.w->pair(QStringLiteral("入职日期"), QStringLiteral("入库日期")));
    QVERIFY(z.w->pair(QStringLiteral("备注"), QStringLiteral("货品名称")));
    z.w->next();
    QCOMPARE(z.w->page(), 2);

    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("rows.xls"));
    z.files.answers << out;
    // The output file is SYLK in GBK, so the caption is looked for as GBK bytes.
    z.w->saveAsExcel();
    QCOMPARE(z.files.proposed.last(), sd::forms::proposedExportName(QStringLiteral("导入资料")));
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray sylk = f.readAll();
    QVERIFY(sylk.startsWith("ID;"));
    QStringEncoder gbk("GBK");
    const QByteArray title = gbk.encode(QStringLiteral("入职日期"));
    QVERIFY(sylk.contains(title));

    // "打印" lays the reviewed rows out under their captions.
    QStringList printed;
    // The hook collects the page texts instead of showing a preview. It is reset right after the
    // call so later code gets the default behaviour.
    sd::report::hooks().preview = [&](const sd::report::Document &doc, QWidget *) {
        for (const sd::report::Page &p : doc.pages)
            printed << p.texts();
    };
    z.w->printRows();
    sd::report::resetHooks();
    QVERIFY(printed.contains(QStringLiteral("入职日期")));
    QVERIFY(printed.contains(QStringLiteral("螺丝刀（十字）")));

    z.boxes.expect(QStringLiteral("成功添加4条记录！"));
    z.w->next();
    QSqlQuery q = a.db().exec(QStringLiteral("select CODE, joIndate, REMARK, EMPID from EMPLOY order by CODE"));
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toDate(), QDate(2024, 3, 5));
    QCOMPARE(q.value(2).toString(), QStringLiteral("螺丝刀（十字）"));
    // EMPID is not in the sheet, so the import fills it in.
    QVERIFY(!q.value(3).toString().isEmpty());
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toDate(), QDate(2023, 12, 31));
    // The third row is skipped to reach 0004, whose empty date cell gives NULL.
    QVERIFY(q.next() && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("0004"));
    QVERIFY(q.value(1).isNull());
}

void TestDataInto::workbooksThatCannotBeReadStayOnTheFirstPage()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    // Each case pairs a file with the exact message expected as a critical box; after each one the
    // page must still be 0.
    const struct {
        QString file;
        QString message;
    } cases[] = {
        {QString(), QStringLiteral("没有选择Excel表！")},
        {fixture("damaged.xlsx"), QStringLiteral("文件“damaged.xlsx”已损坏或不是EXCEL工作簿，不能读取！")},
        {fixture("notabook.xls"), QStringLiteral("文件“notabook.xls”已损坏或不是EXCEL工作簿，不能读取！")},
        {fixture("password.xls"),
         QStringLiteral("EXCEL表“password.xls”设有打开密码，不能读取！\n请在电子表格程序中取消密码并保存后再导入。")},
        {fixture("password.xlsx"),
         QStringLiteral("EXCEL表“password.xlsx”设有打开密码，不能读取！\n请在电子表格程序中取消密码并保存后再导入。")},
        {fixture("othersheet.xlsx"),
         QStringLiteral("EXCEL表中没有名为sheet1的工作表！\n请把要导入的数据放在名为sheet1的工作表中，第一行为列名。")},
    };
    // One wizard serves all the cases, which shows that a failed read leaves it able to open the
    // next file.
    Wizard z(a);
    for (const auto &c : cases) {
        z.boxes.expect(c.message);
        z.open(QStringLiteral("货品"), c.file);
        QVERIFY2(z.boxes.allShown(), qPrintable(c.file));
        QCOMPARE(z.boxes.shown.last().icon, QMessageBox::Critical);
        QCOMPARE(z.w->page(), 0);
    }
    // The "..." button asks for the file.
    z.files.answers << fixture("goods.xlsx");
    // The button's file dialog takes the queued answer and writes it into EditFile.
    z.w->findChild<QPushButton *>(QStringLiteral("BitBtnFile"))->click();
    QCOMPARE(z.w->findChild<QLineEdit *>(QStringLiteral("EditFile"))->text(), fixture("goods.xlsx"));
}

void TestDataInto::requiredFieldsAndPairs()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    referenceData(a);
    Wizard z(a);
    z.open(QStringLiteral("供应商"), fixture("goods.xlsx"));
    QCOMPARE(z.w->page(), 1);
    // Nothing paired: the first required field is named.
    z.boxes.expect(QStringLiteral("[供应商编码]为必选字段，请选择！"));
    z.w->next();
    QVERIFY(z.w->pair(QStringLiteral("供应商编码"), QStringLiteral("货品编码")));
    z.boxes.expect(QStringLiteral("[地区]为必选字段，请选择！"));
    z.w->next();
    QCOMPARE(z.w->page(), 1);
    // A pair removed puts both back where they were.
    QVERIFY(z.w->pair(QStringLiteral("联系人"), QStringLiteral("备注")));
    // locate selects the pair whose data column is 联系人, and removePair then deletes it.
    z.w->pairs()->locate(QStringLiteral("data"), QStringLiteral("联系人"));
    z.w->removePair();
    QCOMPARE(z.w->unpairedFields().mid(0, 3),
             (QStringList{QStringLiteral("供应商名称"), QStringLiteral("地区"), QStringLiteral("联系人")}));
    QCOMPARE(z.w->unpairedColumns().last(), QStringLiteral("备注"));
    // "匹配" without a chosen item.
    z.w->findChild<QListWidget *>(QStringLiteral("ListBoxFields"))->clearSelection();
    z.boxes.expect(QStringLiteral("请选择数据库字段"));
    z.w->findChild<QPushButton *>(QStringLiteral("BitBtnPair"))->click();
    QVERIFY(z.boxes.allShown());
    // Only the supplier-code pair remains.
    QCOMPARE(z.w->pairs()->recordCount(), 1);
}

void TestDataInto::problemsBlockTheWholeImport()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    referenceData(a);
    a.addGoods(QStringLiteral("G0"), QStringLiteral("旧货"), QStringLiteral("0001"), 1, 0, 0, QStringLiteral("OLD"));
    QTemporaryDir dir;
    const QString tooLong = QString(51, QChar(0x94c1)); // 102 GBK bytes, the column holds 100
    const QString file = workbook(dir, QStringLiteral("bad.xlsx"), kGoodsHeader,
                                  {{QStringLiteral("B1"), QStringLiteral("甲"), QStringLiteral("0001"), QStringLiteral("个"), QStringLiteral("1")},
                                   {QStringLiteral("OLD"), QStringLiteral("乙"), QStringLiteral("0001"), QString(), QString()},
                                   {QStringLiteral("B1"), QStringLiteral("丙"), QStringLiteral("9999"), QStringLiteral("箱"), QStringLiteral("x")},
                                   {QString(), tooLong, QStringLiteral("0002"), QString(), QString()}});
    Wizard z(a);
    z.open(QStringLiteral("货品"), file);
    pairGoods(z.w);
    z.w->next();
    // The check inside the sheet alone.
    z.w->checkInside();
    QCOMPARE(z.w->problems(), QStringList{QStringLiteral("第1条：编号[B1]与第3条数据有重复！")});
    z.boxes.expect(QStringLiteral("发现7处问题，没有导入任何记录。请按检查结果修正后再按“确定”。"));
    z.w->next();
    // The full check adds the table duplicate, the missing category and unit, the non-numeric
    // costing value, the empty code and the overlong name. That makes seven problems in row order,
    // so GOODS keeps only G0.
    QCOMPARE(z.w->problems(),
             (QStringList{QStringLiteral("第1条：编号[B1]与第3条数据有重复！"),
                          QStringLiteral("第2条：'OLD'编号与目的表的编号有重复请修改!"),
                          QStringLiteral("第3条：货品类别编号'9999'没有找到！请修正。"),
                          QStringLiteral("第3条：计量单位'箱'没有找到！请修正。"),
                          QStringLiteral("第3条：[成本核算方法]的值'x'不是有效的数字！请修正。"),
                          QStringLiteral("第4条：编号为空，请填写！"),
                          QStringLiteral("第4条：[货品名称]的值'") + tooLong
                              + QStringLiteral("'超过100个字节（一个汉字占两个字节），请修正。")}));
    QCOMPARE(count(a, QStringLiteral("GOODS")), 1);
    // Choosing a problem moves to its row.
    auto *list = z.w->findChild<QListWidget *>(QStringLiteral("ListBoxProblems"));
    // Item 2 is the problem for row 3, and recNo is 2, so recNo counts from 0.
    emit list->itemClicked(list->item(2));
    QCOMPARE(z.w->rows()->recNo(), 2);

    // A client whose area is not in the area tree.
    Wizard c(a);
    // The category column is used as area codes: 0001 exists in AREA but 0002 does not.
    c.open(QStringLiteral("客户"), file);
    QVERIFY(c.w->pair(QStringLiteral("客户编码"), QStringLiteral("名称")));
    QVERIFY(c.w->pair(QStringLiteral("地区"), QStringLiteral("类别")));
    c.w->next();
    c.boxes.expectEnding(QStringLiteral("没有导入任何记录。请按检查结果修正后再按“确定”。"));
    c.w->next();
    QVERIFY(c.w->problems().contains(QStringLiteral("第1条：地区编号'0001'没有找到！请修正。")) == false);
    QVERIFY(c.w->problems().contains(QStringLiteral("第4条：地区编号'0002'没有找到！请修正。")));
    // Some rows fail, so no client row is inserted.
    QCOMPARE(count(a, QStringLiteral("CLIENT")), 0);
}

void TestDataInto::goingBackDiscardsPairsAndRows()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    referenceData(a);
    Wizard z(a);
    z.open(QStringLiteral("货品"), fixture("goods.xls"));
    QVERIFY(z.w->pair(QStringLiteral("货品编码"), QStringLiteral("货品编码")));
    QVERIFY(z.w->pair(QStringLiteral("货品类别"), QStringLiteral("货品类别")));
    z.w->next();
    QCOMPARE(z.w->page(), 2);
    // Going back from page 2 clears the pairs, closes the rows and drops TemTable1.
    z.w->back();
    QCOMPARE(z.w->page(), 1);
    QCOMPARE(z.w->pairs()->recordCount(), 0);
    QCOMPARE(z.w->unpairedFields().size(), 6);
    QCOMPARE(z.w->unpairedColumns().size(), 7);
    QVERIFY(!z.w->rows()->isOpen());
    // Querying the dropped table throws DbError.
    QVERIFY_THROWS_EXCEPTION(sd::db::DbError, a.db().scalar(QStringLiteral("select count(*) from TemTable1")));
    z.boxes.expect(QStringLiteral("[货品编码]为必选字段，请选择！"));
    z.w->next();
    // After the failed next(), back goes from page 1 to page 0.
    z.w->back();
    QCOMPARE(z.w->page(), 0);
    // Closing drops the pairing table too.
    z.open(QStringLiteral("货品"), fixture("goods.xls"));
    z.w->close();
    // Closing the wizard drops TemTable as well, so this query throws.
    QVERIFY_THROWS_EXCEPTION(sd::db::DbError, a.db().scalar(QStringLiteral("select count(*) from TemTable")));
}

// A row the database refuses at the insert: no row of the sheet stays, and the operator reads
// the database's reason.
void TestDataInto::aFailingInsertLeavesNothing()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    referenceData(a);
    // The trigger refuses code 0003. PostgreSQL needs a plpgsql function and a trigger; the other
    // engine gets a temporary trigger written in SQLite syntax.
    if (a.db().isPostgres()) {
        a.db().executeBatch(QStringLiteral(
            "CREATE FUNCTION refuse_g3() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "IF NEW.CODE = '0003' THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$;\n"
            "CREATE TRIGGER refuse_g3 BEFORE INSERT ON GOODS FOR EACH ROW EXECUTE FUNCTION refuse_g3();"));
    } else {
        a.db().execute(QStringLiteral("CREATE TEMP TRIGGER refuse_g3 BEFORE INSERT ON GOODS WHEN NEW.CODE = '0003' "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    Wizard z(a);
    z.open(QStringLiteral("货品"), fixture("goods.xlsx"));
    QVERIFY(z.w->pair(QStringLiteral("货品编码"), QStringLiteral("货品编码")));
    QVERIFY(z.w->pair(QStringLiteral("货品类别"), QStringLiteral("货品类别")));
    z.w->next();
    // The text of the message is checked afterwards by how it starts and what it contains.
    z.boxes.expectEnding(QString());
    z.w->next();
    QVERIFY(z.boxes.shown.last().text.startsWith(QStringLiteral("导入失败！不明错误。\n")));
    QVERIFY(z.boxes.shown.last().text.contains(QStringLiteral("refused")));
    // The rows inserted before 0003 are gone and no transaction is left open.
    QCOMPARE(count(a, QStringLiteral("GOODS")), 0);
    QVERIFY(!a.db().inTransaction());
}

QTEST_MAIN(TestDataInto)
#include "tst_datainto.moc"
