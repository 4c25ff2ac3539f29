// What each bill window shows and does differently, on top of what the bill-kind table says of
// its kind.
#include "FormDoubleTable.h"
#include "schema/BillKinds.h"

namespace sd::bills {

namespace {

using Pick = BillWindowSettings::HeaderPick;

// The part every window of a kind takes from the bill-kind table.
BillWindowSettings fromKind(const char *code)
{
    // The code must be one the bill-kind table knows, since its result is dereferenced at once.
    const schema::BillKind &k = *schema::billKindByCode(QLatin1String(code));
    BillWindowSettings b;
    b.window = k.windowName();
    b.caption = k.captionText();
    b.header = k.headerTable();
    b.lines = k.linesTable();
    b.code = k.typeCode();
    b.billType = k.billType;
    b.inout = k.inout;
    b.templateFile = k.templateFileName();
    b.priceField = QLatin1String(k.priceColumn);
    return b;
}

// The department pick shared by the inbound, outbound and stocktaking windows, and the only header
// pick a stocktaking bill has.
Pick deptPick()
{
    return {QStringLiteral("wwDBComboDlg2"), QStringLiteral("部门："), QStringLiteral("BUMENNAME"), QStringLiteral("BUMENID"),
            QStringLiteral("Dept"), true};
}

} // namespace

const BillWindowSettings &InboundBillSettings()
{
    // Built once, on the first call, by a lambda invoked in place; the returned reference stays
    // valid for the rest of the program.
    static const BillWindowSettings s = [] {
        BillWindowSettings b = fromKind("QR");
        // The inbound type is kept in the CLIENT fields and the vendor in the VENDOR fields. The
        // vendor pick is the only one here whose last flag is false.
        b.headerPicks = {{QStringLiteral("wwDBComboDlg1"), QStringLiteral("入库类别："), QStringLiteral("CLIENTNAME"),
                          QStringLiteral("CLIENTID"), QStringLiteral("RukuType"), true},
                         {QStringLiteral("wwDBComboDlg5"), QStringLiteral("供应商："), QStringLiteral("VENDORName"),
                          QStringLiteral("VENDORID"), QStringLiteral("Vendor"), false},
                         deptPick()};
        // These kinds name the lookups that turn the VENDOR and CLIENT keys into names, matching
        // the header picks above.
        b.vendorNameKind = QStringLiteral("Vendor");
        b.clientNameKind = QStringLiteral("RukuType");
        // Each column is a field, a width and a caption; the inbound price column is PRICE.
        b.columns = {{"STORENAME", 10, "仓库名称"}, {"HUOJIACODE", 20, "货架号"}, {"GOODSID", 10, "货品编码"},
                     {"GOODSNAME", 30, "货品名称"}, {"SPECNAME", 16, "规格"},        {"UNIT", 4, "单位"},
                     {"QUANTITY", 10, "数量"},      {"PRICE", 10, "单价"},          {"AMT", 10, "金额"},
                     {"MEMO", 20, "备注"}};
        return b;
    }();
    return s;
}

const BillWindowSettings &OutboundBillSettings()
{
    static const BillWindowSettings s = [] {
        BillWindowSettings b = fromKind("QC");
        // The outbound price is the cost the server books; the goods come from what is in stock.
        b.priceReadOnly = true;
        b.goodsReadOnly = true;
        b.storeFromStock = true;
        b.findFromStock = true;
        // The reverse of inbound: the outbound type sits in the VENDOR fields and the client in
        // the CLIENT fields.
        b.headerPicks = {{QStringLiteral("wwDBComboDlg1"), QStringLiteral("出库类别："), QStringLiteral("VENDORName"),
                          QStringLiteral("VENDORID"), QStringLiteral("ChukuType"), true},
                         {QStringLiteral("wwDBComboDlg5"), QStringLiteral("客户："), QStringLiteral("CLIENTNAME"),
                          QStringLiteral("CLIENTID"), QStringLiteral("Client"), true},
                         deptPick()};
        b.vendorNameKind = QStringLiteral("ChukuType");
        b.clientNameKind = QStringLiteral("Client");
        // The price column is APRICE, the read-only cost, where the inbound bill uses PRICE.
        b.columns = {{"STORENAME", 10, "仓库名称"}, {"HUOJIACODE", 16, "货架号"}, {"GOODSID", 10, "货品编码"},
                     {"GOODSNAME", 30, "货品名称"}, {"SPECNAME", 16, "规格"},        {"UNIT", 4, "单位"},
                     {"QUANTITY", 10, "数量"},      {"APRICE", 10, "单价"},         {"AMT", 10, "金额"},
                     {"MEMO", 20, "备注"}};
        return b;
    }();
    return s;
}

const BillWindowSettings &TransferBillSettings()
{
    static const BillWindowSettings s = [] {
        BillWindowSettings b = fromKind("DB");
        // The source comes from the shelf stock, the destination from the stores and shelves;
        // the cost the goods leave with is the server's.
        b.priceReadOnly = true;
        b.storeFromStock = true;
        b.destination = true;
        b.newLineStore = QStringLiteral("000000");
        // Both parties of a transfer are stores, so both keys are resolved as store names.
        b.vendorNameKind = QStringLiteral("Store");
        b.clientNameKind = QStringLiteral("Store");
        b.employeeLabel = QStringLiteral("经手人：");
        // Twelve columns: the IN columns hold the destination store and shelf beside the source
        // ones.
        b.columns = {{"STORENAME", 10, "调出仓库"},  {"HUOJIACODE", 12, "调出货架号"}, {"GOODSID", 10, "货品编码"},
                     {"GOODSNAME", 30, "货品名称"},  {"SPECNAME", 16, "规格"},         {"UNIT", 4, "单位"},
                     {"INSTORENAME", 10, "调入仓库"}, {"INHUOJIACODE", 12, "调入货架号"}, {"QUANTITY", 10, "数量"},
                     {"APRICE", 10, "单价"},        {"AMT", 10, "金额"},              {"MEMO", 20, "备注"}};
        return b;
    }();
    return s;
}

const BillWindowSettings &StocktakingBillSettings()
{
    static const BillWindowSettings s = [] {
        BillWindowSettings b = fromKind("PD");
        // The counted quantity sits in QUANTITY, the PRICE field is shown under the book-quantity
        // caption and YKQTY carries the difference between them.
        b.countDifference = true;
        b.showBarcode = false;
        b.headerPicks = {deptPick()};
        b.columns = {{"STORENAME", 10, "仓库名称"}, {"HUOJIACODE", 20, "货架号"}, {"GOODSID", 10, "货品编码"},
                     {"GOODSNAME", 30, "货品名称"}, {"SPECNAME", 16, "规格"},        {"UNIT", 4, "单位"},
                     {"QUANTITY", 10, "实盘数量"},  {"PRICE", 10, "帐面数量"},      {"YKQTY", 10, "盈亏数量"},
                     {"MEMO", 20, "备注"}};
        return b;
    }();
    return s;
}

const BillWindowSettings &InitialStockBillSettings()
{
    static const BillWindowSettings s = [] {
        BillWindowSettings b = fromKind("CS");
        // Every initial-stock bill carries this same date, which cannot be edited, and the paper
        // number is hidden.
        b.fixedBillDate = QDate(1999, 12, 12);
        b.allPeriods = true;
        b.showPaperNo = false;
        b.dateEditable = false;
        b.employeeLabel = QStringLiteral("经手人：");
        b.findCaption = QStringLiteral("从货品资料导入单据");
        b.columns = {{"STORENAME", 10, "仓库名称"}, {"HUOJIACODE", 16, "货架号"}, {"GOODSID", 10, "货品编码"},
                     {"GOODSNAME", 30, "货品名称"}, {"SPECNAME", 16, "规格"},        {"UNIT", 4, "单位"},
                     {"QUANTITY", 10, "数量"},      {"PRICE", 10, "单价"},          {"AMT", 10, "金额"},
                     {"MEMO", 20, "备注"}};
        return b;
    }();
    return s;
}

// Compares the name without regard to case against the five windows in turn, so "formx" matches a
// window named "FormX". An unknown name gives nullptr. The first call builds all five settings.
const BillWindowSettings *billWindowSettings(const QString &window)
{
    for (const BillWindowSettings *s : {&InboundBillSettings(), &OutboundBillSettings(), &TransferBillSettings(),
                                        &StocktakingBillSettings(), &InitialStockBillSettings()})
        if (window.compare(s->window, Qt::CaseInsensitive) == 0)
            return s;
    return nullptr;
}

} // namespace sd::bills
