#pragma once
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/StoredProc.h"
#include "security/VeltroSecurity.h"
#include <QObject>
#include <functional>
#include <memory>

namespace sd::app {

// The modal pick dialog behind the pick operations: it lists the rows of an SQL statement under
// a caption and tells the picked row's values. The window layer that owns the pick dialogs
// registers a factory for them; kind names the list ("Store", "RukuType", "ChukuType",
// "GoodsType", "Vendor", "Client").
class PickDialog {
public:
    virtual ~PickDialog() = default;
    // Shows the dialog modally; true on OK.
    virtual bool exec(const QString &caption, const QString &sql) = 0;
    // A field of the current row; null when the list was empty.
    virtual QVariant currentValue(const QString &field) const = 0;
};
using PickDialogFactory = std::function<std::unique_ptr<PickDialog>(const QString &kind)>;
void SetPickDialogFactory(PickDialogFactory factory);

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

    // Pick operations: the query is editing; on OK the picked key is written into field.
    // True when a key was written.
    bool PickStore(db::DataSet &query, const QString &field);
    bool PickRukuType(db::DataSet &query, const QString &field);
    bool PickChukuType(db::DataSet &query, const QString &field);
    bool PickGoodsType(db::DataSet &query, const QString &field);
    bool PickVendor(db::DataSet &query, const QString &field);
    bool PickClient(db::DataSet &query, const QString &field);

    int GetPrintCount();
    int GetAccountStatus();
    int GetStoreCostingMode();
    QString GetCurrentPeriod();
    QString GetBillNoFlag();
    QString GetDataVersion();
    QString GetAccInfoValue(const QString &name);

private:
    bool pick(const QString &kind, const QString &caption, const QString &sql, const QString &keyField,
              db::DataSet &query, const QString &field);
    QString lookup(db::DataSet &ds, const QString &keyField, const QString &key, const QString &resultField);
    QVariant readTemp(const QString &sql, const QString &field);
};

extern TDmData *DmData;

} // namespace sd::app
