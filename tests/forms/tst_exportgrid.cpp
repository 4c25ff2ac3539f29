// Grid export: the SYLK and HTML writers and the save/overwrite/delete-failure path.
#include "forms/ExportGrid.h"
#include "db/DataSet.h"
#include "services/Global.h"
#include "support/ScriptedDialogs.h"
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

using namespace sd::forms;
using sd::db::DataSet;

namespace {

// A file service whose deletions and writes can be made to fail.
class FakeFiles : public sdtest::ScriptedFileDialogs {
public:
    // When this is true, remove reports failure without calling the base. This mimics a file that
    // another program holds open.
    bool refuseRemove = false;
    bool refuseWrite = false;
    bool remove(const QString &path) override { return refuseRemove ? false : sdtest::ScriptedFileDialogs::remove(path); }
    // When refuseWrite is true, the write fails before anything reaches the base class, so no file
    // is created or changed.
    bool write(const QString &path, const QByteArray &data) override
    {
        return refuseWrite ? false : sdtest::ScriptedFileDialogs::write(path, data);
    }
};

// If the file cannot be opened, this returns an empty array, so a comparison with expected content
// fails.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failing QVERIFY returns only from this helper. The failure is recorded, but the caller goes
// on.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

class TstExportGrid : public QObject {
    Q_OBJECT
    DataSet m_rows;
    // Each entry pairs a field name with its caption. The last caption keeps a run of spaces to
    // show that captions pass through unchanged.
    QList<ExportColumn> m_cols{{"CODE", "编码"}, {"NAME", "名称"}, {"QTY", "数量"}, {"REMARK", "备     注"}};

private slots:
    // init runs before every test function, so each test starts from the same three rows with the
    // cursor on the second row.
    void init()
    {
        // The rows carry the cases the writers must handle: the SYLK separator ';', the HTML
        // characters '<', '>' and '&', a line break, a fractional number, an integer and NULLs.
        m_rows.loadRows({"CODE", "NAME", "QTY", "REMARK"},
                        {{"01", "箱", 12.5, "a;b"}, {"02", "<件>", 3, QVariant()}, {"03", "个\n只", QVariant(), "R&D"}});
        m_rows.moveTo(1);
    }

    // Row Y1 holds the captions, so data row n is written as Y(n+1), and X is the 1-based column
    // position. For example, 12.5 is the third field of the first row, so it appears as Y2;X3.
    void sylkHoldsEveryRowInGbk()
    {
        const QByteArray bytes = sylkDocument(m_rows, m_cols);
        const QString text = QStringDecoder("GBK").decode(bytes);
        // Records are separated by CRLF, and empty parts are dropped.
        const QStringList lines = text.split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(lines.first(), QString("ID;PWXL;N;E"));
        QCOMPARE(lines.last(), QString("E"));
        QVERIFY(lines.contains("C;Y1;X1;K\"编码\""));
        QVERIFY(lines.contains("C;Y1;X4;K\"备     注\""));
        QVERIFY(lines.contains("C;Y2;X2;K\"箱\""));
        QVERIFY(lines.contains("C;Y2;X3;K12.5"));          // numbers stay numbers
        QVERIFY(lines.contains("C;Y2;X4;K\"a;;b\""));      // the field separator is doubled
        QVERIFY(lines.contains("C;Y3;X3;K3"));
        // The line break inside the value is written as a space.
        QVERIFY(lines.contains("C;Y4;X2;K\"个 只\""));     // no line break inside a record
        QVERIFY(!text.contains("C;Y3;X4"));                // NULL writes no cell
        QVERIFY(bytes.contains(QByteArray("\xb1\xe0\xc2\xeb"))); // 编码 in GBK
        // The writer walks every row but leaves the cursor where init put it.
        QCOMPARE(m_rows.recNo(), 1);                       // the cursor stays
    }

    void htmlEscapesAndHasHeader()
    {
        const QString html = QString::fromUtf8(htmlDocument(m_rows, m_cols, "计量单位"));
        QVERIFY(html.contains("<meta charset=\"utf-8\">"));
        QVERIFY(html.contains("<tr><th>编码</th><th>名称</th><th>数量</th><th>备     注</th></tr>"));
        QVERIFY(html.contains("<td>&lt;件&gt;</td>"));
        QVERIFY(html.contains("<td>R&amp;D</td>"));
        // One header row plus three data rows gives 4.
        QCOMPARE(html.count("<tr>"), 4);
    }

    void proposedName()
    {
        // The name is the title followed by the year, month and day without zero padding, for
        // example 2004, 5, 9 gives 200459.
        QCOMPARE(proposedExportName("计量单位", QDate(2026, 12, 1)), QString("计量单位2026121"));
        QCOMPARE(proposedExportName("部门资料", QDate(2004, 5, 9)), QString("部门资料200459"));
    }

    // One scripted dialog set drives every step in order. Each step queues its dialog answers and
    // expected boxes before the ExportGrid call that uses them.
    void exportFlow()
    {
        QTemporaryDir dir;
        const QString xls = dir.filePath("units.xls");
        sdtest::ScriptedMessageBoxes boxes;
        FakeFiles fake;
        // files is the same object as fake, seen through its base type.
        sdtest::ScriptedFileDialogs &files = fake;

        // Cancelled dialog: nothing written.
        QVERIFY(!ExportGrid(nullptr, &m_rows, m_cols, "计量单位"));
        // The dialog was still offered the name that proposedExportName gives for the title.
        QCOMPARE(files.proposed.last(), proposedExportName("计量单位"));

        // A new file: SYLK.
        files.answers << xls;
        QVERIFY(ExportGrid(nullptr, &m_rows, m_cols, "计量单位"));
        QCOMPARE(readAll(xls), sylkDocument(m_rows, m_cols));

        // Existing file, answer No: untouched.
        writeFile(xls, "old");
        files.answers << xls;
        boxes.expect(xls + "已经存在\n确认要替换吗？", QMessageBox::No);
        QVERIFY(!ExportGrid(nullptr, &m_rows, m_cols, "计量单位"));
        QCOMPARE(readAll(xls), QByteArray("old"));
        QCOMPARE(boxes.shown.last().icon, QMessageBox::Information);
        QCOMPARE(boxes.shown.last().defaultButton, QMessageBox::No);

        // Existing file another program holds: it cannot be deleted, nothing is written.
        fake.refuseRemove = true;
        files.answers << xls;
        boxes.expect(xls + "已经存在\n确认要替换吗？", QMessageBox::Yes);
        // After the replace is confirmed, the removal fails, so the error box is shown and the
        // file keeps "old".
        boxes.expect("不能对该文件操作！\n请检查该文件是否被其它程序打开或者是系统错误！");
        QVERIFY(!ExportGrid(nullptr, &m_rows, m_cols, "计量单位"));
        QCOMPARE(readAll(xls), QByteArray("old"));
        // This is reset so that later steps can replace files again.
        fake.refuseRemove = false;

        // Yes replaces it.
        files.answers << xls;
        boxes.expect(xls + "已经存在\n确认要替换吗？", QMessageBox::Yes);
        QVERIFY(ExportGrid(nullptr, &m_rows, m_cols, "计量单位"));
        QCOMPARE(readAll(xls), sylkDocument(m_rows, m_cols));

        // .html writes HTML; a name without extension gets .xls.
        files.answers << dir.filePath("units.html") << dir.filePath("plain");
        QVERIFY(ExportGrid(nullptr, &m_rows, m_cols, "计量单位"));
        QVERIFY(readAll(dir.filePath("units.html")).startsWith("<!DOCTYPE html>"));
        // The name "plain" has no extension, so the file appears as plain.xls.
        QVERIFY(ExportGrid(nullptr, &m_rows, m_cols, "计量单位"));
        QVERIFY(QFile::exists(dir.filePath("plain.xls")));

        // A write failure is reported, not passed off as success.
        fake.refuseWrite = true;
        files.answers << dir.filePath("new.xls");
        boxes.expect("不能对该文件操作！\n请检查该文件是否被其它程序打开或者是系统错误！");
        QVERIFY(!ExportGrid(nullptr, &m_rows, m_cols, "计量单位"));
        // allShown confirms that every box queued in this test appeared.
        QVERIFY(boxes.allShown());
    }

    // A real spreadsheet program on a Chinese system (its code page is GBK, as on a Chinese
    // Windows) reads the Chinese back. Runs where LibreOffice is installed.
    void spreadsheetProgramReadsSylk()
    {
        // Either executable name is accepted; if neither is found, the test is skipped.
        QString office = QStandardPaths::findExecutable("soffice");
        if (office.isEmpty())
            office = QStandardPaths::findExecutable("libreoffice");
        if (office.isEmpty())
            QSKIP("LibreOffice is not installed");
        QTemporaryDir dir;
        // A GBK locale of our own, so the machine needs none installed.
        QProcess localedef;
        // localedef builds a zh_CN locale with the GBK charset in the temporary folder. LOCPATH
        // points the office program to it.
        localedef.start("localedef", {"-i", "zh_CN", "-f", "GBK", dir.filePath("zh_CN.GBK")});
        if (!localedef.waitForFinished(60000) || !QFileInfo::exists(dir.filePath("zh_CN.GBK")))
            QSKIP("cannot make a zh_CN.GBK locale (localedef)");
        const QString slk = dir.filePath("units.slk");
        writeFile(slk, sylkDocument(m_rows, m_cols));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LOCPATH", dir.path());
        // LC_ALL and LANG select that locale, so the program reads the SYLK bytes as GBK.
        env.insert("LC_ALL", "zh_CN.GBK");
        env.insert("LANG", "zh_CN.GBK");
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        // The user profile lives in the temporary folder, so the run does not use an existing
        // profile.
        p.start(office, {"--headless", "-env:UserInstallation=file://" + dir.filePath("profile"), "--convert-to",
                         "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", dir.path(), slk});
        QVERIFY(p.waitForFinished(180000));
        const QString csv = QString::fromUtf8(readAll(dir.filePath("units.csv")));
        const QStringList lines = csv.split('\n', Qt::SkipEmptyParts);
        // The header plus three data rows give four lines, because the line break inside the third
        // row was written as a space.
        QVERIFY2(lines.size() == 4, qPrintable(csv));
        QCOMPARE(lines[0].trimmed(), QString("编码,名称,数量,备     注"));
        // The doubled separator reads back as a single ';'.
        QCOMPARE(lines[1].trimmed(), QString("01,箱,12.5,a;b"));
        // The NULL remark reads back as an empty last field.
        QCOMPARE(lines[2].trimmed(), QString("02,<件>,3,"));
    }
};

QTEST_MAIN(TstExportGrid)
#include "tst_exportgrid.moc"
