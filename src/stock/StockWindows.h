#pragma once
#include "forms/FormRoot.h"
#include "db/DataSet.h"
#include <QDate>
#include <QList>
#include <QPair>
#include <QVariant>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QToolButton;

namespace sd::forms {
class WindowRegistry;
}
namespace sd::widgets {
class DataSource;
class DBGrid;
class DBTreeList;
}

namespace sd::stock {

// The stock windows: current balances by goods, by shelf and by category, the stock summary by
// goods and by category over a date range, the stock detail (ledger) of goods, and the stock
// alarm. The six report windows are one class driven by the table below.

// The balance procedure a window runs; it decides the parameters passed, in this order.
enum class StockProc { Ledger, LedgerShelf, LedgerCategory, Summary, SummaryCategory, Detail };

// How the store selector is filled.
enum class StoreChoice {
    AllAndStores,           // "0000  全部仓库" and the stores, always usable
    AllAndStoresIfPerStore, // the same, usable only when stock is costed per store
    StoresIfPerStore,       // per-store costing: the stores only; otherwise the single entry "全部仓库", disabled
};

struct StockColumn {
    QString field;
    QString title;
    int width = 10;     // characters
    QString format;     // number format of the column, empty for text
    QString group;      // title over a pair or triple of columns ("本期收入")
};

struct StockWindowSettings {
    QString objectName;  // "FormSTORELEDGER": window name for the main window and the rights
    QString caption;
    QString procedure;
    StockProc proc = StockProc::Ledger;
    StoreChoice store = StoreChoice::AllAndStores;
    bool goodsSelection = false; // 货品类别 / 货品编码 / 货品名称
    bool costing = false;        // 成本价核算方式
    bool dates = false;          // 起始日期 / 终止日期
    bool sameAmountTransfers = false; // 含同价调拨
    bool tree = false;           // the category windows show a tree
    bool billButton = false;     // 单据: open the bill of the current line
    bool stayOnTop = true;       // false: a child window of the main window
    QList<StockColumn> columns;
    QList<StockColumn> exportColumns; // empty: the shown columns
    QString printTemplate;
    QString exportName;
};

const QList<StockWindowSettings> &stockWindowSettings();
const StockWindowSettings *stockWindowSettingsFor(const QString &objectName);

// What the operator chose in a window.
struct StockSelection {
    QString storeEntry;          // the selector's text ("0000  全部仓库", "01    成品库", "全部仓库")
    bool categoryTicked = false;
    QString category;            // LCODE picked with ":::"
    bool codeTicked = false;
    QString code;
    bool nameTicked = false;
    QString name;
    QString costingEntry;        // "0   全部核算方式" ...
    QDate from, to;
    bool sameAmountTransfers = true;
    QString period;              // the open period, YYYYMM
};

// The value a goods selection passes when it is not used: no condition on that item.
inline const QString kNoSelection = QStringLiteral("GGGG");

// The store parameter of a selector entry: its first four bytes (code page 936) without the
// surrounding blanks: "0000" for all stores, the store's id, or "全部" for the single entry of
// the detail window.
QString storeParameter(const QString &entry);
// The procedure's parameters in the order it takes them.
QList<QPair<QString, QVariant>> stockParameters(const StockWindowSettings &settings, const StockSelection &selection);
// The sum of a column over every row, rounded to the given decimals; 0 for a closed dataset.
double SumFieldRounded(const db::DataSet &rows, const QString &field, int decimals);

class TFormStockReport : public forms::TFormRoot {
    Q_OBJECT
public:
    TFormStockReport(forms::Session *session, const StockWindowSettings &settings, QWidget *parent = nullptr);
    ~TFormStockReport() override;

    const StockWindowSettings &settings() const { return m_settings; }
    StockSelection selection() const;
    db::DataSet *rows() { return &m_rows; }
    QToolButton *button(const QString &name) const;
    QComboBox *storeSelector() const { return m_store; }
    QString footerText(const QString &field) const;

    // The toolbar's operations.
    void runReport();   // 汇总
    void printReport();
    void designReport();
    void exportRows();
    void openBillOfLine(); // 单据
    void pickCategory();   // :::

    // What was passed to the procedure by the last run, for the print labels and the tests.
    const QList<QPair<QString, QVariant>> &lastParameters() const { return m_lastParams; }

protected:
    void formShow() override;

private:
    void buildWindow();
    void fillStores();
    void loadResult(db::DataSet &result);
    void updateTotals();
    QString storeCostingLevel() const;
    bool perStoreCosting() const;
    QHash<QString, QString> printLabels() const;

    StockWindowSettings m_settings;
    db::DataSet m_rows;
    widgets::DataSource *m_source = nullptr;
    widgets::DBGrid *m_grid = nullptr;
    widgets::DBTreeList *m_tree = nullptr;
    QComboBox *m_store = nullptr, *m_costing = nullptr;
    QCheckBox *m_catBox = nullptr, *m_codeBox = nullptr, *m_nameBox = nullptr, *m_dbFlag = nullptr;
    QLineEdit *m_catName = nullptr, *m_code = nullptr, *m_name = nullptr;
    QDateEdit *m_from = nullptr, *m_to = nullptr;
    QString m_category;
    QHash<QString, QToolButton *> m_buttons;
    QList<QPair<QString, QVariant>> m_lastParams;
    QHash<QString, QString> m_totals; // footer texts by field
};

// 库存报警: the goods outside their lowest or highest stock in the open period.
class TDLGFormSTORELEDGER_BJ : public forms::TFormRoot {
    Q_OBJECT
public:
    explicit TDLGFormSTORELEDGER_BJ(forms::Session *session, QWidget *parent = nullptr);
    db::DataSet *rows() { return &m_rows; }
    void refresh();
    void printList();

protected:
    void formShow() override;

private:
    db::DataSet m_rows;
    widgets::DBGrid *m_grid = nullptr;
};

// Registers the six stock windows and the "ShowStockAlarm" command.
void registerStockWindows(forms::WindowRegistry &registry, forms::Session *session);
// The alarm window shown over the main window at start.
QWidget *createStockAlarm(forms::Session *session, QWidget *mainWindow);

} // namespace sd::stock
