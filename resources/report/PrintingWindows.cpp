/*
 * Builds, once, a static table that describes how each printing window lays out its report: the
 * window name, the template file, the title, the grid columns, the filter and total labels, and
 * for bills also the header and footer fields. Small factory helpers (col, val, total, hf, list,
 * master, bill) turn C string literals into QString-based records, and makeTable appends every
 * entry in a fixed order. printingWindows hands out the table, which is built on the first call.
 * printingWindow finds one entry by case-insensitive window name, and filledLabels gives the label
 * names an entry refers to.
 */
#include "PrintingWindows.h"

namespace sd::templates {

namespace {

// These masks are shared by every quantity, amount and price column below, so changing one mask
// changes every report that uses that kind of value.
const QString Q = QStringLiteral("#,##0.####"); // quantities
const QString A = QStringLiteral("#,##0.00");   // amounts
const QString P = QStringLiteral("#,##0.00##"); // prices

// The field and title are decoded as UTF-8, and the width defaults to 10. The format stays empty
// unless one is passed, and a null group gives an empty group string, so only columns given a
// group (the stock movement columns) share a group name.
Column col(const char *field, const char *title, int width = 10, const QString &format = {}, const char *group = nullptr)
{
    // The values are passed positionally as field, title, width, format, group, so they must line
    // up with the order Column declares them in.
    return Column{QString::fromUtf8(field), QString::fromUtf8(title), width, format,
                  group ? QString::fromUtf8(group) : QString()};
}

// The caption is decoded as UTF-8 because it may hold Chinese text, while valueName and
// captionName are decoded as Latin-1 because they are component names such as ppLabel8. A null
// captionName becomes empty, and filledLabels then skips it. Both visibility flags default to
// true.
ValueLabel val(const char *caption, const char *valueName, const char *captionName = nullptr, bool captionVisible = true,
               bool valueVisible = true)
{
    ValueLabel v;
    v.caption = QString::fromUtf8(caption);
    v.valueName = QString::fromLatin1(valueName);
    v.captionName = captionName ? QString::fromLatin1(captionName) : QString();
    v.captionVisible = captionVisible;
    v.valueVisible = valueVisible;
    return v;
}

// This is a val with both parts visible, plus underColumn, which names the field of the column the
// total belongs under. A null pointer leaves it empty, as in the query-window totals.
ValueLabel total(const char *caption, const char *valueName, const char *underColumn = nullptr)
{
    ValueLabel v = val(caption, valueName);
    v.underColumn = underColumn ? QString::fromLatin1(underColumn) : QString();
    return v;
}

// The caption is UTF-8 and the field is Latin-1. The width defaults to 62 unless the caller
// overrides it; no call in this table does.
HeaderField hf(const char *caption, const char *field, int width = 62)
{
    return HeaderField{QString::fromUtf8(caption), QString::fromLatin1(field), width};
}

// The columns, filters and totals are taken by value and moved into the record, so a temporary
// vector built at the call site is not copied again. The kind, header, footer and titleFilled
// members keep whatever PrintingWindow gives them by default.
PrintingWindow list(const char *window, const char *file, const char *title, QVector<Column> columns,
                    QVector<ValueLabel> filters = {}, QVector<ValueLabel> totals = {})
{
    PrintingWindow w;
    w.window = QString::fromLatin1(window);
    w.file = QString::fromLatin1(file);
    w.title = QString::fromUtf8(title);
    w.columns = std::move(columns);
    w.filters = std::move(filters);
    w.totals = std::move(totals);
    return w;
}

// Master-data windows get no filters or totals. The only extra setting is titleFilled, which makes
// filledLabels put titleLabel first. For example, FormGOODS passes true, while FormSTORE keeps
// false.
PrintingWindow master(const char *window, const char *file, const char *title, QVector<Column> columns, bool titleFilled = false)
{
    PrintingWindow w = list(window, file, title, std::move(columns));
    w.titleFilled = titleFilled;
    return w;
}

// The date range every query window prints first.
QVector<ValueLabel> dates() { return {val("日期：", "ppLabel8"), val("到", "ppLabel9")}; }

// Bill lines: the columns of the bill's grid over the print lines dataset.
PrintingWindow bill(const char *window, const char *file, const char *title, QVector<HeaderField> header,
                    QVector<Column> columns, const char *employee)
{
    // Each bill fills every member itself instead of going through list(), because it also sets
    // kind, header and footer.
    PrintingWindow w;
    w.window = QString::fromLatin1(window);
    w.file = QString::fromLatin1(file);
    w.title = QString::fromUtf8(title);
    // This is the only place in the table that sets Kind::Bill, and only these entries get header
    // and footer fields.
    w.kind = Kind::Bill;
    w.header = std::move(header);
    w.columns = std::move(columns);
    w.filters = {val("", "ppLabel14"), val("", "ppLabel16")}; // company name, address and telephone
    // By default every bill totals under its QUANTITY and Amt columns. A caller can replace these
    // totals after appending, as the inventory-check bill does.
    w.totals = {total("", "ppLabel8", "QUANTITY"), total("", "ppLabel12", "Amt")};
    // The middle footer caption comes from the caller, so each bill names its own employee role,
    // while the maker and poster captions stay fixed.
    w.footer = {hf("制单：", "MAKEMAN"), hf(employee, "EMPNAME"), hf("记帐：", "POSTMAN")};
    return w;
}

// Only printingWindows' static initializer calls this. printingWindow returns the first entry
// whose window name matches, so if a window were appended twice, the later entry would never be
// found.
QVector<PrintingWindow> makeTable()
{
    QVector<PrintingWindow> t;

    // Bills. The lines come from the print lines dataset the bill engine fills.
    const Column store = col("STORENAME", "仓库名称", 10), shelf = col("HUOJIACODE", "货架号", 16),
                 goodsCode = col("GoodsCODE", "货品编码", 10), goodsName = col("Goodsname", "货品名称", 30),
                 spec = col("SpecNAME", "规格", 16), unit = col("Unit", "单位", 4),
                 qty = col("QUANTITY", "数量", 10, Q), amt = col("Amt", "金额", 10, A), memo = col("MEMO", "备注", 20);
    // Shared columns such as store and qty are copied into each bill's vector, so editing one of
    // those shared definitions changes every bill that lists it. Columns specific to one bill,
    // such as the price column, are built inline.
    t << bill("FormQTRKBILL", "FormQTRKBILL.rtm", "入库单",
              {hf("单号：", "CODE"), hf("日期：", "BILLDATE"), hf("原始单号：", "OLDBILLCODE"),
               hf("供应商：", "VENDORName"), hf("入库类别：", "CLIENTNAME"), hf("部门：", "BUMENNAME")},
              {store, shelf, goodsCode, goodsName, spec, unit, qty, col("Price", "单价", 10, P), amt, memo}, "业务员：");
    t << bill("FormQTCKBILL", "FormQTCKBILL.rtm", "出库单",
              {hf("单号：", "CODE"), hf("日期：", "BILLDATE"), hf("原始单号：", "OLDBILLCODE"),
               hf("客户：", "CLIENTNAME"), hf("出库类别：", "VENDORName"), hf("部门：", "BUMENNAME")},
              {store, shelf, goodsCode, goodsName, spec, unit, qty, col("APrice", "单价", 10, P), amt, memo}, "业务员：");
    // The transfer bill replaces the single store and shelf columns with outgoing and incoming
    // pairs over separate fields (STORENAME/INSTORENAME, HUOJIACODE/INHUOJIACODE), and both shelf
    // columns are 12 wide.
    t << bill("FormCKDBBILL", "FormCKDBBILL.rtm", "仓库调拨单",
              {hf("单号：", "CODE"), hf("日期：", "BILLDATE"), hf("原始单号：", "OLDBILLCODE")},
              {col("STORENAME", "调出仓库", 10), col("HUOJIACODE", "调出货架号", 12), goodsCode, goodsName, spec, unit,
               col("INSTORENAME", "调入仓库", 10), col("INHUOJIACODE", "调入货架号", 12), qty,
               col("APrice", "单价", 10, P), amt, memo},
              "经手人：");
    // The inventory-check bill keeps the same QUANTITY field under a different title and adds a
    // YKQTY column; its Price column carries the quantity mask Q rather than P.
    t << bill("FormCKPDBILL", "FormCKPDBILL.rtm", "仓库盘点单",
              {hf("单号：", "CODE"), hf("日期：", "BILLDATE"), hf("原始单号：", "OLDBILLCODE"), hf("部门：", "BUMENNAME")},
              {store, col("HUOJIACODE", "货架号", 20), goodsCode, goodsName, spec, unit, col("QUANTITY", "实盘数量", 10, Q),
               col("Price", "帐面数量", 10, Q), col("YKQTY", "盈亏数量", 10, Q), memo},
              "业务员：");
    // t.last() is the entry appended just above, so this replaces bill()'s default totals for the
    // inventory check only. The quantity total gains a caption, and the second total has a caption
    // but no underColumn. This line must stay directly after that append, or it would change a
    // different entry.
    t.last().totals = {total("实盘数量：", "ppLabel8", "QUANTITY"), total("金额：", "ppLabel12")};
    // The initialization bill has only the code and date in its header. Apart from that, it uses
    // the same columns as the inbound bill.
    t << bill("FormCSHBILL", "FormCSHBILL.rtm", "库存初始化", {hf("单号：", "CODE"), hf("日期：", "BILLDATE")},
              {store, shelf, goodsCode, goodsName, spec, unit, qty, col("Price", "单价", 10, P), amt, memo}, "经手人：");

    // Bill queries.
    const Column code = col("CODE", "单据号", 20), date = col("BILLDATE", "单据日期", 10),
                 oldCode = col("OLDBILLCODE", "原始单号", 20), maker = col("MAKEMAN", "制单人", 12),
                 poster = col("POSTMAN", "记帐人", 12), emp = col("EMPNAME", "业务员", 10),
                 posted = col("FLAGPOSTNAME", "是否记帐", 8), dept = col("BUMENNAME", "部门", 16);
    // All four query windows reuse these two total label names, and neither total is tied to a
    // column.
    const QVector<ValueLabel> queryTotals = {total("", "ppLabel16"), total("", "ppLabel17")};
    // Each query's filters start with the two date labels, followed by its own filters. The last
    // filter passes captionName ppLabel25 with both visibility flags false, yet filledLabels still
    // lists ppLabel26 and ppLabel25.
    t << list("FormRKBILLCX", "FrmRKBILLCX.rtm", "入库开单查询",
              {code, date, oldCode, col("VENDORNAME", "供应商", 20), dept, maker, poster, emp, posted},
              dates() + QVector<ValueLabel>{val("仓库：", "ppLabel13"), val("业务员：", "ppLabel6"),
                                            val("供应商：", "ppLabel15"), val("部门：", "ppLabel24"),
                                            val("入库类别：", "ppLabel26", "ppLabel25", false, false)},
              queryTotals);
    t << list("FormCKBILLCX", "FrmCKBILLCX.rtm", "出库开单查询",
              {code, date, oldCode, col("CLIENTNAME", "客户", 20), dept, maker, poster, emp, posted},
              dates() + QVector<ValueLabel>{val("仓库：", "ppLabel13"), val("业务员：", "ppLabel6"),
                                            val("客户：", "ppLabel15"), val("部门：", "ppLabel24"),
                                            val("出库类别：", "ppLabel26", "ppLabel25", false, false)},
              queryTotals);
    // The transfer query swaps the single store filter for outgoing and incoming store filters. It
    // also builds its own date and employee columns instead of reusing date and emp.
    t << list("FormDBBILLCX", "FrmDBbillcx.rtm", "调拨开单查询表",
              {code, col("BILLDATE", "日期", 10), oldCode, col("STORENAME", "调出仓库", 10),
               col("INSTORENAME", "调入仓库", 10), maker, poster, col("EMPNAME", "业务员", 12), posted},
              dates() + QVector<ValueLabel>{val("调出仓库：", "ppLabel13"), val("调入仓库：", "ppLabel15"),
                                            val("经手人：", "ppLabel6")},
              queryTotals);
    t << list("FormPDBILLCX", "FrmPDBILLCX.rtm", "盘点开单查询",
              {code, date, oldCode, col("BUMENNAME", "部门", 10), maker, poster, emp, posted},
              dates() + QVector<ValueLabel>{val("仓库：", "ppLabel13"), val("业务员：", "ppLabel6"),
                                            val("部门：", "ppLabel15")},
              queryTotals);

    // Bill detail lists.
    const Column gCode = col("GoodsCode", "货品编码", 10), gName = col("GOODSNAME", "货品名称", 30),
                 gSpec = col("SPECNAME", "规格", 12), gUnit = col("UNIT", "单位", 4);
    // Each total's underColumn must match the column field exactly as written: this list totals
    // under qty, while the outbound list totals under QUANTITY.
    t << list("FormRKMXB", "FrmRKMXB.rtm", "入库开单明细",
              {code, date, col("STORENAME", "仓库名称", 10), col("HUOJIACODE", "货架号", 16), gCode, gName, gSpec, gUnit,
               col("qty", "数量", 10, Q), col("PRICE", "单价", 10, P), col("AMT", "金额", 10, A)},
              dates() + QVector<ValueLabel>{val("仓库：", "ppLabel13"), val("业务员：", "ppLabel6"),
                                            val("供应商：", "ppLabel15"), val("部门：", "ppLabel24"),
                                            val("入库类别：", "ppLabel21", "ppLabel23", false)},
              {total("数量合计：", "ppLabel16", "qty"), total("金额合计：", "ppLabel17", "AMT")});
    // The outbound detail list uses APRICE for its price and sets its own widths for shelf,
    // quantity and amount.
    t << list("FormCKMXB", "FrmCKMXB.rtm", "出库开单明细",
              {code, date, col("STORENAME", "仓库名称", 10), col("HUOJIACODE", "货架号", 10), gCode, gName, gSpec, gUnit,
               col("QUANTITY", "数量", 12, Q), col("APRICE", "单价", 10, P), col("AMT", "金额", 16, A)},
              dates() + QVector<ValueLabel>{val("仓库：", "ppLabel13"), val("业务员：", "ppLabel6"),
                                            val("客户：", "ppLabel15"), val("部门：", "ppLabel24"),
                                            val("出库类别：", "ppLabel21", "ppLabel23", false)},
              {total("数量合计：", "ppLabel16", "QUANTITY"), total("金额合计：", "ppLabel17", "AMT")});
    t << list("FormDBMXB", "Frmdbmxb.rtm", "调拨开单明细",
              {code, date, gCode, gName, gSpec, gUnit, col("QUANTITY", "数量", 12, Q), col("AMT", "金额", 12, A)},
              dates() + QVector<ValueLabel>{val("调出仓库：", "ppLabel13"), val("调入仓库：", "ppLabel15"),
                                            val("业务员：", "ppLabel6")},
              {total("数量合计：", "ppLabel12", "QUANTITY"), total("金额合计：", "ppLabel17", "AMT")});
    // The inventory-check detail totals three columns, each under a different label: actual
    // quantity, book quantity and amount.
    t << list("FormPDMXB", "FrmPDMXB.rtm", "盘点开单明细",
              {code, date, gCode, gName, gSpec, gUnit, col("QUANTITY", "实际数量", 12, Q), col("PRICE", "帐面数量", 10, Q),
               col("YKQTY", "盈亏数量", 10, Q), col("AMT", "金额", 12, A)},
              dates() + QVector<ValueLabel>{val("仓库：", "ppLabel13"), val("业务员：", "ppLabel6"),
                                            val("部门：", "ppLabel15")},
              {total("实际数量合计：", "ppLabel22", "QUANTITY"), total("帐面数量合计：", "ppLabel24", "PRICE"),
               total("金额合计：", "ppLabel25", "AMT")});

    // Summaries by goods.
    const Column sQty = col("QUANTITY", "数量", 16, Q), sAmt = col("AMT", "金额", 16, A);
    // In these goods summaries the quantity total uses ppLabel17 and the amount total uses
    // ppLabel16, the reverse of the detail lists, so the label names have to be checked per window
    // rather than copied across.
    t << list("FormRKHZTJB", "FrmRKHZTJB.rtm", "入库开单汇总表", {gCode, gName, gSpec, gUnit, sQty, sAmt},
              dates() + QVector<ValueLabel>{val("仓库：", "ppLabel13"), val("业务员：", "ppLabel6"),
                                            val("供应商：", "ppLabel15"), val("部门：", "ppLabel24"),
                                            val("入库类别：", "ppLabel21", "ppLabel18", false)},
              {total("数量合计：", "ppLabel17", "QUANTITY"), total("金额合计：", "ppLabel16", "AMT")});
    t << list("FormCKHZTJB", "FrmCKHZTJB.rtm", "出库开单汇总表", {gCode, gName, gSpec, gUnit, sQty, sAmt},
              dates() + QVector<ValueLabel>{val("仓库：", "ppLabel13"), val("业务员：", "ppLabel6"),
                                            val("客户：", "ppLabel15"), val("部门：", "ppLabel24"),
                                            val("出库类别：", "ppLabel21", "ppLabel12", false)},
              {total("数量合计：", "ppLabel17", "QUANTITY"), total("金额合计：", "ppLabel16", "AMT")});
    t << list("FormDBHZTJB", "FrmDBHZTJB.rtm", "调拨开单汇总表", {gCode, gName, gSpec, gUnit, sQty, sAmt},
              dates() + QVector<ValueLabel>{val("调出仓库：", "ppLabel13"), val("调入仓库：", "ppLabel15"),
                                            val("经手人：", "ppLabel6")},
              {total("数量合计：", "ppLabel16", "QUANTITY"), total("金额合计：", "ppLabel17", "AMT")});
    // The inventory-check summary replaces sQty with its own 16-wide actual-quantity column and
    // adds book and difference quantity columns, but keeps sAmt.
    t << list("FormPDHZTJB", "FrmpdHZTJB.rtm", "盘点开单汇总表",
              {gCode, gName, gSpec, gUnit, col("QUANTITY", "实际数量", 16, Q), col("PRICE", "帐面数量", 12, Q),
               col("YKQTY", "盈亏数量", 10, Q), sAmt},
              dates() + QVector<ValueLabel>{val("仓库：", "ppLabel13"), val("业务员：", "ppLabel6"),
                                            val("部门：", "ppLabel15")},
              {total("实际数量合计：", "ppLabel16", "QUANTITY"), total("帐面数量合计：", "ppLabel21", "PRICE"),
               total("金额合计：", "ppLabel17", "AMT")});

    // Summaries by goods category.
    const Column lCode = col("LCODE00", "编码", 12), lName = col("NAME", "名称", 36), lUnit = col("UNIT", "单位", 10),
                 lQty = col("QUANTITY", "数量", 20, Q), lAmt = col("AMT", "金额", 20, A);
    // The category summaries share the lCode, lName, lUnit, lQty and lAmt columns. Only the
    // filters and totals differ between them.
    t << list("FormRKHZTJBLCODE", "FrmRKHZTJBLCODE.rtm", "入库开单类别汇总表", {lCode, lName, lUnit, lQty, lAmt},
              dates() + QVector<ValueLabel>{val("仓库：", "ppLabel13"), val("业务员：", "ppLabel6"),
                                            val("供应商：", "ppLabel15"), val("部门：", "ppLabel24"),
                                            val("入库类别：", "ppLabel21", "ppLabel18", false)},
              {total("数量合计：", "ppLabel16", "QUANTITY")});
    t << list("FormCKHZTJBLCODE", "FrmCKHZTJBLCODE.rtm", "出库开单类别汇总表", {lCode, lName, lUnit, lQty, lAmt},
              dates() + QVector<ValueLabel>{val("仓库：", "ppLabel13"), val("业务员：", "ppLabel6"),
                                            val("客户：", "ppLabel15"), val("部门：", "ppLabel24"),
                                            val("出库类别：", "ppLabel21", "ppLabel12", false)},
              {total("数量合计：", "ppLabel16", "QUANTITY")});
    t << list("FormDBHZTJBLCODE", "FrmDBHZTJBLCODE.rtm", "调拨开单类别汇总表", {lCode, lName, lUnit, lQty, lAmt},
              dates() + QVector<ValueLabel>{val("调出仓库：", "ppLabel13"), val("调入仓库：", "ppLabel15"),
                                            val("业务员：", "ppLabel6")},
              {total("数量合计：", "ppLabel16", "QUANTITY"), total("金额合计：", "ppLabel17", "AMT")});
    t << list("FormPDHZTJBLCODE", "FrmpdHZTJBLCODE.rtm", "盘点开单类别汇总表",
              {lCode, lName, lUnit, col("QUANTITY", "实际数量", 20, Q), col("PRICE", "帐面数量", 20, Q), lAmt},
              dates() + QVector<ValueLabel>{val("仓库：", "ppLabel13"), val("业务员：", "ppLabel6"),
                                            val("部门：", "ppLabel15")},
              {total("数量合计：", "ppLabel16", "QUANTITY"), total("金额合计：", "ppLabel17", "AMT")});

    // Stock summary and detail over a date range: dates, store, costing method, the goods
    // selections and, for the summary, the eight column totals.
    const QVector<Column> movement = {
        col("BQTY", "数量", 12, Q, "上期结存"),   col("BAMOUNT", "金额", 12, A, "上期结存"),
        col("INQTY", "数量", 12, Q, "本期收入"),  col("INAMOUNT", "金额", 12, A, "本期收入"),
        col("OUTQTY", "数量", 12, Q, "本期发出"), col("OUTAMOUNT", "金额", 12, A, "本期发出"),
        col("EQTY", "数量", 12, Q, "本期结存"),   col("EAMOUNT", "金额", 12, A, "本期结存")};
    // This group of goods-selection filters is appended to the stock summary, the stock detail and
    // both current-stock windows that take goods filters.
    const QVector<ValueLabel> goodsSelection = {val("货品类别：", "ppLabel20"), val("货品编码：", "ppLabel21"),
                                                val("货品名称：", "ppLabel22")};
    // QVector's operator+ joins the vectors in order. The filters therefore run: start and end
    // dates, store, costing method, the three goods-selection labels, then the same-price transfer
    // label. Each of the eight totals pairs one movement field with ppLabel30 to ppLabel37 in
    // turn, for example BQTY with ppLabel30 and EAMOUNT with ppLabel37.
    t << list("FormSTOREHZB", "FrmSTOREHZB.rtm", "库存汇总表", QVector<Column>{gCode, gName, gSpec, gUnit} + movement,
              QVector<ValueLabel>{val("起始日期：", "ppLabel8"), val("终止日期：", "ppLabel9"), val("仓库：", "ppLabel13"),
                                  val("成本价核算方式：", "ppLabel19")} +
                  goodsSelection + QVector<ValueLabel>{val("含同价调拨：", "ppLabel23")},
              {total("", "ppLabel30", "BQTY"), total("", "ppLabel31", "BAMOUNT"), total("", "ppLabel32", "INQTY"),
               total("", "ppLabel33", "INAMOUNT"), total("", "ppLabel34", "OUTQTY"), total("", "ppLabel35", "OUTAMOUNT"),
               total("", "ppLabel36", "EQTY"), total("", "ppLabel37", "EAMOUNT")});
    // The category stock summary reuses the movement columns but totals only the four amount
    // columns, with the odd-numbered labels from ppLabel31 to ppLabel37.
    t << list("FormSTOREHZBLCODE", "FrmSTOREHZBLCODE.rtm", "库存货品类别汇总表",
              QVector<Column>{col("LCODE00", "货品编码", 10), col("NAME", "货品名称", 30), col("UNIT", "单位", 6)} + movement,
              {val("仓库：", "ppLabel13")},
              {total("", "ppLabel31", "BAMOUNT"), total("", "ppLabel33", "INAMOUNT"), total("", "ppLabel35", "OUTAMOUNT"),
               total("", "ppLabel37", "EAMOUNT")});
    // The stock detail list defines its own quantity, price and amount columns for each movement
    // group instead of reusing movement, and it has no totals.
    t << list("FormSTOREMXB", "FrmSTOREMXB.rtm", "库存明细表",
              {col("BILLCODE", "单据号", 18), col("BILLDATE", "开单日期", 10), col("BILLTYPENAME", "业务类型", 10),
               col("UNIT", "单位", 5), col("INQTY", "数量", 10, Q, "本期收入"), col("INPRICE", "单价", 10, P, "本期收入"),
               col("INAMOUNT", "金额", 11, A, "本期收入"), col("OUTQTY", "数量", 10, Q, "本期发出"),
               col("OUTPRICE", "单价", 10, P, "本期发出"), col("OUTAMOUNT", "金额", 11, A, "本期发出"),
               col("EQTY", "数量", 10, Q, "结存"), col("EPRICE", "单价", 10, P, "结存"), col("EAMOUNT", "金额", 11, A, "结存")},
              QVector<ValueLabel>{val("仓库：", "ppLabel13"), val("起始日期：", "ppLabel8"), val("终止日期：", "ppLabel9"),
                                  val("成本价核算方式：", "ppLabel19")} +
                  goodsSelection);

    // Current stock balances.
    t << list("FormSTORELEDGER", "FrmSTORELEDGER.rtm", "当前库存表",
              {gCode, gName, gSpec, gUnit, col("EQTY", "数量", 12, Q), col("Eprice", "成本价", 12, P),
               col("EAMOUNT", "金额", 14, A)},
              QVector<ValueLabel>{val("仓库：", "ppLabel13")} + goodsSelection,
              {total("数量合计：", "ppLabel16", "EQTY")});
    // This variant works at shelf level: it adds store and shelf columns and shows only the
    // quantity, without cost or amount.
    t << list("FormSTORELEDGERHUOJIA", "FormSTORELEDGERHUOJIA.rtm", "当前库存表(货架号)",
              {col("STORENAME", "仓库名称", 10), col("HUOJIACODE", "货架号", 12), gCode, gName, gSpec, gUnit,
               col("EQTY", "数量", 12, Q)},
              QVector<ValueLabel>{val("仓库：", "ppLabel13")} + goodsSelection,
              {total("数量合计：", "ppLabel16", "EQTY")});
    // Only the store filter applies here, and the quantity column is grouped under a single group
    // name.
    t << list("FormSTORELEDGERLCODE", "FrmSTORELEDGERLCODE.rtm", "当前库存（货品类别）",
              {col("LCODE00", "货品编码", 12), col("NAME", "货品名称", 36), col("UNIT", "单位", 8),
               col("EQTY", "数量", 16, Q, "本期结存")},
              {val("仓库：", "ppLabel13")}, {total("数量合计：", "ppLabel16", "EQTY")});
    // The stock alarm prints with a layout of its own, not from a file.
    t << list("DLGFormSTORELEDGER_BJ", "", "库存报警",
              {gCode, gName, gSpec, gUnit, col("EQTY", "当前库存", 12, Q), col("TOPQTY", "最高库存", 12, Q),
               col("DOWNQTY", "最低库存", 12, Q)});

    // Master data.
    t << master("FormGOODS", "FrmGoods.rtm", "货品资料",
                {col("CODE", "货品编码", 12), col("NAME", "货品名称", 30), col("SPECname", "货品规格", 14),
                 col("UNIT", "单位", 5), col("LNAME", "货品类别", 12), col("TOPQTY", "最高库存", 10, Q),
                 col("DOWNQty", "最低库存", 10, Q), col("INF_COSTINGTYPENAME", "成本价核算方法", 16)},
                true);
    // Master windows without a final true argument leave titleFilled at false, so filledLabels
    // adds no title label for them.
    t << master("FormGoodsType", "Frmgoodstype.rtm", "货品类别", {col("LCODE", "类别编码", 12), col("NAME", "类别名称", 40)});
    // The operators window loads the goods-category template too.
    t << master("FormUSERS", "Frmgoodstype.rtm", "货品类别", {col("LCODE", "类别编码", 12), col("NAME", "类别名称", 40)});
    t << master("FormAREA", "Frmarea.rtm", "区域资料", {col("LCODE", "区域编码", 12), col("NAME", "区域名称", 40)});
    // Client and vendor records list the same kinds of fields, but under differently cased field
    // names (for example PHONE beside mobilephone). Each name is kept exactly as written.
    t << master("FormClient", "FrmClient.rtm", "客户资料",
                {col("CODE", "客户编码", 10), col("NAME", "客户名称", 24), col("AREAName", "区域", 8),
                 col("CONTATOR", "联系人", 8), col("PHONE", "联系电话", 12), col("MOBILEPHONE", "手机", 12),
                 col("FAX", "传真", 12), col("ZIP", "邮政编码", 8), col("ADDRESS", "地址", 24), col("EMAIL", "EMAIL", 14),
                 col("URL", "网址", 14), col("BANK", "开户银行", 14), col("BANKID", "银行帐号", 16),
                 col("TAXID", "纳税号", 14)},
                true);
    t << master("FormVENDOR", "FrmVendor.rtm", "供应商资料",
                {col("CODE", "供应商编码", 10), col("NAME", "供应商名称", 24), col("AREAName", "所属区域", 8),
                 col("CONTATOR", "联系人", 8), col("PHONE", "联系电话", 12), col("mobilephone", "手机", 12),
                 col("fax", "传真", 12), col("zip", "邮政编码", 8), col("address", "地址", 24), col("Email", "Email", 14),
                 col("url", "公司网址", 14), col("bank", "开户银行", 14), col("BankID", "银行帐号", 16),
                 col("taxid", "纳税号", 14)},
                true);
    t << master("FormSTORE", "FrmSTORE.rtm", "仓库资料",
                {col("CODE", "仓库编码", 10), col("STORENAME", "仓库名称", 30), col("REMARK", "备注", 40)});
    // The shelf master has only two columns: the shelf code and a remark.
    t << master("FormHUOJIA", "FrmHUOJIA.rtm", "货架号资料", {col("CODE", "货架号", 20), col("REMARK", "备注", 50)});
    t << master("FormUNIT", "Frmunit.rtm", "计量单位",
                {col("CODE", "编码", 10), col("UNITNAME", "名称", 20), col("REMARK", "备注", 40)});
    t << master("FormBUMEN", "FrmBUMEN.rtm", "部门资料",
                {col("CODE", "编码", 10), col("BUMENNAME", "名称", 24), col("REMARK", "备注", 40)});
    t << master("FormEMPTYPE", "FrmEMPTYPE.rtm", "员工类型",
                {col("CODE", "类别编码", 10), col("NAME", "类别名称", 24), col("REMARK", "备注", 40)});
    t << master("FormRuKuType", "FrmRUKUTYPE.rtm", "入库类别资料",
                {col("CODE", "编码", 10), col("NAME", "入库类别", 24), col("REMARK", "备注", 40)});
    t << master("FormChuKuType", "FrmCHUKUTYPE.rtm", "出库类别资料",
                {col("CODE", "编码", 10), col("NAME", "出库类别", 24), col("REMARK", "备注", 40)});
    // The employee master passes true, so filledLabels puts its titleLabel first.
    t << master("FormEMPLOY", "FrmEmploy.rtm", "员工资料",
                {col("CODE", "员工编码", 8), col("NAME", "员工名称", 8), col("BIRTHDAY", "出生日期", 10),
                 col("SEX", "性别", 4), col("rootADDRESS", "籍贯", 8), col("CULTURE", "学历", 6),
                 col("EMPTYPEName", "员工类别", 8), col("joIndate", "入职日期", 10), col("IDCARD", "身份证号码", 18),
                 col("duty", "职务", 8), col("HOMEPHONE", "家庭电话", 12), col("tel1", "常用电话", 12),
                 col("tel2", "备用电话", 12), col("zip", "邮编", 6), col("ADDRESS", "住址", 20), col("EMAIL", "EMAIL", 14),
                 col("REMARK", "备注", 12)},
                true);
    return t;
}

} // namespace

// The names come out in a fixed order: titleLabel first when titleFilled is set, then every
// filter, then every total. Each label adds its valueName, followed by its captionName if one was
// given. Visibility flags are ignored, and duplicates are not removed. For example, FormRKBILLCX
// yields ppLabel8, ppLabel9, ppLabel13, ppLabel6, ppLabel15, ppLabel24, ppLabel26, ppLabel25,
// ppLabel16 and ppLabel17.
QStringList PrintingWindow::filledLabels() const
{
    QStringList names;
    if (titleFilled)
        names << titleLabel;
    // Iterating over pointers to the two member vectors walks both lists in one loop without
    // copying them.
    for (const QVector<ValueLabel> *labels : {&filters, &totals})
        for (const ValueLabel &v : *labels) {
            names << v.valueName;
            if (!v.captionName.isEmpty())
                names << v.captionName;
        }
    return names;
}

// The function-local static is built by makeTable on the first call; C++ guarantees this
// initialization runs once even if several threads call at the same time. The returned reference
// stays valid for the rest of the program.
const QVector<PrintingWindow> &printingWindows()
{
    static const QVector<PrintingWindow> table = makeTable();
    return table;
}

// This is a linear scan that compares names case-insensitively, so "formgoods" finds FormGOODS. It
// returns a pointer into the static table, which stays valid for the program's lifetime, or
// nullptr when no entry matches.
const PrintingWindow *printingWindow(const QString &windowName)
{
    for (const PrintingWindow &w : printingWindows())
        if (w.window.compare(windowName, Qt::CaseInsensitive) == 0)
            return &w;
    return nullptr;
}

} // namespace sd::templates
