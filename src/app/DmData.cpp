/*
 * Builds and serves the shared data of the program. The constructor binds every dataset and stored
 * procedure to the one connection cntRemote and sets up labels, hidden columns and a calculated
 * field. OpenDatabase then connects with the security component's link string and opens the tables
 * and look-up lists. Name look-ups, goods fill-ins and the default store all find rows through
 * locateKey, which keeps a hash from key to row per dataset and key field and marks it stale when
 * the dataset signals a change. Single account values go through qryTemp, which is opened and
 * closed for each read.
 */
#include "DmData.h"

namespace sd::app {

TDmData *DmData = nullptr;

namespace {
// An empty SQL, as for qryTemp, leaves the text to be set before each open.
void define(db::DataSet &ds, db::Connection *c, const char *name, const QString &sql)
{
    ds.setConnection(c);
    ds.setObjectName(QString::fromLatin1(name));
    ds.setSql(sql);
}
void defineProc(db::StoredProc &p, db::Connection *c, const char *name, const QString &proc)
{
    p.setConnection(c);
    p.setObjectName(QString::fromLatin1(name));
    p.setProcedureName(proc);
}
// Sets a caption only when the dataset has that field, so a select list that lacks it is passed
// over without error.
void label(db::DataSet &ds, const QString &field, const QString &text)
{
    if (ds.hasField(field))
        ds.fieldByName(field).displayLabel = text;
}
} // namespace

TDmData::TDmData(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DmData"));
    // Every dataset and procedure below is bound to this one connection.
    db::Connection *c = &cntRemote;
    cntRemote.setObjectName(QStringLiteral("cntRemote"));
    VeltroADOSecurity1.setObjectName(QStringLiteral("VeltroADOSecurity1"));
    VeltroADOSecurity1.DatabaseConnection = c;
    VeltroADOSecurity1.PassWordOption.UseEncrypt = true;
    VeltroADOSecurity1.ProgName = QStringLiteral("QLT6400HV");
    VeltroADOSecurity1.SoftFlagStr = QStringLiteral("select * from Veltro   where SoftFlag = 'QLT6400HV'");

    define(qryTemp, c, "qryTemp", {});
    define(AqryPublic, c, "AqryPublic", QStringLiteral("select * from GoodsType"));
    define(Look_stock, c, "Look_stock", QStringLiteral("select * from STORE"));
    define(Look_goods, c, "Look_goods",
           QStringLiteral("select GoodsID,code,name,unit,SPECNAME,INF_COSTINGTYPEID,storeid  from goods order by goodsid"));
    define(Look_GoodsType, c, "Look_GoodsType", QStringLiteral("select *\nfrom GoodsType"));
    define(Look_RKLB, c, "Look_RKLB", QStringLiteral("select * from RUKUTYPE"));
    define(Look_CKLB, c, "Look_CKLB", QStringLiteral("select * from chukutype"));
    define(AqryGoods0, c, "AqryGoods0",
           QStringLiteral("select G.*\nfrom goodstypetree T, goods G\nwhere (T.indirect_no=:LCODE)\n  and (T.self_no=G.LCODE)\norder by goodsID"));
    // LNAME is not a database column: calcFields below fills it for each row.
    AqryGoods0.addCalculatedField(QStringLiteral("LNAME"), QMetaType::QString, 20);
    // Runs on every open, so the labels follow whatever columns the current select list returns;
    // LCODE stays in the data for the calculated field but is marked not visible.
    AqryGoods0.afterOpen = [](db::DataSet &ds) {
        label(ds, QStringLiteral("GOODSID"), QStringLiteral("货品编码"));
        label(ds, QStringLiteral("NAME"), QStringLiteral("货品名称"));
        label(ds, QStringLiteral("SPECNAME"), QStringLiteral("规格"));
        label(ds, QStringLiteral("UNIT"), QStringLiteral("单位"));
        label(ds, QStringLiteral("LNAME"), QStringLiteral("货品类别"));
        label(ds, QStringLiteral("TOPQTY"), QStringLiteral("最高库存"));
        label(ds, QStringLiteral("DOWNQTY"), QStringLiteral("最低库存"));
        label(ds, QStringLiteral("APRICE"), QStringLiteral("移动加权价"));
        label(ds, QStringLiteral("LCODE"), QStringLiteral("货品类别编码"));
        if (ds.hasField(QStringLiteral("LCODE")))
            ds.fieldByName(QStringLiteral("LCODE")).visible = false;
    };
    // Looks each row's LCODE up in Look_GoodsType; while that list is closed or lacks the code,
    // LNAME is empty.
    AqryGoods0.calcFields = [this](db::DataSet &ds) {
        ds.setValue(QStringLiteral("LNAME"), LookupGoodsTypeName(ds.text(QStringLiteral("LCODE"))));
    };
    define(TableSTORE, c, "TableSTORE", QStringLiteral("select * from STORE"));
    TableSTORE.afterOpen = [](db::DataSet &ds) {
        label(ds, QStringLiteral("STOREID"), QStringLiteral("仓库编码"));
        label(ds, QStringLiteral("STORENAME"), QStringLiteral("仓库名称"));
    };
    define(TableRUKUTYPE, c, "TableRUKUTYPE", QStringLiteral("select * from RUKUTYPE"));
    TableRUKUTYPE.afterOpen = [](db::DataSet &ds) {
        label(ds, QStringLiteral("RUKUTYPEID"), QStringLiteral("入库类别编码"));
        label(ds, QStringLiteral("NAME"), QStringLiteral("入库类别名称"));
    };
    define(Look_Area, c, "Look_Area", QStringLiteral("select *\nfrom area"));
    define(Look_EMPTYPE, c, "Look_EMPTYPE", QStringLiteral("select *\nfrom EMPTYPE"));
    define(Look_VENDOR, c, "Look_VENDOR", QStringLiteral("select VENDORID,name,code from VENDOR order by code"));
    // VENDORID stays in the data for key look-ups but is marked not visible; only code and name
    // get captions.
    Look_VENDOR.afterOpen = [](db::DataSet &ds) {
        label(ds, QStringLiteral("CODE"), QStringLiteral("编码"));
        label(ds, QStringLiteral("NAME"), QStringLiteral("名称"));
        if (ds.hasField(QStringLiteral("VENDORID")))
            ds.fieldByName(QStringLiteral("VENDORID")).visible = false;
    };
    define(Look_BUMEN, c, "Look_BUMEN", QStringLiteral("select *  from BUMEN "));
    define(Look_YEWUYUAN, c, "Look_YEWUYUAN", QStringLiteral("select *  from EMPLOY order by code"));
    define(Look_CLIENT, c, "Look_CLIENT", QStringLiteral("select CLIENTid,name from CLIENT order by code"));
    define(Look_goodsTYPE00, c, "Look_goodsTYPE00", QStringLiteral("select *\nfrom VIEWGOODSTYPEGOODSTREE"));
    define(Look_HUOJIA, c, "Look_HUOJIA", QStringLiteral("select *  from HUOJIA"));
    // Only the procedure names are set here; HasStockAlarm supplies its parameter at each call.
    defineProc(ADOStoredProc_BJ, c, "ADOStoredProc_BJ", QStringLiteral("STORELEDGER_BJ"));
    defineProc(ADOStoredProc1, c, "ADOStoredProc1", QStringLiteral("STORE_Calculate_Aprice;1"));

    // Published last, once every member is configured.
    DmData = this;
}

TDmData::~TDmData()
{
    // Cleared only while the global still points here, so a newer instance is left alone.
    if (DmData == this)
        DmData = nullptr;
    // The look-up lists outlive the indexes among the members: they must not reach them.
    for (auto it = m_keyIndexes.cbegin(); it != m_keyIndexes.cend(); ++it)
        disconnect(it.key(), nullptr, this, nullptr);
}

void TDmData::OpenDatabase()
{
    try {
        // Closed first so that a second call reconnects with the current link string.
        cntRemote.close();
        cntRemote.setConnectionString(VeltroADOSecurity1.LinkStr);
        cntRemote.open();
    } catch (const std::exception &) {
    }
    // A failure of the first attempt is swallowed above; this second open uses whatever connection
    // string was set, and its own exception reaches the caller.
    if (!cntRemote.isOpen())
        cntRemote.open();
    // The two tables are opened here only; the look-up lists go through RefreshLookups, which
    // callers can run again after edits.
    TableSTORE.open();
    TableRUKUTYPE.open();
    RefreshLookups();
}

void TDmData::RefreshLookups()
{
    // The inbound and outbound type lists are opened only when closed, while the lists in the loop
    // are re-read on every call so that rows added elsewhere appear.
    if (!Look_RKLB.isOpen())
        Look_RKLB.open();
    if (!Look_CKLB.isOpen())
        Look_CKLB.open();
    for (db::DataSet *ds : {&Look_goods, &Look_stock, &Look_VENDOR, &Look_CLIENT, &Look_GoodsType, &Look_YEWUYUAN,
                            &Look_EMPTYPE, &Look_Area, &Look_BUMEN, &Look_HUOJIA}) {
        ds->close();
        ds->open();
    }
}

// Answers the result column of the first row whose keyField equals key, or an empty string when
// the list is closed or has no such key; on a match the list's current row moves to it.
QString TDmData::lookup(db::DataSet &ds, const QString &keyField, const QString &key, const QString &resultField)
{
    if (!locateKey(ds, keyField, key))
        return {};
    return ds.text(resultField);
}

// The look-up lists are read once and asked for a name per shown row: thousands of times for a
// report or a long bill, each a search through every goods row. An index from key to row per
// list and key field spares the search. It is made anew when the list is re-read or changes
// (its signals), a hit is checked against the row it names, and the first row of a key wins, as
// with a row-by-row search.
bool TDmData::locateKey(db::DataSet &ds, const QString &keyField, const QString &key)
{
    // A closed list finds nothing, which the look-up wrappers turn into an empty name.
    if (!ds.isOpen())
        return false;
    const int field = ds.fieldIndex(keyField);
    // With no column to index, the call goes to the dataset's own search.
    if (field < 0)
        return ds.locate(keyField, key); // names the missing field
    // Signals are connected once per dataset, on its first look-up; each only marks every field
    // index of that dataset stale, so the rebuild cost falls on the next look-up.
    if (!m_keyIndexes.contains(&ds)) {
        const auto forget = [this, set = &ds] {
            for (KeyIndex &ix : m_keyIndexes[set])
                ix.valid = false;
        };
        connect(&ds, &db::DataSet::reset, this, forget);
        connect(&ds, &db::DataSet::rowChanged, this, forget);
        connect(&ds, &db::DataSet::rowInserted, this, forget);
        connect(&ds, &db::DataSet::rowRemoved, this, forget);
        connect(&ds, &db::DataSet::dataChanged, this, forget);
    }
    // The field name is upper-cased, so "GoodsID" and "GOODSID" share one index; a new entry
    // starts invalid with count -1 and is built at once.
    KeyIndex &ix = m_keyIndexes[&ds][keyField.toUpper()];
    const int count = ds.recordCount();
    // A row count different from the one indexed also forces a rebuild, even when no signal was
    // seen.
    if (!ix.valid || ix.count != count) {
        ix.rows.clear();
        ix.rows.reserve(count);
        // Rows are inserted from last to first, so for a duplicate key the lowest row is written
        // last and wins: key "A" at rows 2 and 5 leaves rows["A"] == 2, the row a search from the
        // top finds. Null keys are left out and never match.
        for (int r = count - 1; r >= 0; --r) {
            const QVariant v = ds.valueAt(r, field);
            if (!v.isNull())
                ix.rows.insert(v.toString(), r);
        }
        ix.count = count;
        ix.valid = true;
    }
    const auto it = ix.rows.constFind(key);
    if (it == ix.rows.cend())
        return false;
    // The hit is read back; if that row no longer holds the key, the index is marked for rebuild
    // and this call answers with the plain search.
    if (ds.valueAt(*it, field).toString() != key) {
        ix.valid = false;
        return ds.locate(keyField, key);
    }
    // Makes the match the current row, so the caller reads its other columns with value or text.
    ds.moveTo(*it);
    return true;
}

// Each wrapper names the list, its key column and the column returned; LookupStoreName("01") finds
// the Look_stock row whose STOREID is "01" and returns its STOREname.
QString TDmData::LookupStoreName(const QString &k) { return lookup(Look_stock, QStringLiteral("STOREID"), k, QStringLiteral("STOREname")); }
QString TDmData::LookupVendorName(const QString &k) { return lookup(Look_VENDOR, QStringLiteral("VENDORID"), k, QStringLiteral("Name")); }
QString TDmData::LookupClientName(const QString &k) { return lookup(Look_CLIENT, QStringLiteral("CLIENTID"), k, QStringLiteral("Name")); }
QString TDmData::LookupGoodsTypeName(const QString &k) { return lookup(Look_GoodsType, QStringLiteral("LCODE"), k, QStringLiteral("Name")); }
QString TDmData::LookupEmployeeName(const QString &k) { return lookup(Look_YEWUYUAN, QStringLiteral("EMPID"), k, QStringLiteral("NAME")); }
QString TDmData::LookupEmpTypeName(const QString &k) { return lookup(Look_EMPTYPE, QStringLiteral("CODE"), k, QStringLiteral("Name")); }
QString TDmData::LookupAreaName(const QString &k) { return lookup(Look_Area, QStringLiteral("LCODE"), k, QStringLiteral("Name")); }
QString TDmData::LookupRukuTypeName(const QString &k) { return lookup(Look_RKLB, QStringLiteral("RUKUTYPEID"), k, QStringLiteral("Name")); }
QString TDmData::LookupChukuTypeName(const QString &k) { return lookup(Look_CKLB, QStringLiteral("chUKUTYPEID"), k, QStringLiteral("Name")); }
QString TDmData::LookupDeptName(const QString &k) { return lookup(Look_BUMEN, QStringLiteral("BUMENID"), k, QStringLiteral("BUMENName")); }
QString TDmData::LookupShelfCode(const QString &k) { return lookup(Look_HUOJIA, QStringLiteral("HUOJIAID"), k, QStringLiteral("CODE")); }
// Runs from code to ID, so Look_goods gets a second index keyed by CODE beside the GoodsID one.
QString TDmData::LookupGoodsIDByCode(const QString &c) { return lookup(Look_goods, QStringLiteral("CODE"), c, QStringLiteral("GoodsID")); }

void TDmData::FillGoodsFields(db::DataSet &row)
{
    // An ID not found in Look_goods leaves the row untouched.
    const QString id = row.text(QStringLiteral("GoodsID"));
    if (!locateKey(Look_goods, QStringLiteral("GoodsID"), id))
        return;
    // Pairs of target field in the row and source column in Look_goods; targets the row lacks are
    // skipped.
    const std::pair<const char *, const char *> copies[] = {
        {"goodsCODE", "CODE"}, {"goodsname", "NAME"}, {"unit", "UNIT"}, {"SPECNAME", "SPECNAME"}};
    for (const auto &[to, from] : copies)
        if (row.hasField(QLatin1String(to)))
            row.setValue(QLatin1String(to), Look_goods.value(QLatin1String(from)));
    // Written as an integer, so a null costing type in Look_goods becomes 0.
    if (row.hasField(QStringLiteral("INF_COSTINGTYPEID")))
        row.setValue(QStringLiteral("INF_COSTINGTYPEID"), Look_goods.value(QStringLiteral("INF_COSTINGTYPEID")).toInt());
}

void TDmData::FillGoodsTypeFields(db::DataSet &row)
{
    const QString lcode = row.text(QStringLiteral("LCODE"));
    // Opened on first need and not re-read here, unlike the lists in RefreshLookups.
    if (!Look_goodsTYPE00.isOpen())
        Look_goodsTYPE00.open();
    if (!locateKey(Look_goodsTYPE00, QStringLiteral("LCODE"), lcode))
        return;
    // Copied only when both the row and the view have the field, since the view is read with
    // select *.
    for (const char *f : {"LCODE00", "PREVNO", "name", "unit"})
        if (row.hasField(QLatin1String(f)) && Look_goodsTYPE00.hasField(QLatin1String(f)))
            row.setValue(QLatin1String(f), Look_goodsTYPE00.value(QLatin1String(f)));
}

void TDmData::DefaultStoreFromGoods(db::DataSet &line)
{
    const QString id = line.text(QStringLiteral("GoodsID"));
    if (!locateKey(Look_goods, QStringLiteral("GoodsID"), id))
        return;
    // A non-blank goods store fills only a blank line store: a store already on the line is kept,
    // and a value of spaces counts as blank through trimmed().
    const QString store = Look_goods.text(QStringLiteral("STOREID")).trimmed();
    if (!store.isEmpty() && line.text(QStringLiteral("STOREID")).trimmed().isEmpty())
        line.setValue(QStringLiteral("STOREID"), Look_goods.value(QStringLiteral("STOREID")));
}

bool TDmData::HasStockAlarm()
{
    db::DataSet *result = ADOStoredProc_BJ.result();
    // Controls bound to the result stay disabled while the procedure re-runs; the catch enables
    // them again before rethrowing, as the normal path does.
    result->disableControls();
    try {
        ADOStoredProc_BJ.close();
        ADOStoredProc_BJ.clearParams();
        ADOStoredProc_BJ.setParam(QStringLiteral("@YYYYMM"), session.currentPeriod());
        ADOStoredProc_BJ.open();
    } catch (...) {
        result->enableControls();
        throw;
    }
    result->enableControls();
    // Any row returned counts as an alarm.
    return !result->isEmpty();
}

bool TDmData::IsQueryEmpty(const QString &sql)
{
    // AqryPublic is shared, so rows a caller still reads from an earlier query are replaced here.
    AqryPublic.close();
    AqryPublic.setSql(sql);
    AqryPublic.open();
    return AqryPublic.isEmpty();
}

bool TDmData::pick(const QString &kind, const QString &caption, const QString &sql, const QString &keyField,
                   db::DataSet &query, const QString &field)
{
    std::unique_ptr<forms::PickDialog> dlg = forms::makePickDialog(kind);
    // A kind with no dialog, or a cancelled dialog, returns false and leaves the query as it was,
    // still editing.
    if (!dlg || !dlg->exec(caption, sql))
        return false;
    const QVariant key = dlg->currentValue(keyField);
    if (key.isNull()) {
        // An empty list: the edit waiting for the key is given up.
        query.cancel();
        return false;
    }
    // Only sets the field; posting the edit is left to the caller.
    query.setValue(field, key);
    return true;
}

bool TDmData::PickStore(db::DataSet &q, const QString &f)
{
    // PickStore lists STORE ordered by CODE and writes the chosen row's STOREID into f; the other
    // wrappers differ only in kind, caption, SQL and key column.
    return pick(QStringLiteral("Store"), QStringLiteral("请选择仓库"), QStringLiteral(" SELECT * from STORE ORDER BY  CODE "),
                QStringLiteral("STOREID"), q, f);
}

bool TDmData::PickRukuType(db::DataSet &q, const QString &f)
{
    return pick(QStringLiteral("RukuType"), QStringLiteral("请选择入库类别"), QStringLiteral(" SELECT * from RUKUTYPE ORDER BY CODE"),
                QStringLiteral("RUKUTYPEID"), q, f);
}

bool TDmData::PickChukuType(db::DataSet &q, const QString &f)
{
    return pick(QStringLiteral("ChukuType"), QStringLiteral("请选择出库类别"),
                QStringLiteral(" SELECT * from CHUKUTYPE  ORDER BY CODE"), QStringLiteral("CHUKUTYPEID"), q, f);
}

bool TDmData::PickGoodsType(db::DataSet &q, const QString &f)
{
    return pick(QStringLiteral("GoodsType"), QStringLiteral("请选择货品类别"),
                QStringLiteral(" SELECT * from GoodsType  order by lcode  "), QStringLiteral("LCODE"), q, f);
}

bool TDmData::PickVendor(db::DataSet &q, const QString &f)
{
    return pick(QStringLiteral("Vendor"), QStringLiteral("请选择供应商"), QStringLiteral("select * from VENDOR  ORDER BY CODE"),
                QStringLiteral("VENDORID"), q, f);
}

bool TDmData::PickClient(db::DataSet &q, const QString &f)
{
    return pick(QStringLiteral("Client"), QStringLiteral("请选择客户"), QStringLiteral("select * from CLIENT ORDER BY CODE"),
                QStringLiteral("CLIENTID"), q, f);
}

QVariant TDmData::readTemp(const QString &sql, const QString &field)
{
    qryTemp.close();
    qryTemp.setSql(sql);
    qryTemp.open();
    // A query with no rows gives a null QVariant; qryTemp is closed again so each read starts from
    // a fresh open.
    const QVariant v = qryTemp.isEmpty() ? QVariant() : qryTemp.value(field);
    qryTemp.close();
    return v;
}

int TDmData::GetPrintCount()
{
    // A missing ACCINFO row gives a null value, which toInt() turns into 0.
    return readTemp(QStringLiteral("Select PrintCount  from  ACCINFO   where GUID =  '0001'"), QStringLiteral("PrintCount")).toInt();
}

int TDmData::GetAccountStatus()
{
    return readTemp(QStringLiteral("Select STATUS  from  ACCINFO   where GUID =  '0001'"), QStringLiteral("STATUS")).toInt();
}

int TDmData::GetStoreCostingMode()
{
    return readTemp(QStringLiteral("Select STOREHSFS  from  ACCINFO   where GUID =  '0001'"), QStringLiteral("STOREHSFS")).toInt();
}

QString TDmData::GetCurrentPeriod()
{
    // A missing option row gives an empty string.
    return readTemp(QStringLiteral("select optionvalue from accoptions where optionname = 'YYYYMM'"),
                    QStringLiteral("optionvalue")).toString();
}

QString TDmData::GetBillNoFlag()
{
    return readTemp(QStringLiteral("select optionvalue from accoptions where optionname = 'BILLNOFLAG'"),
                    QStringLiteral("optionvalue")).toString();
}

QString TDmData::GetDataVersion()
{
    // The default is a text literal: VERSION is a text column, and PostgreSQL will not mix a
    // text and a number in one COALESCE.
    return readTemp(QStringLiteral("Select ISNULL(VERSION,'1.8') AS VERSION  from  ACCINFO   where GUID =  '0001'"),
                    QStringLiteral("VERSION")).toString();
}

QString TDmData::GetAccInfoValue(const QString &name)
{
    // Two spaces are the answer for any name not listed below; a listed name whose row is missing
    // gives an empty string instead.
    QString result = QStringLiteral("  ");
    if (name == QLatin1String("DANWEINAME"))
        result = readTemp(QStringLiteral("Select DANWEINAME  from  ACCINFO  where GUID =  '0001'"), name).toString();
    else if (name == QLatin1String("ADDRESSPHONE"))
        result = readTemp(QStringLiteral("Select ADDRESSPHONE  from  ACCINFO  where GUID =  '0001'"), name).toString();
    else if (name == QLatin1String("cGroupID"))
        result = readTemp(QStringLiteral("Select 税务登记号  from  DanWei  where 单位编码 =  '0001'"),
                          QStringLiteral("税务登记号")).toString();
    else if (name == QLatin1String("cGroupName"))
        result = readTemp(QStringLiteral("Select 开户银行及帐号  from  DanWei  where 单位编码 =  '0001'"),
                          QStringLiteral("开户银行及帐号")).toString();
    return result;
}

} // namespace sd::app
