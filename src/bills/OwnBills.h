#pragma once
#include "FormDoubleTable.h"
#include "PickDialogs.h"

namespace sd::bills {

// The stocktake generator: previews the shelf stock of a store under the filters and creates
// an untallied stocktaking bill of the open period from the values of the last preview.
class TDLGFormSTORELEDGER : public TStockPickDialog {
    Q_OBJECT
public:
    TDLGFormSTORELEDGER(db::Connection *connection, const QString &period, const QDate &businessDate, const QString &userName,
                        QWidget *parent = nullptr);
    QPushButton *generateButton() const { return m_generateButton; }
    // BILLID of the bill the last "生成" created; empty when none.
    QString createdBill() const { return m_created; }

protected:
    void generate() override;

private:
    QString m_period, m_user;
    QDate m_date;
    QString m_created;
};

// The stocktaking bill: never typed from scratch; "生成盘点单" creates it from the shelf stock.
class TFormCKPDBILL : public TFormDoubleTable {
    Q_OBJECT
public:
    explicit TFormCKPDBILL(forms::Session *session, QWidget *parent = nullptr);
    QPushButton *ButtonCREAT;

    void newBill() override;
    // "生成盘点单": the generator, then the period's stocktaking bills re-read, on the last one.
    void createFromStock();
};

// The initial-stock bill: entered only while the account set is not started, dated 1999-12-12,
// and filled from the goods list ("从货品资料导入单据").
class TFormCSHBILL : public TFormDoubleTable {
    Q_OBJECT
public:
    explicit TFormCSHBILL(forms::Session *session, QWidget *parent = nullptr);
    db::DataSet ADOGOODSDR;

    void newBill() override;
    void tallyBill() override;
    void untallyBill() override;
    void search() override;
    void findGoods() override;
    // Adds a line of the given store for every goods the WHERE text selects.
    void importGoods(const QString &storeId, const QString &where);

private:
    // True (after the warning) when the account set is already started.
    bool accountStarted();
};

// The bill window of a kind: its own class where the kind has one, else the common one.
TFormDoubleTable *createBillWindow(const BillWindowSettings &settings, forms::Session *session, QWidget *parent = nullptr);

} // namespace sd::bills
