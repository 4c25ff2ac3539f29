/*
 * Builds, once, a fixed table that ties each window with printed output to its template file, its
 * title, and the columns, filter labels, total labels and bill header and footer fields the print
 * fills. makeTable assembles the entries from shared column and label pieces, and printingWindows
 * keeps the result in a function-local static, so every caller sees the same entries in the same
 * order. printingWindow finds an entry by window name without regard to case, and label and
 * filledLabels then answer which value labels that entry has. Returned pointers refer into the
 * static table and stay valid for the program's life.
 */
#include "forms/PrintingWindows.h"
#include "schema/BillKinds.h"

namespace sd::templates
{

namespace
{

// Display patterns for the quantity columns. In the usual reading, # is an optional digit and 0 a
// required one, so Q shows 1234.5 as 1,234.5 and prints decimals only when they are present, up to
// four.
const QString Q = QStringLiteral("#,##0.####"); // quantities
// Amounts always show two decimals in that reading: 1234.5 becomes 1,234.50.
const QString A = QStringLiteral("#,##0.00");   // amounts
// Prices show two to four decimals: 3.5 becomes 3.50, and 3.1416 keeps all four places.
const QString P = QStringLiteral("#,##0.00##"); // prices

// The date range every query window prints first.
QVector<ValueLabel> dates()
{
    // Returns a fresh two-element vector on each call, prepended with + to the filter lists of the
    // query, detail and summary windows. Filters are walked in order, so for those windows
    // ppLabel8 and ppLabel9 always come first in filledLabels. The stock summary and the stock
    // detail spell out their own date labels, with other captions, instead.
    return {ValueLabel{.caption = "日期：", .valueName = "ppLabel8"}, ValueLabel{.caption = "到", .valueName = "ppLabel9"}};
}

// Bill lines: the columns of the bill's grid over the print lines dataset. Window, template and
// title come from the bill kind.
PrintingWindow bill(const char *code, QVector<HeaderField> header, QVector<Column> columns, const QString &employee)
{
    // code must name a known bill kind, because billKindByCode's result is dereferenced without a
    // check.
    const schema::BillKind &k = *schema::billKindByCode(QLatin1String(code));
    // All bills share the same two captionless filter labels, the totals under QUANTITY and Amt,
    // and a three-field footer whose middle caption is the employee argument; only the header
    // fields and line columns differ per call. Members are named in declaration order, as C++
    // designated initializers require, and members left out keep their declared defaults.
    return PrintingWindow{
        .window = k.windowName(),
        .file = k.templateFileName(),
        .title = k.captionText(),
        .kind = Kind::Bill,
        .columns = std::move(columns),
        // company name, address and telephone
        .filters = {ValueLabel{.valueName = "ppLabel14"}, ValueLabel{.valueName = "ppLabel16"}},
        .totals = {ValueLabel{.valueName = "ppLabel8", .underColumn = "QUANTITY"},
                   ValueLabel{.valueName = "ppLabel12", .underColumn = "Amt"}},
        .header = std::move(header),
        .footer = {HeaderField{.caption = "制单：", .field = "MAKEMAN"},
                   HeaderField{.caption = employee, .field = "EMPNAME"},
                   HeaderField{.caption = "记帐：", .field = "POSTMAN"}},
    };
}

// Appends each window once, in groups. This order is the order printingWindows reports, and
// because printingWindow stops at the first match, it would also decide which of two same-named
// entries wins. Shared Column and ValueLabel locals are copied into each entry, so editing one
// local changes every window that lists it.
QVector<PrintingWindow> makeTable()
{
    QVector<PrintingWindow> t;

    // Bills. The lines come from the print lines dataset the bill engine fills.
    const Column store = Column{.field = "STORENAME", .title = "仓库名称", .width = 10},
                 shelf = Column{.field = "HUOJIACODE", .title = "货架号", .width = 16},
                 goodsCode = Column{.field = "GoodsCODE", .title = "货品编码", .width = 10},
                 goodsName = Column{.field = "Goodsname", .title = "货品名称", .width = 30},
                 spec = Column{.field = "SpecNAME", .title = "规格", .width = 16},
                 unit = Column{.field = "Unit", .title = "单位", .width = 4},
                 qty = Column{.field = "QUANTITY", .title = "数量", .width = 10, .format = Q},
                 amt = Column{.field = "Amt", .title = "金额", .width = 10, .format = A},
                 memo = Column{.field = "MEMO", .title = "备注", .width = 20};
    // The QR lines take their price from the Price field, while QC and DB read APrice. The other
    // line columns come from the shared locals above, in the same order.
    t << bill("QR",
              {HeaderField{.caption = "单号：", .field = "CODE"}, HeaderField{.caption = "日期：", .field = "BILLDATE"},
               HeaderField{.caption = "原始单号：", .field = "OLDBILLCODE"},
               HeaderField{.caption = "供应商：", .field = "VENDORName"},
               HeaderField{.caption = "入库类别：", .field = "CLIENTNAME"},
               HeaderField{.caption = "部门：", .field = "BUMENNAME"}},
              {store, shelf, goodsCode, goodsName, spec, unit, qty,
               Column{.field = "Price", .title = "单价", .width = 10, .format = P}, amt, memo},
              "业务员：");
    // QC uses the same header layout as QR, but CLIENTNAME comes before VENDORName and each sits
    // under a different caption. The two header lists are therefore not interchangeable.
    t << bill("QC",
              {HeaderField{.caption = "单号：", .field = "CODE"}, HeaderField{.caption = "日期：", .field = "BILLDATE"},
               HeaderField{.caption = "原始单号：", .field = "OLDBILLCODE"},
               HeaderField{.caption = "客户：", .field = "CLIENTNAME"},
               HeaderField{.caption = "出库类别：", .field = "VENDORName"},
               HeaderField{.caption = "部门：", .field = "BUMENNAME"}},
              {store, shelf, goodsCode, goodsName, spec, unit, qty,
               Column{.field = "APrice", .title = "单价", .width = 10, .format = P}, amt, memo},
              "业务员：");
    // DB has only three header fields and uses neither the shared store nor the shared shelf
    // column. An outgoing and an incoming store and shelf pair take their place, and the incoming
    // pair is read from INSTORENAME and INHUOJIACODE.
    t << bill("DB",
              {HeaderField{.caption = "单号：", .field = "CODE"}, HeaderField{.caption = "日期：", .field = "BILLDATE"},
               HeaderField{.caption = "原始单号：", .field = "OLDBILLCODE"}},
              {Column{.field = "STORENAME", .title = "调出仓库", .width = 10},
               Column{.field = "HUOJIACODE", .title = "调出货架号", .width = 12}, goodsCode, goodsName, spec, unit,
               Column{.field = "INSTORENAME", .title = "调入仓库", .width = 10},
               Column{.field = "INHUOJIACODE", .title = "调入货架号", .width = 12}, qty,
               Column{.field = "APrice", .title = "单价", .width = 10, .format = P}, amt, memo},
              "经手人：");
    // PD replaces the shared price and amount columns with three columns read from QUANTITY, Price
    // and YKQTY, all using the quantity pattern. It also widens its shelf column to 20.
    t << bill("PD",
              {HeaderField{.caption = "单号：", .field = "CODE"}, HeaderField{.caption = "日期：", .field = "BILLDATE"},
               HeaderField{.caption = "原始单号：", .field = "OLDBILLCODE"},
               HeaderField{.caption = "部门：", .field = "BUMENNAME"}},
              {store, Column{.field = "HUOJIACODE", .title = "货架号", .width = 20}, goodsCode, goodsName, spec, unit,
               Column{.field = "QUANTITY", .title = "实盘数量", .width = 10, .format = Q},
               Column{.field = "Price", .title = "帐面数量", .width = 10, .format = Q},
               Column{.field = "YKQTY", .title = "盈亏数量", .width = 10, .format = Q}, memo},
              "业务员：");
    // Replaces the totals that bill() set for PD. t.last() is the PD entry only because this runs
    // before the CS append. The quantity total stays under QUANTITY, while the amount total gets a
    // caption but no underColumn.
    t.last().totals = {ValueLabel{.caption = "实盘数量：", .valueName = "ppLabel8", .underColumn = "QUANTITY"},
                       ValueLabel{.caption = "金额：", .valueName = "ppLabel12"}};
    // CS has only the code and date header fields and the same line columns as QR, priced from
    // Price.
    t << bill("CS",
              {HeaderField{.caption = "单号：", .field = "CODE"}, HeaderField{.caption = "日期：", .field = "BILLDATE"}},
              {store, shelf, goodsCode, goodsName, spec, unit, qty,
               Column{.field = "Price", .title = "单价", .width = 10, .format = P}, amt, memo},
              "经手人：");

    // Bill queries.
    const Column code = Column{.field = "CODE", .title = "单据号", .width = 20},
                 date = Column{.field = "BILLDATE", .title = "单据日期", .width = 10},
                 oldCode = Column{.field = "OLDBILLCODE", .title = "原始单号", .width = 20},
                 maker = Column{.field = "MAKEMAN", .title = "制单人", .width = 12},
                 poster = Column{.field = "POSTMAN", .title = "记帐人", .width = 12},
                 emp = Column{.field = "EMPNAME", .title = "业务员", .width = 10},
                 posted = Column{.field = "FLAGPOSTNAME", .title = "是否记帐", .width = 8},
                 dept = Column{.field = "BUMENNAME", .title = "部门", .width = 16};
    // Two captionless totals with no underColumn, copied into each of the four bill query windows
    // below. Each of those windows therefore totals into ppLabel16 and ppLabel17.
    const QVector<ValueLabel> queryTotals = {ValueLabel{.valueName = "ppLabel16"}, ValueLabel{.valueName = "ppLabel17"}};
    // The print columns come from the shared locals, while gridColumns spells every column out
    // again, so changing a local such as code or maker alters only the printed list. The last
    // filter is hidden in both caption and value, yet it keeps value name ppLabel26 and caption
    // name ppLabel25, and filledLabels still reports both.
    t << PrintingWindow{.window = "FormRKBILLCX",
                        .file = "FrmRKBILLCX.rtm",
                        .title = "入库开单查询",
                        .columns = {code, date, oldCode, Column{.field = "VENDORNAME", .title = "供应商", .width = 20}, dept,
                                    maker, poster, emp, posted},
                        .filters = dates() + QVector<ValueLabel>{ValueLabel{.caption = "仓库：", .valueName = "ppLabel13"},
                                                                 ValueLabel{.caption = "业务员：", .valueName = "ppLabel6"},
                                                                 ValueLabel{.caption = "供应商：", .valueName = "ppLabel15"},
                                                                 ValueLabel{.caption = "部门：", .valueName = "ppLabel24"},
                                                                 ValueLabel{.caption = "入库类别：",
                                                                            .valueName = "ppLabel26",
                                                                            .captionName = "ppLabel25",
                                                                            .captionVisible = false,
                                                                            .valueVisible = false}},
                        .totals = queryTotals,
                        // the grid also shows the remark, and wider columns than the print
                        .gridColumns = {Column{.field = "CODE", .title = "单据号", .width = 20},
                                        Column{.field = "BILLDATE", .title = "单据日期", .width = 10},
                                        Column{.field = "OLDBILLCODE", .title = "原始单号", .width = 20},
                                        Column{.field = "VENDORNAME", .title = "供应商", .width = 20},
                                        Column{.field = "BUMENNAME", .title = "部门", .width = 20},
                                        Column{.field = "MAKEMAN", .title = "制单人", .width = 20},
                                        Column{.field = "POSTMAN", .title = "记帐人", .width = 20},
                                        Column{.field = "EMPNAME", .title = "业务员", .width = 10},
                                        Column{.field = "FLAGPOSTNAME", .title = "是否记帐", .width = 20},
                                        Column{.field = "MEMO", .title = "备注", .width = 50}}};
    // Mirrors the inbound query, with CLIENTNAME in place of VENDORNAME in both column lists and
    // the third named filter captioned for the client. The value and caption names match the
    // inbound window, since each window has its own template file.
    t << PrintingWindow{.window = "FormCKBILLCX",
                        .file = "FrmCKBILLCX.rtm",
                        .title = "出库开单查询",
                        .columns = {code, date, oldCode, Column{.field = "CLIENTNAME", .title = "客户", .width = 20}, dept,
                                    maker, poster, emp, posted},
                        .filters = dates() + QVector<ValueLabel>{ValueLabel{.caption = "仓库：", .valueName = "ppLabel13"},
                                                                 ValueLabel{.caption = "业务员：", .valueName = "ppLabel6"},
                                                                 ValueLabel{.caption = "客户：", .valueName = "ppLabel15"},
                                                                 ValueLabel{.caption = "部门：", .valueName = "ppLabel24"},
                                                                 ValueLabel{.caption = "出库类别：",
                                                                            .valueName = "ppLabel26",
                                                                            .captionName = "ppLabel25",
                                                                            .captionVisible = false,
                                                                            .valueVisible = false}},
                        .totals = queryTotals,
                        // the grid also shows the remark, and wider columns than the print
                        .gridColumns = {Column{.field = "CODE", .title = "单据号", .width = 20},
                                        Column{.field = "BILLDATE", .title = "单据日期", .width = 10},
                                        Column{.field = "OLDBILLCODE", .title = "原始单号", .width = 20},
                                        Column{.field = "CLIENTNAME", .title = "客户", .width = 20},
                                        Column{.field = "BUMENNAME", .title = "部门", .width = 20},
                                        Column{.field = "MAKEMAN", .title = "制单人", .width = 20},
                                        Column{.field = "POSTMAN", .title = "记帐人", .width = 20},
                                        Column{.field = "EMPNAME", .title = "业务员", .width = 10},
                                        Column{.field = "FLAGPOSTNAME", .title = "是否记帐", .width = 20},
                                        Column{.field = "MEMO", .title = "备注", .width = 50}}};
    // In the transfer query the date column has a different caption from the shared date local, so
    // it is spelled out. Its filters name an outgoing store, an incoming store and a handler as
    // ppLabel13, ppLabel15 and ppLabel6, and there is no hidden category label.
    t << PrintingWindow{.window = "FormDBBILLCX",
                        .file = "FrmDBbillcx.rtm",
                        .title = "调拨开单查询表",
                        .columns = {code, Column{.field = "BILLDATE", .title = "日期", .width = 10}, oldCode,
                                    Column{.field = "STORENAME", .title = "调出仓库", .width = 10},
                                    Column{.field = "INSTORENAME", .title = "调入仓库", .width = 10}, maker, poster,
                                    Column{.field = "EMPNAME", .title = "业务员", .width = 12}, posted},
                        .filters =
                            dates() + QVector<ValueLabel>{ValueLabel{.caption = "调出仓库：", .valueName = "ppLabel13"},
                                                          ValueLabel{.caption = "调入仓库：", .valueName = "ppLabel15"},
                                                          ValueLabel{.caption = "经手人：", .valueName = "ppLabel6"}},
                        .totals = queryTotals,
                        // the grid also shows the remark, and wider columns than the print
                        .gridColumns = {Column{.field = "CODE", .title = "单据号", .width = 20},
                                        Column{.field = "BILLDATE", .title = "日期", .width = 10},
                                        Column{.field = "OLDBILLCODE", .title = "原始单号", .width = 20},
                                        Column{.field = "STORENAME", .title = "调出仓库", .width = 10},
                                        Column{.field = "INSTORENAME", .title = "调入仓库", .width = 10},
                                        Column{.field = "MAKEMAN", .title = "制单人", .width = 20},
                                        Column{.field = "POSTMAN", .title = "记帐人", .width = 20},
                                        Column{.field = "EMPNAME", .title = "业务员", .width = 20},
                                        Column{.field = "FLAGPOSTNAME", .title = "是否记帐", .width = 20},
                                        Column{.field = "MEMO", .title = "备注", .width = 50}}};
    // The stocktake query's named filters are store, salesperson and department. Department uses
    // ppLabel15, which the inbound and outbound queries give to vendor and client, so a value name
    // means something only inside its own window's template.
    t << PrintingWindow{.window = "FormPDBILLCX",
                        .file = "FrmPDBILLCX.rtm",
                        .title = "盘点开单查询",
                        .columns = {code, date, oldCode, Column{.field = "BUMENNAME", .title = "部门", .width = 10}, maker,
                                    poster, emp, posted},
                        .filters = dates() + QVector<ValueLabel>{ValueLabel{.caption = "仓库：", .valueName = "ppLabel13"},
                                                                 ValueLabel{.caption = "业务员：", .valueName = "ppLabel6"},
                                                                 ValueLabel{.caption = "部门：", .valueName = "ppLabel15"}},
                        .totals = queryTotals,
                        // the grid also shows the remark, and wider columns than the print
                        .gridColumns = {Column{.field = "CODE", .title = "单据号", .width = 20},
                                        Column{.field = "BILLDATE", .title = "单据日期", .width = 10},
                                        Column{.field = "OLDBILLCODE", .title = "原始单号", .width = 20},
                                        Column{.field = "BUMENNAME", .title = "部门", .width = 10},
                                        Column{.field = "MAKEMAN", .title = "制单人", .width = 20},
                                        Column{.field = "POSTMAN", .title = "记帐人", .width = 20},
                                        Column{.field = "EMPNAME", .title = "业务员", .width = 10},
                                        Column{.field = "FLAGPOSTNAME", .title = "是否记帐", .width = 20},
                                        Column{.field = "MEMO", .title = "备注", .width = 50}}};

    // Bill detail lists.
    const Column gCode = Column{.field = "GoodsCode", .title = "货品编码", .width = 10},
                 gName = Column{.field = "GOODSNAME", .title = "货品名称", .width = 30},
                 gSpec = Column{.field = "SPECNAME", .title = "规格", .width = 12},
                 gUnit = Column{.field = "UNIT", .title = "单位", .width = 4};
    // Detail lists take their goods columns from gCode, gName, gSpec and gUnit, whose field names
    // differ in case from the bill locals (GoodsCode against GoodsCODE). Here the quantity total
    // sits under the lower-case qty field this list reads. The hidden category filter has value
    // ppLabel21 and caption ppLabel23, and only its caption is marked invisible.
    t << PrintingWindow{.window = "FormRKMXB",
                        .file = "FrmRKMXB.rtm",
                        .title = "入库开单明细",
                        .columns = {code, date, Column{.field = "STORENAME", .title = "仓库名称", .width = 10},
                                    Column{.field = "HUOJIACODE", .title = "货架号", .width = 16}, gCode, gName, gSpec,
                                    gUnit, Column{.field = "qty", .title = "数量", .width = 10, .format = Q},
                                    Column{.field = "PRICE", .title = "单价", .width = 10, .format = P},
                                    Column{.field = "AMT", .title = "金额", .width = 10, .format = A}},
                        .filters = dates() + QVector<ValueLabel>{ValueLabel{.caption = "仓库：", .valueName = "ppLabel13"},
                                                                 ValueLabel{.caption = "业务员：", .valueName = "ppLabel6"},
                                                                 ValueLabel{.caption = "供应商：", .valueName = "ppLabel15"},
                                                                 ValueLabel{.caption = "部门：", .valueName = "ppLabel24"},
                                                                 ValueLabel{.caption = "入库类别：",
                                                                            .valueName = "ppLabel21",
                                                                            .captionName = "ppLabel23",
                                                                            .captionVisible = false}},
                        .totals = {ValueLabel{.caption = "数量合计：", .valueName = "ppLabel16", .underColumn = "qty"},
                                   ValueLabel{.caption = "金额合计：", .valueName = "ppLabel17", .underColumn = "AMT"}}};
    // The outbound detail reads QUANTITY and APRICE where the inbound one reads qty and PRICE, and
    // its totals follow QUANTITY and AMT to match.
    t << PrintingWindow{.window = "FormCKMXB",
                        .file = "FrmCKMXB.rtm",
                        .title = "出库开单明细",
                        .columns = {code, date, Column{.field = "STORENAME", .title = "仓库名称", .width = 10},
                                    Column{.field = "HUOJIACODE", .title = "货架号", .width = 10}, gCode, gName, gSpec,
                                    gUnit, Column{.field = "QUANTITY", .title = "数量", .width = 12, .format = Q},
                                    Column{.field = "APRICE", .title = "单价", .width = 10, .format = P},
                                    Column{.field = "AMT", .title = "金额", .width = 16, .format = A}},
                        .filters = dates() + QVector<ValueLabel>{ValueLabel{.caption = "仓库：", .valueName = "ppLabel13"},
                                                                 ValueLabel{.caption = "业务员：", .valueName = "ppLabel6"},
                                                                 ValueLabel{.caption = "客户：", .valueName = "ppLabel15"},
                                                                 ValueLabel{.caption = "部门：", .valueName = "ppLabel24"},
                                                                 ValueLabel{.caption = "出库类别：",
                                                                            .valueName = "ppLabel21",
                                                                            .captionName = "ppLabel23",
                                                                            .captionVisible = false}},
                        .totals = {ValueLabel{.caption = "数量合计：", .valueName = "ppLabel16", .underColumn = "QUANTITY"},
                                   ValueLabel{.caption = "金额合计：", .valueName = "ppLabel17", .underColumn = "AMT"}}};
    // The transfer detail has no store, shelf or price column, and its quantity total is ppLabel12
    // rather than the ppLabel16 the inbound and outbound details use.
    t << PrintingWindow{.window = "FormDBMXB",
                        .file = "Frmdbmxb.rtm",
                        .title = "调拨开单明细",
                        .columns = {code, date, gCode, gName, gSpec, gUnit,
                                    Column{.field = "QUANTITY", .title = "数量", .width = 12, .format = Q},
                                    Column{.field = "AMT", .title = "金额", .width = 12, .format = A}},
                        .filters =
                            dates() + QVector<ValueLabel>{ValueLabel{.caption = "调出仓库：", .valueName = "ppLabel13"},
                                                          ValueLabel{.caption = "调入仓库：", .valueName = "ppLabel15"},
                                                          ValueLabel{.caption = "业务员：", .valueName = "ppLabel6"}},
                        .totals = {ValueLabel{.caption = "数量合计：", .valueName = "ppLabel12", .underColumn = "QUANTITY"},
                                   ValueLabel{.caption = "金额合计：", .valueName = "ppLabel17", .underColumn = "AMT"}}};
    // The stocktake detail carries three totals: actual quantity under QUANTITY as ppLabel22, book
    // quantity under PRICE as ppLabel24, and amount under AMT as ppLabel25.
    t << PrintingWindow{
        .window = "FormPDMXB",
        .file = "FrmPDMXB.rtm",
        .title = "盘点开单明细",
        .columns = {code, date, gCode, gName, gSpec, gUnit,
                    Column{.field = "QUANTITY", .title = "实际数量", .width = 12, .format = Q},
                    Column{.field = "PRICE", .title = "帐面数量", .width = 10, .format = Q},
                    Column{.field = "YKQTY", .title = "盈亏数量", .width = 10, .format = Q},
                    Column{.field = "AMT", .title = "金额", .width = 12, .format = A}},
        .filters = dates() + QVector<ValueLabel>{ValueLabel{.caption = "仓库：", .valueName = "ppLabel13"},
                                                 ValueLabel{.caption = "业务员：", .valueName = "ppLabel6"},
                                                 ValueLabel{.caption = "部门：", .valueName = "ppLabel15"}},
        .totals = {ValueLabel{.caption = "实际数量合计：", .valueName = "ppLabel22", .underColumn = "QUANTITY"},
                   ValueLabel{.caption = "帐面数量合计：", .valueName = "ppLabel24", .underColumn = "PRICE"},
                   ValueLabel{.caption = "金额合计：", .valueName = "ppLabel25", .underColumn = "AMT"}}};

    // Summaries by goods.
    const Column sQty = Column{.field = "QUANTITY", .title = "数量", .width = 16, .format = Q},
                 sAmt = Column{.field = "AMT", .title = "金额", .width = 16, .format = A};
    // Every goods summary starts with the same four goods columns, and all but the stocktake one
    // end with sQty and sAmt. Compared with the detail lists, inbound and outbound swap the total
    // names: quantity goes on ppLabel17 and amount on ppLabel16.
    t << PrintingWindow{.window = "FormRKHZTJB",
                        .file = "FrmRKHZTJB.rtm",
                        .title = "入库开单汇总表",
                        .columns = {gCode, gName, gSpec, gUnit, sQty, sAmt},
                        .filters = dates() + QVector<ValueLabel>{ValueLabel{.caption = "仓库：", .valueName = "ppLabel13"},
                                                                 ValueLabel{.caption = "业务员：", .valueName = "ppLabel6"},
                                                                 ValueLabel{.caption = "供应商：", .valueName = "ppLabel15"},
                                                                 ValueLabel{.caption = "部门：", .valueName = "ppLabel24"},
                                                                 ValueLabel{.caption = "入库类别：",
                                                                            .valueName = "ppLabel21",
                                                                            .captionName = "ppLabel18",
                                                                            .captionVisible = false}},
                        .totals = {ValueLabel{.caption = "数量合计：", .valueName = "ppLabel17", .underColumn = "QUANTITY"},
                                   ValueLabel{.caption = "金额合计：", .valueName = "ppLabel16", .underColumn = "AMT"}}};
    // Matches the inbound goods summary except for the client filter and a hidden category caption
    // named ppLabel12 instead of ppLabel18.
    t << PrintingWindow{.window = "FormCKHZTJB",
                        .file = "FrmCKHZTJB.rtm",
                        .title = "出库开单汇总表",
                        .columns = {gCode, gName, gSpec, gUnit, sQty, sAmt},
                        .filters = dates() + QVector<ValueLabel>{ValueLabel{.caption = "仓库：", .valueName = "ppLabel13"},
                                                                 ValueLabel{.caption = "业务员：", .valueName = "ppLabel6"},
                                                                 ValueLabel{.caption = "客户：", .valueName = "ppLabel15"},
                                                                 ValueLabel{.caption = "部门：", .valueName = "ppLabel24"},
                                                                 ValueLabel{.caption = "出库类别：",
                                                                            .valueName = "ppLabel21",
                                                                            .captionName = "ppLabel12",
                                                                            .captionVisible = false}},
                        .totals = {ValueLabel{.caption = "数量合计：", .valueName = "ppLabel17", .underColumn = "QUANTITY"},
                                   ValueLabel{.caption = "金额合计：", .valueName = "ppLabel16", .underColumn = "AMT"}}};
    // The transfer goods summary keeps quantity on ppLabel16 and amount on ppLabel17, unlike the
    // two summaries above, and it has no hidden category label.
    t << PrintingWindow{.window = "FormDBHZTJB",
                        .file = "FrmDBHZTJB.rtm",
                        .title = "调拨开单汇总表",
                        .columns = {gCode, gName, gSpec, gUnit, sQty, sAmt},
                        .filters =
                            dates() + QVector<ValueLabel>{ValueLabel{.caption = "调出仓库：", .valueName = "ppLabel13"},
                                                          ValueLabel{.caption = "调入仓库：", .valueName = "ppLabel15"},
                                                          ValueLabel{.caption = "经手人：", .valueName = "ppLabel6"}},
                        .totals = {ValueLabel{.caption = "数量合计：", .valueName = "ppLabel16", .underColumn = "QUANTITY"},
                                   ValueLabel{.caption = "金额合计：", .valueName = "ppLabel17", .underColumn = "AMT"}}};
    // Here ppLabel21 is a total, the book quantity under PRICE, while the inbound and outbound
    // summaries use the same name for a filter. On this entry, label("ppLabel21") finds no filter
    // and then returns the total.
    t << PrintingWindow{
        .window = "FormPDHZTJB",
        .file = "FrmpdHZTJB.rtm",
        .title = "盘点开单汇总表",
        .columns = {gCode, gName, gSpec, gUnit, Column{.field = "QUANTITY", .title = "实际数量", .width = 16, .format = Q},
                    Column{.field = "PRICE", .title = "帐面数量", .width = 12, .format = Q},
                    Column{.field = "YKQTY", .title = "盈亏数量", .width = 10, .format = Q}, sAmt},
        .filters = dates() + QVector<ValueLabel>{ValueLabel{.caption = "仓库：", .valueName = "ppLabel13"},
                                                 ValueLabel{.caption = "业务员：", .valueName = "ppLabel6"},
                                                 ValueLabel{.caption = "部门：", .valueName = "ppLabel15"}},
        .totals = {ValueLabel{.caption = "实际数量合计：", .valueName = "ppLabel16", .underColumn = "QUANTITY"},
                   ValueLabel{.caption = "帐面数量合计：", .valueName = "ppLabel21", .underColumn = "PRICE"},
                   ValueLabel{.caption = "金额合计：", .valueName = "ppLabel17", .underColumn = "AMT"}}};

    // Summaries by goods category.
    const Column lCode = Column{.field = "LCODE00", .title = "编码", .width = 12},
                 lName = Column{.field = "NAME", .title = "名称", .width = 36},
                 lUnit = Column{.field = "UNIT", .title = "单位", .width = 10},
                 lQty = Column{.field = "QUANTITY", .title = "数量", .width = 20, .format = Q},
                 lAmt = Column{.field = "AMT", .title = "金额", .width = 20, .format = A};
    // Category summaries read LCODE00, NAME and UNIT instead of the goods columns. The inbound one
    // shows both lQty and lAmt but totals only the quantity, as ppLabel16.
    t << PrintingWindow{
        .window = "FormRKHZTJBLCODE",
        .file = "FrmRKHZTJBLCODE.rtm",
        .title = "入库开单类别汇总表",
        .columns = {lCode, lName, lUnit, lQty, lAmt},
        .filters = dates() + QVector<ValueLabel>{ValueLabel{.caption = "仓库：", .valueName = "ppLabel13"},
                                                 ValueLabel{.caption = "业务员：", .valueName = "ppLabel6"},
                                                 ValueLabel{.caption = "供应商：", .valueName = "ppLabel15"},
                                                 ValueLabel{.caption = "部门：", .valueName = "ppLabel24"},
                                                 ValueLabel{.caption = "入库类别：",
                                                            .valueName = "ppLabel21",
                                                            .captionName = "ppLabel18",
                                                            .captionVisible = false}},
        .totals = {ValueLabel{.caption = "数量合计：", .valueName = "ppLabel16", .underColumn = "QUANTITY"}}};
    // The outbound category summary likewise has the single quantity total, and its hidden
    // category caption is ppLabel12.
    t << PrintingWindow{
        .window = "FormCKHZTJBLCODE",
        .file = "FrmCKHZTJBLCODE.rtm",
        .title = "出库开单类别汇总表",
        .columns = {lCode, lName, lUnit, lQty, lAmt},
        .filters = dates() + QVector<ValueLabel>{ValueLabel{.caption = "仓库：", .valueName = "ppLabel13"},
                                                 ValueLabel{.caption = "业务员：", .valueName = "ppLabel6"},
                                                 ValueLabel{.caption = "客户：", .valueName = "ppLabel15"},
                                                 ValueLabel{.caption = "部门：", .valueName = "ppLabel24"},
                                                 ValueLabel{.caption = "出库类别：",
                                                            .valueName = "ppLabel21",
                                                            .captionName = "ppLabel12",
                                                            .captionVisible = false}},
        .totals = {ValueLabel{.caption = "数量合计：", .valueName = "ppLabel16", .underColumn = "QUANTITY"}}};
    // The transfer category summary also totals the amount, as ppLabel17. Its last filter has the
    // salesperson caption, where the transfer goods summary uses the handler caption.
    t << PrintingWindow{.window = "FormDBHZTJBLCODE",
                        .file = "FrmDBHZTJBLCODE.rtm",
                        .title = "调拨开单类别汇总表",
                        .columns = {lCode, lName, lUnit, lQty, lAmt},
                        .filters =
                            dates() + QVector<ValueLabel>{ValueLabel{.caption = "调出仓库：", .valueName = "ppLabel13"},
                                                          ValueLabel{.caption = "调入仓库：", .valueName = "ppLabel15"},
                                                          ValueLabel{.caption = "业务员：", .valueName = "ppLabel6"}},
                        .totals = {ValueLabel{.caption = "数量合计：", .valueName = "ppLabel16", .underColumn = "QUANTITY"},
                                   ValueLabel{.caption = "金额合计：", .valueName = "ppLabel17", .underColumn = "AMT"}}};
    // The stocktake category summary shows actual and book quantity columns and totals under
    // QUANTITY and AMT. Unlike the other stocktake lists, it has no YKQTY column.
    t << PrintingWindow{.window = "FormPDHZTJBLCODE",
                        .file = "FrmpdHZTJBLCODE.rtm",
                        .title = "盘点开单类别汇总表",
                        .columns = {lCode, lName, lUnit,
                                    Column{.field = "QUANTITY", .title = "实际数量", .width = 20, .format = Q},
                                    Column{.field = "PRICE", .title = "帐面数量", .width = 20, .format = Q}, lAmt},
                        .filters = dates() + QVector<ValueLabel>{ValueLabel{.caption = "仓库：", .valueName = "ppLabel13"},
                                                                 ValueLabel{.caption = "业务员：", .valueName = "ppLabel6"},
                                                                 ValueLabel{.caption = "部门：", .valueName = "ppLabel15"}},
                        .totals = {ValueLabel{.caption = "数量合计：", .valueName = "ppLabel16", .underColumn = "QUANTITY"},
                                   ValueLabel{.caption = "金额合计：", .valueName = "ppLabel17", .underColumn = "AMT"}}};

    // Stock summary and detail over a date range: dates, store, costing method, the goods
    // selections and, for the summary, the eight column totals.
    const QVector<Column> movement = {
        Column{.field = "BQTY", .title = "数量", .width = 12, .format = Q, .group = "上期结存"},
        Column{.field = "BAMOUNT", .title = "金额", .width = 12, .format = A, .group = "上期结存"},
        Column{.field = "INQTY", .title = "数量", .width = 12, .format = Q, .group = "本期收入"},
        Column{.field = "INAMOUNT", .title = "金额", .width = 12, .format = A, .group = "本期收入"},
        Column{.field = "OUTQTY", .title = "数量", .width = 12, .format = Q, .group = "本期发出"},
        Column{.field = "OUTAMOUNT", .title = "金额", .width = 12, .format = A, .group = "本期发出"},
        Column{.field = "EQTY", .title = "数量", .width = 12, .format = Q, .group = "本期结存"},
        Column{.field = "EAMOUNT", .title = "金额", .width = 12, .format = A, .group = "本期结存"}};
    // The goods category, code and name selections, with value names ppLabel20 to ppLabel22. The
    // stock summary, stock detail and ledger windows append them after their store and date
    // labels.
    const QVector<ValueLabel> goodsSelection = {ValueLabel{.caption = "货品类别：", .valueName = "ppLabel20"},
                                                ValueLabel{.caption = "货品编码：", .valueName = "ppLabel21"},
                                                ValueLabel{.caption = "货品名称：", .valueName = "ppLabel22"}};
    // The stock summary has the goods columns followed by the eight movement columns, and the
    // group text pairs each quantity with its amount. Its filters are three lists joined with +,
    // so filledLabels yields ppLabel8, 9, 13 and 19 to 23, then ppLabel30 to 37 from the totals:
    // sixteen value names besides any title label.
    t << PrintingWindow{.window = "FormSTOREHZB",
                        .file = "FrmSTOREHZB.rtm",
                        .title = "库存汇总表",
                        .columns = QVector<Column>{gCode, gName, gSpec, gUnit} + movement,
                        .filters = QVector<ValueLabel>{ValueLabel{.caption = "起始日期：", .valueName = "ppLabel8"},
                                                       ValueLabel{.caption = "终止日期：", .valueName = "ppLabel9"},
                                                       ValueLabel{.caption = "仓库：", .valueName = "ppLabel13"},
                                                       ValueLabel{.caption = "成本价核算方式：", .valueName = "ppLabel19"}} +
                                   goodsSelection +
                                   QVector<ValueLabel>{ValueLabel{.caption = "含同价调拨：", .valueName = "ppLabel23"}},
                        .totals = {ValueLabel{.valueName = "ppLabel30", .underColumn = "BQTY"},
                                   ValueLabel{.valueName = "ppLabel31", .underColumn = "BAMOUNT"},
                                   ValueLabel{.valueName = "ppLabel32", .underColumn = "INQTY"},
                                   ValueLabel{.valueName = "ppLabel33", .underColumn = "INAMOUNT"},
                                   ValueLabel{.valueName = "ppLabel34", .underColumn = "OUTQTY"},
                                   ValueLabel{.valueName = "ppLabel35", .underColumn = "OUTAMOUNT"},
                                   ValueLabel{.valueName = "ppLabel36", .underColumn = "EQTY"},
                                   ValueLabel{.valueName = "ppLabel37", .underColumn = "EAMOUNT"}}};
    // The category stock summary reuses movement but has only the store filter. It totals only the
    // four amount columns, under the same value names ppLabel31, 33, 35 and 37 that the stock
    // summary uses for them.
    t << PrintingWindow{.window = "FormSTOREHZBLCODE",
                        .file = "FrmSTOREHZBLCODE.rtm",
                        .title = "库存货品类别汇总表",
                        .columns = QVector<Column>{Column{.field = "LCODE00", .title = "货品编码", .width = 10},
                                                   Column{.field = "NAME", .title = "货品名称", .width = 30},
                                                   Column{.field = "UNIT", .title = "单位", .width = 6}} +
                                   movement,
                        .filters = {ValueLabel{.caption = "仓库：", .valueName = "ppLabel13"}},
                        .totals = {ValueLabel{.valueName = "ppLabel31", .underColumn = "BAMOUNT"},
                                   ValueLabel{.valueName = "ppLabel33", .underColumn = "INAMOUNT"},
                                   ValueLabel{.valueName = "ppLabel35", .underColumn = "OUTAMOUNT"},
                                   ValueLabel{.valueName = "ppLabel37", .underColumn = "EAMOUNT"}}};
    // The stock detail spells its columns out rather than using movement, and each of its three
    // groups has quantity, price and amount. The last group's caption differs from movement's. It
    // has no totals, and its filters put the store before the dates, so ppLabel13 comes first in
    // filledLabels.
    t << PrintingWindow{
        .window = "FormSTOREMXB",
        .file = "FrmSTOREMXB.rtm",
        .title = "库存明细表",
        .columns = {Column{.field = "BILLCODE", .title = "单据号", .width = 18},
                    Column{.field = "BILLDATE", .title = "开单日期", .width = 10},
                    Column{.field = "BILLTYPENAME", .title = "业务类型", .width = 10},
                    Column{.field = "UNIT", .title = "单位", .width = 5},
                    Column{.field = "INQTY", .title = "数量", .width = 10, .format = Q, .group = "本期收入"},
                    Column{.field = "INPRICE", .title = "单价", .width = 10, .format = P, .group = "本期收入"},
                    Column{.field = "INAMOUNT", .title = "金额", .width = 11, .format = A, .group = "本期收入"},
                    Column{.field = "OUTQTY", .title = "数量", .width = 10, .format = Q, .group = "本期发出"},
                    Column{.field = "OUTPRICE", .title = "单价", .width = 10, .format = P, .group = "本期发出"},
                    Column{.field = "OUTAMOUNT", .title = "金额", .width = 11, .format = A, .group = "本期发出"},
                    Column{.field = "EQTY", .title = "数量", .width = 10, .format = Q, .group = "结存"},
                    Column{.field = "EPRICE", .title = "单价", .width = 10, .format = P, .group = "结存"},
                    Column{.field = "EAMOUNT", .title = "金额", .width = 11, .format = A, .group = "结存"}},
        .filters = QVector<ValueLabel>{ValueLabel{.caption = "仓库：", .valueName = "ppLabel13"},
                                       ValueLabel{.caption = "起始日期：", .valueName = "ppLabel8"},
                                       ValueLabel{.caption = "终止日期：", .valueName = "ppLabel9"},
                                       ValueLabel{.caption = "成本价核算方式：", .valueName = "ppLabel19"}} +
                   goodsSelection};

    // Current stock balances.
    t << PrintingWindow{
        .window = "FormSTORELEDGER",
        .file = "FrmSTORELEDGER.rtm",
        .title = "当前库存表",
        .columns = {gCode, gName, gSpec, gUnit, Column{.field = "EQTY", .title = "数量", .width = 12, .format = Q},
                    Column{.field = "Eprice", .title = "成本价", .width = 12, .format = P},
                    Column{.field = "EAMOUNT", .title = "金额", .width = 14, .format = A}},
        .filters = QVector<ValueLabel>{ValueLabel{.caption = "仓库：", .valueName = "ppLabel13"}} + goodsSelection,
        .totals = {ValueLabel{.caption = "数量合计：", .valueName = "ppLabel16", .underColumn = "EQTY"}}};
    // The shelf ledger puts store and shelf columns before the goods columns and shows only the
    // quantity. Its filters and quantity total are the same as the plain ledger's.
    t << PrintingWindow{.window = "FormSTORELEDGERHUOJIA",
                        .file = "FormSTORELEDGERHUOJIA.rtm",
                        .title = "当前库存表(货架号)",
                        .columns = {Column{.field = "STORENAME", .title = "仓库名称", .width = 10},
                                    Column{.field = "HUOJIACODE", .title = "货架号", .width = 12}, gCode, gName, gSpec,
                                    gUnit, Column{.field = "EQTY", .title = "数量", .width = 12, .format = Q}},
                        .filters =
                            QVector<ValueLabel>{ValueLabel{.caption = "仓库：", .valueName = "ppLabel13"}} + goodsSelection,
                        .totals = {ValueLabel{.caption = "数量合计：", .valueName = "ppLabel16", .underColumn = "EQTY"}}};
    // The category ledger has a single quantity column grouped under the period-end heading, with
    // only the store filter and the quantity total ppLabel16.
    t << PrintingWindow{.window = "FormSTORELEDGERLCODE",
                        .file = "FrmSTORELEDGERLCODE.rtm",
                        .title = "当前库存（货品类别）",
                        .columns = {Column{.field = "LCODE00", .title = "货品编码", .width = 12},
                                    Column{.field = "NAME", .title = "货品名称", .width = 36},
                                    Column{.field = "UNIT", .title = "单位", .width = 8},
                                    Column{.field = "EQTY", .title = "数量", .width = 16, .format = Q, .group = "本期结存"}},
                        .filters = {ValueLabel{.caption = "仓库：", .valueName = "ppLabel13"}},
                        .totals = {ValueLabel{.caption = "数量合计：", .valueName = "ppLabel16", .underColumn = "EQTY"}}};
    // The stock alarm prints with a layout of its own, not from a file.
    t << PrintingWindow{.window = "DLGFormSTORELEDGER_BJ",
                        .title = "库存报警",
                        .columns = {gCode, gName, gSpec, gUnit,
                                    Column{.field = "EQTY", .title = "当前库存", .width = 12, .format = Q},
                                    Column{.field = "TOPQTY", .title = "最高库存", .width = 12, .format = Q},
                                    Column{.field = "DOWNQTY", .title = "最低库存", .width = 12, .format = Q}}};

    // Master data.
    t << PrintingWindow{.window = "FormGOODS",
                        .file = "FrmGoods.rtm",
                        .title = "货品资料",
                        .titleFilled = true,
                        .columns = {Column{.field = "CODE", .title = "货品编码", .width = 12},
                                    Column{.field = "NAME", .title = "货品名称", .width = 30},
                                    Column{.field = "SPECname", .title = "货品规格", .width = 14},
                                    Column{.field = "UNIT", .title = "单位", .width = 5},
                                    Column{.field = "LNAME", .title = "货品类别", .width = 12},
                                    Column{.field = "TOPQTY", .title = "最高库存", .width = 10, .format = Q},
                                    Column{.field = "DOWNQty", .title = "最低库存", .width = 10, .format = Q},
                                    Column{.field = "INF_COSTINGTYPENAME", .title = "成本价核算方法", .width = 16}}};
    // Master data windows list columns only, with no filters or totals. filledLabels therefore
    // holds at most the title label, which is present only where titleFilled is set, as for goods,
    // client, vendor and employee.
    t << PrintingWindow{.window = "FormGoodsType",
                        .file = "Frmgoodstype.rtm",
                        .title = "货品类别",
                        .columns = {Column{.field = "LCODE", .title = "类别编码", .width = 12},
                                    Column{.field = "NAME", .title = "类别名称", .width = 40}}};
    // The operators window loads the goods-category template too.
    t << PrintingWindow{.window = "FormUSERS",
                        .file = "Frmgoodstype.rtm",
                        .title = "货品类别",
                        .columns = {Column{.field = "LCODE", .title = "类别编码", .width = 12},
                                    Column{.field = "NAME", .title = "类别名称", .width = 40}}};
    // The area list has the same two-column code and name layout as the goods category list, read
    // from LCODE and NAME.
    t << PrintingWindow{.window = "FormAREA",
                        .file = "Frmarea.rtm",
                        .title = "区域资料",
                        .columns = {Column{.field = "LCODE", .title = "区域编码", .width = 12},
                                    Column{.field = "NAME", .title = "区域名称", .width = 40}}};
    // The client list has fourteen columns and sets titleFilled, so filledLabels for it holds only
    // the title label.
    t << PrintingWindow{.window = "FormClient",
                        .file = "FrmClient.rtm",
                        .title = "客户资料",
                        .titleFilled = true,
                        .columns = {Column{.field = "CODE", .title = "客户编码", .width = 10},
                                    Column{.field = "NAME", .title = "客户名称", .width = 24},
                                    Column{.field = "AREAName", .title = "区域", .width = 8},
                                    Column{.field = "CONTATOR", .title = "联系人", .width = 8},
                                    Column{.field = "PHONE", .title = "联系电话", .width = 12},
                                    Column{.field = "MOBILEPHONE", .title = "手机", .width = 12},
                                    Column{.field = "FAX", .title = "传真", .width = 12},
                                    Column{.field = "ZIP", .title = "邮政编码", .width = 8},
                                    Column{.field = "ADDRESS", .title = "地址", .width = 24},
                                    Column{.field = "EMAIL", .title = "EMAIL", .width = 14},
                                    Column{.field = "URL", .title = "网址", .width = 14},
                                    Column{.field = "BANK", .title = "开户银行", .width = 14},
                                    Column{.field = "BANKID", .title = "银行帐号", .width = 16},
                                    Column{.field = "TAXID", .title = "纳税号", .width = 14}}};
    // The vendor list has the same fourteen columns as the client list, but several field names
    // are in lower or mixed case: mobilephone, fax, zip, address, Email, url, bank, BankID and
    // taxid.
    t << PrintingWindow{.window = "FormVENDOR",
                        .file = "FrmVendor.rtm",
                        .title = "供应商资料",
                        .titleFilled = true,
                        .columns = {Column{.field = "CODE", .title = "供应商编码", .width = 10},
                                    Column{.field = "NAME", .title = "供应商名称", .width = 24},
                                    Column{.field = "AREAName", .title = "所属区域", .width = 8},
                                    Column{.field = "CONTATOR", .title = "联系人", .width = 8},
                                    Column{.field = "PHONE", .title = "联系电话", .width = 12},
                                    Column{.field = "mobilephone", .title = "手机", .width = 12},
                                    Column{.field = "fax", .title = "传真", .width = 12},
                                    Column{.field = "zip", .title = "邮政编码", .width = 8},
                                    Column{.field = "address", .title = "地址", .width = 24},
                                    Column{.field = "Email", .title = "Email", .width = 14},
                                    Column{.field = "url", .title = "公司网址", .width = 14},
                                    Column{.field = "bank", .title = "开户银行", .width = 14},
                                    Column{.field = "BankID", .title = "银行帐号", .width = 16},
                                    Column{.field = "taxid", .title = "纳税号", .width = 14}}};
    // The store list reads its name from STORENAME rather than NAME, between CODE and REMARK.
    t << PrintingWindow{.window = "FormSTORE",
                        .file = "FrmSTORE.rtm",
                        .title = "仓库资料",
                        .columns = {Column{.field = "CODE", .title = "仓库编码", .width = 10},
                                    Column{.field = "STORENAME", .title = "仓库名称", .width = 30},
                                    Column{.field = "REMARK", .title = "备注", .width = 40}}};
    // The shelf list has only the code, titled as the shelf number, and the remark.
    t << PrintingWindow{.window = "FormHUOJIA",
                        .file = "FrmHUOJIA.rtm",
                        .title = "货架号资料",
                        .columns = {Column{.field = "CODE", .title = "货架号", .width = 20},
                                    Column{.field = "REMARK", .title = "备注", .width = 50}}};
    // The unit list reads UNITNAME. Its remark column carries an exportTitle that is the title
    // with spaces inside, and so do the department, inbound type and outbound type remark columns;
    // the employee type, store, shelf and employee remark columns have none.
    t << PrintingWindow{.window = "FormUNIT",
                        .file = "Frmunit.rtm",
                        .title = "计量单位",
                        .columns = {Column{.field = "CODE", .title = "编码", .width = 10},
                                    Column{.field = "UNITNAME", .title = "名称", .width = 20},
                                    Column{.field = "REMARK", .title = "备注", .width = 40, .exportTitle = "备     注"}}};
    // The department list reads its name from BUMENNAME.
    t << PrintingWindow{.window = "FormBUMEN",
                        .file = "FrmBUMEN.rtm",
                        .title = "部门资料",
                        .columns = {Column{.field = "CODE", .title = "编码", .width = 10},
                                    Column{.field = "BUMENNAME", .title = "名称", .width = 24},
                                    Column{.field = "REMARK", .title = "备注", .width = 40, .exportTitle = "备     注"}}};
    // The employee type list reads CODE, NAME and REMARK, and its remark column has no
    // exportTitle.
    t << PrintingWindow{.window = "FormEMPTYPE",
                        .file = "FrmEMPTYPE.rtm",
                        .title = "员工类型",
                        .columns = {Column{.field = "CODE", .title = "类别编码", .width = 10},
                                    Column{.field = "NAME", .title = "类别名称", .width = 24},
                                    Column{.field = "REMARK", .title = "备注", .width = 40}}};
    // The inbound type list is identical to the outbound type list that follows, apart from
    // window, file and captions.
    t << PrintingWindow{.window = "FormRuKuType",
                        .file = "FrmRUKUTYPE.rtm",
                        .title = "入库类别资料",
                        .columns = {Column{.field = "CODE", .title = "编码", .width = 10},
                                    Column{.field = "NAME", .title = "入库类别", .width = 24},
                                    Column{.field = "REMARK", .title = "备注", .width = 40, .exportTitle = "备     注"}}};
    t << PrintingWindow{.window = "FormChuKuType",
                        .file = "FrmCHUKUTYPE.rtm",
                        .title = "出库类别资料",
                        .columns = {Column{.field = "CODE", .title = "编码", .width = 10},
                                    Column{.field = "NAME", .title = "出库类别", .width = 24},
                                    Column{.field = "REMARK", .title = "备注", .width = 40, .exportTitle = "备     注"}}};
    // The employee list has seventeen columns, several with mixed-case field names such as
    // rootADDRESS, joIndate, tel1 and tel2, and titleFilled is set.
    t << PrintingWindow{.window = "FormEMPLOY",
                        .file = "FrmEmploy.rtm",
                        .title = "员工资料",
                        .titleFilled = true,
                        .columns = {Column{.field = "CODE", .title = "员工编码", .width = 8},
                                    Column{.field = "NAME", .title = "员工名称", .width = 8},
                                    Column{.field = "BIRTHDAY", .title = "出生日期", .width = 10},
                                    Column{.field = "SEX", .title = "性别", .width = 4},
                                    Column{.field = "rootADDRESS", .title = "籍贯", .width = 8},
                                    Column{.field = "CULTURE", .title = "学历", .width = 6},
                                    Column{.field = "EMPTYPEName", .title = "员工类别", .width = 8},
                                    Column{.field = "joIndate", .title = "入职日期", .width = 10},
                                    Column{.field = "IDCARD", .title = "身份证号码", .width = 18},
                                    Column{.field = "duty", .title = "职务", .width = 8},
                                    Column{.field = "HOMEPHONE", .title = "家庭电话", .width = 12},
                                    Column{.field = "tel1", .title = "常用电话", .width = 12},
                                    Column{.field = "tel2", .title = "备用电话", .width = 12},
                                    Column{.field = "zip", .title = "邮编", .width = 6},
                                    Column{.field = "ADDRESS", .title = "住址", .width = 20},
                                    Column{.field = "EMAIL", .title = "EMAIL", .width = 14},
                                    Column{.field = "REMARK", .title = "备注", .width = 12}}};
    // The table is complete here; printingWindows holds it as const, so no entry is added or
    // changed afterwards.
    return t;
}

} // namespace

// Matches by value name only, never by caption name. On the inbound bill query, label("ppLabel26")
// finds the hidden category label, but label("ppLabel25"), its caption name, gives nullptr. The
// pointer refers into this entry's own vectors.
const ValueLabel *PrintingWindow::label(const QString &valueName) const
{
    // Filters are searched before totals, so a name in both lists resolves to the filter, and
    // within each list the first match wins.
    for (const QVector<ValueLabel> *labels : {&filters, &totals})
        for (const ValueLabel &v : *labels)
            if (v.valueName == valueName)
                return &v;
    return nullptr;
}

// Lists the label names filled for this entry: the title label when titleFilled is set, then each
// filter and total value name, each followed by its caption name when one is set. Hidden labels
// are included and duplicates are not removed. For the inbound bill query this gives ten names:
// ppLabel8, 9, 13, 6, 15, 24, 26 and 25, then the totals 16 and 17.
QStringList PrintingWindow::filledLabels() const
{
    QStringList names;
    // The title label appears only here; label() never returns it.
    if (titleFilled)
        names << titleLabel;
    for (const QVector<ValueLabel> *labels : {&filters, &totals})
        for (const ValueLabel &v : *labels) {
            names << v.valueName;
            // Caption names are listed only when given, and in this table only the hidden category
            // labels have one.
            if (!v.captionName.isEmpty())
                names << v.captionName;
        }
    return names;
}

// Builds the table on the first call and returns the same const vector after that. C++ runs the
// initialisation of a local static once, even when first calls happen concurrently.
const QVector<PrintingWindow> &printingWindows()
{
    static const QVector<PrintingWindow> table = makeTable();
    return table;
}

// A linear search using Qt::CaseInsensitive, so formunit and FormUNIT find the same entry. The
// first match in makeTable order is returned, and nullptr when no entry has that window name,
// which callers must check.
const PrintingWindow *printingWindow(const QString &windowName)
{
    for (const PrintingWindow &w : printingWindows())
        if (w.window.compare(windowName, Qt::CaseInsensitive) == 0)
            return &w;
    return nullptr;
}

} // namespace sd::templates
