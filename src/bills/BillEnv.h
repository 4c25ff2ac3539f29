#pragma once
#include <QDate>
#include <QShowEvent>
#include <QString>
#include <QWidget>
#include <functional>

namespace sd::db {
class Connection;
class DataSet;
}

namespace sd::bills {

// What a bill window needs from the running program: the connection, who works on which
// business date and period, the data module's names and the rights.
struct BillEnv {
    db::Connection *connection = nullptr;
    QString userName;
    QDate loginDate;
    std::function<QString()> currentPeriod;
    QString companyName, addressPhone;
    // Fills the goods fields of a row (code, name, unit, specification, costing type).
    std::function<void(db::DataSet &)> fillGoodsFields;
    // A name by kind: "Store", "Shelf", "Dept", "Employee", "Vendor", "Client", "RukuType",
    // "ChukuType".
    std::function<QString(const QString &kind, const QString &key)> lookupName;
    std::function<QString(const QString &code)> goodsIdByCode;
    std::function<void(db::DataSet &)> defaultStoreFromGoods;
    std::function<int()> printCount;
};

// Base of the bill windows until they join the shared window layer.
class BillFormBase : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        if (!m_shown) {
            m_shown = true;
            formShow();
        }
    }
    virtual void formShow() {}

private:
    bool m_shown = false;
};

} // namespace sd::bills
