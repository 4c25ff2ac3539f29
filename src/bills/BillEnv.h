#pragma once
#include <QDate>
#include <QString>
#include <functional>

namespace sd::db {
class Connection;
class DataSet;
}
namespace sd::forms {
class Session;
}

namespace sd::bills {

// What a bill window uses of the running program, taken from its session: the connection, who
// works on which business date and period, and the data module's names. Kept as plain functions
// so the window reads one place whatever the session holds.
struct BillEnv {
    db::Connection *connection = nullptr;
    QString userName;
    QDate loginDate;
    std::function<QString()> currentPeriod;
    QString companyName, addressPhone;
    // Fills the goods fields of a row (code, name, unit, model (规格), costing type).
    std::function<void(db::DataSet &)> fillGoodsFields;
    // A name by kind: "Store", "Shelf", "Dept", "Employee", "Vendor", "Client", "RukuType",
    // "ChukuType".
    std::function<QString(const QString &kind, const QString &key)> lookupName;
    std::function<QString(const QString &code)> goodsIdByCode;
    std::function<void(db::DataSet &)> defaultStoreFromGoods;
    std::function<int()> printCount;
    // ACCINFO.STATUS, read when asked: 1 once the account set is started.
    std::function<int()> accountStatus;
};

BillEnv envFromSession(forms::Session *session);

} // namespace sd::bills
