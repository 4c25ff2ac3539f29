#pragma once
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/StoredProc.h"
#include "security/VeltroSecurity.h"
#include <QObject>

namespace sd::app {

// The data module every window uses: the one connection of the run, the lookup datasets with
// their name lookups, the account-value accessors and the security component.
class TDmData : public QObject {
    Q_OBJECT
public:
    explicit TDmData(QObject *parent = nullptr);
    ~TDmData() override;

    db::Connection cntRemote;
    security::TVeltroADOSecurity VeltroADOSecurity1;

    db::DataSet qryTemp, AqryPublic;
    db::DataSet Look_stock, Look_goods, Look_GoodsType, Look_RKLB, Look_CKLB;
    db::DataSet ADQryTemp, ADQryTemp01, TempADOQuery, AQryPublicDel, AQryPublicSelect;
    db::Command ADOCommandPub;
    db::DataSet AqryGoods0;
    db::StoredProc ProcGET_BILL_NO, ProcGETKEYVALUE00, ADOSProcGETKEYVALUE;
    db::DataSet TableSTORE, TableRUKUTYPE;
    db::DataSet AQryArea, Look_Area, Look_EMPTYPE, Look_VENDOR, Look_BUMEN, Look_YEWUYUAN, Look_CLIENT,
        Look_goodsTYPE00, Look_HUOJIA;
    db::StoredProc ADOStoredProc_BJ, ADOStoredProc1, ADOStoredProcEprice;

    // Connects cntRemote with the login's connection string and opens the shared datasets.
    void OpenDatabase();
    void RefreshLookups();

    QString LookupStoreName(const QString &key);
    QString LookupVendorName(const QString &key);
    QString LookupClientName(const QString &key);
    QString LookupGoodsTypeName(const QString &key);
    QString LookupEmployeeName(const QString &key);
    QString LookupEmpTypeName(const QString &key);
    QString LookupAreaName(const QString &key);
    QString LookupRukuTypeName(const QString &key);
    QString LookupChukuTypeName(const QString &key);
    QString LookupDeptName(const QString &key);
    QString LookupShelfCode(const QString &key);
    QString LookupGoodsIDByCode(const QString &code);

    // For calculated-field events of bill lines and report rows.
    void FillGoodsFields(db::DataSet &row);
    void FillGoodsTypeFields(db::DataSet &row);
    // A bill line without a store takes the goods' default store.
    void DefaultStoreFromGoods(db::DataSet &line);
    bool HasStockAlarm();
    // Replaces AqryPublic's SQL, opens it and tells whether it is empty; it stays open.
    bool IsQueryEmpty(const QString &sql);

    int GetPrintCount();
    int GetAccountStatus();
    int GetStoreCostingMode();
    QString GetCurrentPeriod();
    QString GetBillNoFlag();
    QString GetDataVersion();
    QString GetAccInfoValue(const QString &name);

private:
    QString lookup(db::DataSet &ds, const QString &keyField, const QString &key, const QString &resultField);
    QVariant readTemp(const QString &sql, const QString &field);
};

extern TDmData *DmData;

} // namespace sd::app
