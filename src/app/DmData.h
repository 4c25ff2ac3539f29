#pragma once
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/StoredProc.h"
#include "forms/Lookups.h"
#include "forms/Session.h"
#include "security/VeltroSecurity.h"
#include <QHash>
#include <QObject>
#include <functional>
#include <memory>

namespace sd::app {

// The data module every window uses: the one connection of the run, the lookup datasets with
// their name lookups, the account-value accessors and the security component.
class TDmData : public QObject, public forms::Lookups {
    Q_OBJECT
public:
    explicit TDmData(QObject *parent = nullptr);
    ~TDmData() override;

    db::Connection cntRemote;
    // Who is logged in, the business date and the open period: the one holder of the run.
    forms::Session session;
    security::TVeltroADOSecurity VeltroADOSecurity1;

    db::DataSet qryTemp, AqryPublic;
    db::DataSet Look_stock, Look_goods, Look_GoodsType, Look_RKLB, Look_CKLB;
    db::DataSet AqryGoods0;
    db::DataSet TableSTORE, TableRUKUTYPE;
    db::DataSet Look_Area, Look_EMPTYPE, Look_VENDOR, Look_BUMEN, Look_YEWUYUAN, Look_CLIENT,
        Look_goodsTYPE00, Look_HUOJIA;
    db::StoredProc ADOStoredProc_BJ, ADOStoredProc1;

    // Connects cntRemote with the login's connection string and opens the shared datasets.
    void OpenDatabase();
    void RefreshLookups();

    QString LookupStoreName(const QString &key) override;
    QString LookupVendorName(const QString &key) override;
    QString LookupClientName(const QString &key) override;
    QString LookupGoodsTypeName(const QString &key) override;
    QString LookupEmployeeName(const QString &key) override;
    QString LookupEmpTypeName(const QString &key) override;
    QString LookupAreaName(const QString &key) override;
    QString LookupRukuTypeName(const QString &key) override;
    QString LookupChukuTypeName(const QString &key) override;
    QString LookupDeptName(const QString &key) override;
    QString LookupShelfCode(const QString &key) override;
    QString LookupGoodsIDByCode(const QString &code) override;

    // For calculated-field events of bill lines and report rows.
    void FillGoodsFields(db::DataSet &row) override;
    void FillGoodsTypeFields(db::DataSet &row) override;
    // A bill line without a store takes the goods' default store.
    void DefaultStoreFromGoods(db::DataSet &line) override;
    bool HasStockAlarm() override;
    // Replaces AqryPublic's SQL, opens it and tells whether it is empty; it stays open.
    bool IsQueryEmpty(const QString &sql);

    // Pick operations: the query is editing; on OK the picked key is written into field.
    // True when a key was written.
    bool PickStore(db::DataSet &query, const QString &field) override;
    bool PickRukuType(db::DataSet &query, const QString &field) override;
    bool PickChukuType(db::DataSet &query, const QString &field) override;
    bool PickGoodsType(db::DataSet &query, const QString &field) override;
    bool PickVendor(db::DataSet &query, const QString &field) override;
    bool PickClient(db::DataSet &query, const QString &field) override;

    int GetPrintCount() override;
    int GetAccountStatus() override;
    int GetStoreCostingMode() override;
    QString GetCurrentPeriod() override;
    QString GetBillNoFlag() override;
    QString GetDataVersion() override;
    QString GetAccInfoValue(const QString &name) override;

private:
    bool pick(const QString &kind, const QString &caption, const QString &sql, const QString &keyField,
              db::DataSet &query, const QString &field);
    QString lookup(db::DataSet &ds, const QString &keyField, const QString &key, const QString &resultField);
    // Moves the look-up list to the row of key, as DataSet::locate does, through an index.
    bool locateKey(db::DataSet &ds, const QString &keyField, const QString &key);

    struct KeyIndex {
        QHash<QString, int> rows;
        int count = -1;
        bool valid = false;
    };
    QHash<const db::DataSet *, QHash<QString, KeyIndex>> m_keyIndexes;
    QVariant readTemp(const QString &sql, const QString &field);
};

extern TDmData *DmData;

} // namespace sd::app
