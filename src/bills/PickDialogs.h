#pragma once
#include "db/DataSet.h"
#include <QDate>
#include <QDialog>
#include <QPointer>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace sd::widgets {
class DataSource;
class DBGrid;
class DBTreeList;
}

namespace sd::bills {

// Every pick and search dialog is shown through here: modally, or, when a test installed a
// driver, by that driver (it fills the dialog and returns the result exec() would have).
using ModalDriver = std::function<int(QDialog &dialog)>;
void SetModalDriver(ModalDriver driver);
int ExecModal(QDialog &dialog);

// Names the dialogs need: read once per dialog from the tables, so a list of thousands of
// goods costs one query instead of a look-up per row.
struct NameMaps {
    QHash<QString, QString> storeNames, shelfCodes, areaNames, goodsTypeNames;
    struct Goods {
        QString code, name, model, unit;
        int costing = 0;
    };
    QHash<QString, Goods> goods;
    static NameMaps read(db::Connection *c, bool withGoods);
};

// The base of the pick dialogs: a caption, an OK button "确定" and a double click on the list
// that also means OK.
class TPickDialog : public QDialog {
    Q_OBJECT
public:
    TPickDialog(db::Connection *connection, QWidget *parent);
    db::Connection *connection() const { return m_connection; }
    // The list whose current row is the choice.
    db::DataSet *list() { return &m_list; }

protected:
    widgets::DBGrid *makeGrid(const QList<QPair<QString, QString>> &columns);
    db::Connection *m_connection;
    db::DataSet m_list;
    widgets::DataSource *m_listSource;
};

// The simple lists: stores, inbound and outbound types, departments, salesmen.
struct ListPick {
    const char *kind;       // "Store", "RukuType", "ChukuType", "Dept", "Employee"
    const char *objectName; // DlgFrmStock ...
    const char *caption;
    const char *sql;
    const char *field;
    const char *columnCaption;
    const char *keyField;
};
const ListPick *listPick(const QString &kind);

class TDlgFrmList : public TPickDialog {
    Q_OBJECT
public:
    TDlgFrmList(const ListPick &pick, db::Connection *connection, QWidget *parent = nullptr);
    const ListPick &pick() const { return m_pick; }

private:
    const ListPick &m_pick;
};

// Goods categories as a tree.
class TDlgFrmGoodsType : public TPickDialog {
    Q_OBJECT
public:
    explicit TDlgFrmGoodsType(db::Connection *connection, QWidget *parent = nullptr);
    widgets::DBTreeList *tree() const { return m_tree; }

private:
    widgets::DBTreeList *m_tree;
};

// Vendors or clients, with the area tree and two filters.
class TDlgFrmPartner : public TPickDialog {
    Q_OBJECT
public:
    // table: "VENDOR" or "CLIENT".
    TDlgFrmPartner(const QString &table, db::Connection *connection, QWidget *parent = nullptr);
    QString table() const { return m_table; }
    QLineEdit *codeEdit() const { return m_code; }
    QLineEdit *nameEdit() const { return m_name; }
    void filter();          // "过滤"
    void showArea(const QString &lcode); // a click on an area node

private:
    void reopen(const QString &sql, const QVariantMap &params = {});
    QString m_table;
    db::DataSet m_areas;
    widgets::DataSource *m_areaSource;
    QLineEdit *m_code, *m_name;
    NameMaps m_names;
};

// Stores on the left, the shelves of the chosen store on the right.
class TDLGFormSTOREHUOJIA : public TPickDialog {
    Q_OBJECT
public:
    explicit TDLGFormSTOREHUOJIA(db::Connection *connection, QWidget *parent = nullptr);
    db::DataSet *stores() { return &m_stores; }

private:
    db::DataSet m_stores;
    NameMaps m_names;
};

// The dialogs over current stock or the goods list: a store list, optional costing method
// list, the category, code and name filters, and a grid filled by a procedure. The stocktake
// generator is the shelf-stock list with "预览", "生成" and "关闭" instead of the pick buttons.
class TStockPickDialog : public TPickDialog {
    Q_OBJECT
public:
    enum Mode { ShelfStock, GoodsStock, GoodsImport, Stocktake };
    TStockPickDialog(Mode mode, db::Connection *connection, const QString &period, QWidget *parent = nullptr);
    Mode mode() const { return m_mode; }

    // The caller's lines for "填加到单据" / "添加到单据" (the dialog stays open).
    void setTargetLines(db::DataSet *lines) { m_target = lines; }
    void addToBill();
    void runFilter(); // "过滤"

    QComboBox *storeList() const { return m_storeList; }
    QComboBox *costingList() const { return m_costing; }
    QCheckBox *categoryCheck() const { return m_lcodeCheck; }
    QCheckBox *codeCheck() const { return m_codeCheck; }
    QCheckBox *nameCheck() const { return m_nameCheck; }
    QLineEdit *codeEdit() const { return m_codeEdit; }
    QLineEdit *nameEdit() const { return m_nameEdit; }
    void setCategory(const QString &lcode, const QString &name);

    // Values of the last filter run.
    QString lastStore, lastCategory, lastCode, lastName;
    int lastCosting = 0;

protected:
    // "生成" of the stocktake generator.
    virtual void generate() {}
    QPushButton *m_generateButton = nullptr;

private:
    bool byShelf() const { return m_mode == ShelfStock || m_mode == Stocktake; }
    void pickCategory();
    Mode m_mode;
    QString m_period;
    QPointer<db::DataSet> m_target;
    QComboBox *m_storeList, *m_costing = nullptr;
    QCheckBox *m_lcodeCheck, *m_codeCheck, *m_nameCheck;
    QLineEdit *m_lcodeName, *m_codeEdit, *m_nameEdit;
    QString m_lcode;
    widgets::DBGrid *m_grid;
    NameMaps m_names;
};

// The values of the bill search, as the dialog collects them.
struct BillSearch {
    bool byDate = false;
    QDate from, to;
    bool byState = false;
    bool tallied = false;
    bool byVendor = false, byClient = false, byDept = false, byEmployee = false, byPaperNo = false;
    QString vendorId, clientId, deptId, employeeId, paperNo;
};
// The WHERE text of a bill search; every value goes in quoted.
QString BillSearchWhere(const BillSearch &s);

class TDlgFrmSearchBILL : public QDialog {
    Q_OBJECT
public:
    TDlgFrmSearchBILL(const QString &kind, db::Connection *connection, QWidget *parent = nullptr);
    BillSearch values() const;

    QCheckBox *dateCheck, *stateCheck, *vendorCheck, *clientCheck, *deptCheck, *employeeCheck, *paperCheck;
    QDateEdit *fromDate, *toDate;
    QComboBox *stateList;
    QLineEdit *vendorName, *clientName, *deptName, *employeeName, *paperEdit;
    QString vendorId, clientId, deptId, employeeId;

private:
    void pickInto(const QString &kind, QString &id, QLineEdit *nameEdit);
    db::Connection *m_connection;
};

// The values of a goods import, as the dialog leaves them.
struct GoodsImport {
    bool ok = false;
    QString store;    // of the last filter run
    bool byCategory = false, byCode = false, byName = false;
    QString category, code, name; // "GGGG" when not used
    int costing = 0;
};
// "BB   " when nothing is to be imported, else the store id and a WHERE text over GOODSID.
QString GoodsImportText(const GoodsImport &g);

// ---- operations ----

// Picks a key into a field of the caller's dataset (kinds of listPick, and "GoodsType",
// "Vendor", "Client"). On OK the key is written; a pick from an empty list cancels the caller's
// edit. False when nothing was written.
bool PickKey(const QString &kind, db::Connection *connection, db::DataSet &target, const QString &field,
             QWidget *parent = nullptr);
// Opens the dialog of a kind, for the pick-dialog factory: the caller reads the current row.
std::unique_ptr<TPickDialog> MakePickDialog(const QString &kind, db::Connection *connection, QWidget *parent = nullptr);

bool PickGoodsIntoLine(db::Connection *connection, const QString &period, db::DataSet &lines, QWidget *parent = nullptr);
bool PickStoreShelfIntoLine(db::Connection *connection, db::DataSet &lines, QWidget *parent = nullptr);
bool PickInStoreShelfIntoLine(db::Connection *connection, db::DataSet &lines, QWidget *parent = nullptr);
bool PickStockIntoLine(db::Connection *connection, const QString &period, db::DataSet &lines, QWidget *parent = nullptr);

// The bill search for a kind code ("QR", "QC", "DB", "PD"); "   where  1 = 1 " when cancelled.
QString SearchBillWhere(const QString &kind, db::Connection *connection, QWidget *parent = nullptr);
QString GoodsImportWhere(db::Connection *connection, QWidget *parent = nullptr);

} // namespace sd::bills
