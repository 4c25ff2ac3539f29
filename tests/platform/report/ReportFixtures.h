/*
 * HookRecorder swaps the report engine's error, preview and design hooks for recorders while it
 * lives, and resets them when destroyed, so tests can check messages and previews without any
 * window. goodsRows and billRows build DataSets by handing loadRows a column list and rows whose
 * values line up with it by position. billRows returns the header and line sets together in
 * BillData, each owned by a unique_ptr. defaultFor fetches a printing window's default template by
 * window name.
 */
#pragma once
// Small data sets and hook recorders shared by the report tests.
#include "forms/PrintingWindows.h"
#include "db/DataSet.h"
#include "report/Report.h"

#include <QDate>
#include <QStringList>
#include <memory>

namespace reporttest {

// Records what the report engine would have shown instead of showing it.
struct HookRecorder {
    // Messages passed to the error hook, in call order.
    QStringList errors;
    // Every document handed to the preview hook, so a print can be checked without opening a
    // window.
    QVector<sd::report::Document> previews;

    HookRecorder()
    {
        using namespace sd::report;
        // The hooks capture this, so they are valid only while the recorder lives; the destructor
        // hands them back through resetHooks. A second recorder made at the same time would
        // replace these hooks.
        hooks().showError = [this](const QString &text) { errors << text; };
        hooks().preview = [this](const Document &doc, QWidget *) { previews << doc; };
        // The design hook opens nothing and always returns false.
        hooks().design = [](const QString &, Template &, const ReportData &, QWidget *) { return false; };
    }
    ~HookRecorder() { sd::report::resetHooks(); }
};

// Goods rows with Chinese names: CODE, NAME, SPECname, UNIT, QUANTITY.
inline std::unique_ptr<sd::db::DataSet> goodsRows(int n)
{
    // The eight names repeat in turn; appending i + 1 keeps every NAME unique, so i = 8 gives the
    // first name followed by 9.
    static const char *names[] = {"螺丝刀", "扳手", "电钻", "钢卷尺", "老虎钳", "砂纸", "胶带", "手套"};
    auto ds = std::make_unique<sd::db::DataSet>();
    QList<QVariantList> rows;
    // CODE is zero-padded to four digits, so i = 0 gives G0001. QUANTITY is (i + 1) × 1.5, so n
    // rows sum to 1.5 × n(n + 1) / 2.
    for (int i = 0; i < n; ++i)
        rows << QVariantList{QStringLiteral("G%1").arg(i + 1, 4, 10, QLatin1Char('0')),
                             QString::fromUtf8(names[i % 8]) + QString::number(i + 1), QStringLiteral("10×20"),
                             QStringLiteral("个"), double(i + 1) * 1.5};
    // The column names line up by position with the five values of each row.
    ds->loadRows({QStringLiteral("CODE"), QStringLiteral("NAME"), QStringLiteral("SPECname"), QStringLiteral("UNIT"),
                  QStringLiteral("QUANTITY")},
                 rows);
    return ds;
}

// One bill header (BILLID "B1") and its lines as the bill engine's print datasets hold them;
// `blank` filler rows carry ITEMNO "  " and nothing else but the BILLID.
struct BillData {
    std::unique_ptr<sd::db::DataSet> header, lines;
};

// Bills get the ids B1, B2 and so on. Each has one header row, and its lines are followed by its
// blank filler rows, so line rows stay grouped by bill in bill order. A bill's header CODE and
// date both come from b: bill 1 is QR20040501 on 2004-05-01.
inline BillData billRows(int lines, int blank = 0, int bills = 1)
{
    BillData d;
    d.header = std::make_unique<sd::db::DataSet>();
    d.lines = std::make_unique<sd::db::DataSet>();
    QList<QVariantList> headers, rows;
    for (int b = 1; b <= bills; ++b) {
        const QString id = QStringLiteral("B%1").arg(b);
        headers << QVariantList{id, QStringLiteral("QR2004050%1").arg(b), QDate(2004, 5, b), QStringLiteral("华东五金"),
                                QStringLiteral("采购入库"), QStringLiteral("采购部"), QStringLiteral("张三"),
                                QStringLiteral("李四"), QString(), QStringLiteral("备注%1").arg(b)};
        // ITEMNO is the line number padded to eight digits; QUANTITY 2, Price 1.25 and Amt 2.5 are
        // the same on every line.
        for (int i = 0; i < lines; ++i)
            rows << QVariantList{id, QStringLiteral("%1").arg(i + 1, 8, 10, QLatin1Char('0')), QStringLiteral("一号仓库"),
                                 QStringLiteral("A-01"), QStringLiteral("G%1").arg(i + 1), QStringLiteral("货品%1").arg(i + 1),
                                 QStringLiteral("规格"), QStringLiteral("个"), 2.0, 1.25, 2.5, QString()};
        // Twelve values, one per line column; only BILLID and the two-space ITEMNO are set.
        for (int i = 0; i < blank; ++i)
            rows << QVariantList{id, QStringLiteral("  "), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                                 QVariant(), QVariant(), QVariant(), QVariant(), QVariant()};
    }
    d.header->loadRows({QStringLiteral("BILLID"), QStringLiteral("CODE"), QStringLiteral("BILLDATE"),
                        QStringLiteral("VENDORName"), QStringLiteral("CLIENTNAME"), QStringLiteral("BUMENNAME"),
                        QStringLiteral("MAKEMAN"), QStringLiteral("EMPNAME"), QStringLiteral("POSTMAN"), QStringLiteral("MEMO")},
                       headers);
    d.lines->loadRows({QStringLiteral("BILLID"), QStringLiteral("ITEMNO"), QStringLiteral("STORENAME"),
                       QStringLiteral("HUOJIACODE"), QStringLiteral("GoodsCODE"), QStringLiteral("Goodsname"),
                       QStringLiteral("SpecNAME"), QStringLiteral("Unit"), QStringLiteral("QUANTITY"), QStringLiteral("Price"),
                       QStringLiteral("Amt"), QStringLiteral("MEMO")},
                      rows);
    return d;
}

inline sd::report::Template defaultFor(const char *window)
{
    const sd::templates::PrintingWindow *w = sd::templates::printingWindow(QString::fromLatin1(window));
    // Q_ASSERT stops a debug build on a window name that printingWindow does not know.
    Q_ASSERT(w);
    return sd::templates::defaultTemplate(*w);
}

} // namespace reporttest
