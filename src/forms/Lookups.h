#pragma once
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace sd::db {
class DataSet;
}

namespace sd::forms {

// The modal pick dialog behind the pick operations: it lists the rows of an SQL statement under
// a caption and tells the picked row's values. The family that owns the pick dialogs registers
// a factory for them; kind names the list ("Store", "RukuType", "ChukuType", "GoodsType",
// "Vendor", "Client").
class PickDialog {
public:
    virtual ~PickDialog() = default;
    // Shows the dialog modally; true on OK.
    virtual bool exec(const QString &caption, const QString &sql) = 0;
    // A field of the current row; null when the list was empty.
    virtual QVariant currentValue(const QString &field) const = 0;
};
using PickDialogFactory = std::function<std::unique_ptr<PickDialog>(const QString &kind)>;
void setPickDialogFactory(PickDialogFactory factory);
// A pick dialog of that kind; nullptr when no family registered a factory.
std::unique_ptr<PickDialog> makePickDialog(const QString &kind);

// What the windows use of the data module: names of keys, the account values and the pick
// operations. The data module of the program implements it; windows reach it through their
// session, so no family depends on the program's start-up code.
class Lookups {
public:
    virtual ~Lookups() = default;

    virtual QString LookupStoreName(const QString &key) = 0;
    virtual QString LookupVendorName(const QString &key) = 0;
    virtual QString LookupClientName(const QString &key) = 0;
    virtual QString LookupGoodsTypeName(const QString &key) = 0;
    virtual QString LookupEmployeeName(const QString &key) = 0;
    virtual QString LookupEmpTypeName(const QString &key) = 0;
    virtual QString LookupAreaName(const QString &key) = 0;
    virtual QString LookupRukuTypeName(const QString &key) = 0;
    virtual QString LookupChukuTypeName(const QString &key) = 0;
    virtual QString LookupDeptName(const QString &key) = 0;
    virtual QString LookupShelfCode(const QString &key) = 0;
    virtual QString LookupGoodsIDByCode(const QString &code) = 0;

    // For calculated-field events of bill lines and report rows.
    virtual void FillGoodsFields(db::DataSet &row) = 0;
    virtual void FillGoodsTypeFields(db::DataSet &row) = 0;
    // A bill line without a store takes the goods' default store.
    virtual void DefaultStoreFromGoods(db::DataSet &line) = 0;
    virtual bool HasStockAlarm() = 0;

    // Pick operations: the query is editing; on OK the picked key is written into field.
    // True when a key was written.
    virtual bool PickStore(db::DataSet &query, const QString &field) = 0;
    virtual bool PickRukuType(db::DataSet &query, const QString &field) = 0;
    virtual bool PickChukuType(db::DataSet &query, const QString &field) = 0;
    virtual bool PickGoodsType(db::DataSet &query, const QString &field) = 0;
    virtual bool PickVendor(db::DataSet &query, const QString &field) = 0;
    virtual bool PickClient(db::DataSet &query, const QString &field) = 0;

    // Account values.
    virtual int GetPrintCount() = 0;
    virtual int GetAccountStatus() = 0;
    virtual int GetStoreCostingMode() = 0;
    virtual QString GetCurrentPeriod() = 0;
    virtual QString GetBillNoFlag() = 0;
    virtual QString GetDataVersion() = 0;
    virtual QString GetAccInfoValue(const QString &name) = 0;
};

} // namespace sd::forms
