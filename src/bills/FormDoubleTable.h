#pragma once
#include "BillEnv.h"
#include "db/DataSet.h"
#include "forms/FormRoot.h"
#include "services/DBOperation.h"
#include <QLabel>
#include <QPointer>
#include <QWidget>

class QAction;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace sd::widgets {
class DataSource;
class DBDatePicker;
class DBEdit;
class DBGrid;
class DBPickBox;
}

namespace sd::forms {
class WindowRegistry;
}

namespace sd::bills {

// What one bill type sets in the common bill window. The tables, number code, direction, bill
// type, caption, window name, print template and price column come from the bill-kind table;
// the rest is what the window of that kind shows and does differently.
struct BillWindowSettings {
    QString window;        // object name, "FormQTRKBILL"
    QString caption;       // "入库单"
    QString header, lines; // tables
    QString code;          // bill number code, also the search kind
    int billType = 0;
    int inout = 1;
    QString templateFile;  // in the report folder
    QString priceField = QStringLiteral("PRICE"); // the lines column the amount multiplies
    bool priceReadOnly = false;
    bool goodsReadOnly = false;
    // Header pick boxes: object name, label, shown field, key field, pick kind, opens on a
    // double click too.
    struct HeaderPick {
        QString objectName, label, shownField, keyField, pickKind;
        bool onDoubleClick = false;
    };
    QList<HeaderPick> headerPicks;
    QString employeeLabel = QStringLiteral("业务员：");
    // What the names of VENDORID and CLIENTID are looked up as ("Vendor", "RukuType", "Store"...).
    QString vendorNameKind = QStringLiteral("Vendor"), clientNameKind = QStringLiteral("Client");
    // The store column picks from the shelf stock (store, shelf and goods of what is there)
    // instead of from the stores and their shelves.
    bool storeFromStock = false;
    // "货品查找" picks from the shelf stock instead of from the goods stock.
    bool findFromStock = false;
    // Lines name a destination store and shelf (INSTOREID, INHUOJIAID) picked in the
    // INSTORENAME column and shown by name.
    bool destination = false;
    // Lines show the counted minus the book quantity as YKQTY (the book quantity is in PRICE).
    bool countDifference = false;
    // The store a new line starts with (a transfer line starts at "000000" until its source is
    // picked); empty for none.
    QString newLineStore;
    // A fixed BILLDATE for new bills; a null date keeps the business date.
    QDate fixedBillDate;
    // The window lists the bills of every period instead of the open one.
    bool allPeriods = false;
    bool showPaperNo = true;  // "原始单号：" on OLDBILLCODE
    bool showBarcode = true;  // "条码输入处："
    bool dateEditable = true; // the bill date picker
    QString findCaption = QStringLiteral("货品查找");
    // Grid columns: field, width, caption.
    struct GridColumn {
        QString field;
        int width;
        QString caption;
    };
    QList<GridColumn> columns;
};

// The settings of each bill window.
const BillWindowSettings &InboundBillSettings();
const BillWindowSettings &OutboundBillSettings();
const BillWindowSettings &TransferBillSettings();
const BillWindowSettings &StocktakingBillSettings();
const BillWindowSettings &InitialStockBillSettings();

// The common part of every bill window: toolbar, header panel, lines grid with its footer,
// remark and footer panels, the header and lines datasets with their derived fields and the
// goods and store lists.
class TFormDoubleTableROOT : public forms::TFormRoot {
    Q_OBJECT
public:
    TFormDoubleTableROOT(const BillWindowSettings &settings, forms::Session *session, QWidget *parent = nullptr);
    ~TFormDoubleTableROOT() override;

    const BillWindowSettings &settings() const { return m_settings; }
    const BillEnv &env() const { return m_env; }

    db::DataSet qryMaster, qryDetail;
    db::DataSet LookGoodsADQry, LookStoreADQry;
    db::DataSet AQryMPrint, AQryDPrint;
    widgets::DataSource *dsMaster, *dsDetail;

    QWidget *ToolBar1;
    QLabel *Label3, *fcLabel4;
    widgets::DBDatePicker *wwDBDateTimePicker1;
    widgets::DBEdit *wwDBEdit1, *wwDBEdit2, *wwDBEdit3, *wwDBEdit5, *wwDBEdit6;
    QPushButton *ButtonADD, *ButtonDEL, *ButtonFIND;
    QLineEdit *Edit1;
    QLabel *Label6 = nullptr, *LabelBarcode = nullptr; // the paper-number and barcode labels
    widgets::DBGrid *wwDBGrid1;
    widgets::DBPickBox *wwDBComboDlg3;
    QList<widgets::DBPickBox *> headerPickBoxes;

protected:
    QToolButton *toolButton(const QString &name, QAction *action);
    QHBoxLayout *m_buttonRow = nullptr; // 增加明细, 删除明细, 货品查找 and the barcode input
    void toolSeparator();
    void lineCalc(db::DataSet &d);
    void headerCalc(db::DataSet &m);

    BillWindowSettings m_settings;
    BillEnv m_env;
};

// The bill window: actions, the engine, line calculations, barcode input, printing, search.
class TFormDoubleTable : public TFormDoubleTableROOT {
    Q_OBJECT
public:
    TFormDoubleTable(const BillWindowSettings &settings, forms::Session *session, QWidget *parent = nullptr);

    services::TDBOperation *DBOperation1;
    QAction *ActionNew, *ActionEdit, *ActionDelete, *ActionCancel, *ActionPost, *ActionFirst, *ActionPrior,
        *ActionNext, *ActionLast, *ActionAccount, *ActionAccountCANCEL, *ActionPrint, *ActionClose;

    // Opens the bills of the open period (of every period when the settings say so), or with a
    // bill id that bill only.
    void openBills(const QString &billId = QString());
    // What the toolbar and the header buttons run; a bill type with behaviour of its own
    // replaces them.
    virtual void newBill();
    virtual void tallyBill();
    virtual void untallyBill();
    virtual void addLine();
    virtual void search();
    void print(bool design = false);
    void exportLines();
    void updateFooter();
    void scanBarcode(const QString &code);
    // Picks for the lines.
    void pickStoreForLine();
    void pickDestinationForLine();
    virtual void findGoods();

protected:
    void formShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void headerStateChanged();
    void pickHeader(const BillWindowSettings::HeaderPick &p);
    void enterLastColumn();
    void focusGoodsCell();
    QString m_onlyBill;
};

// The settings of a bill window by its window name; nullptr for no bill window.
const BillWindowSettings *billWindowSettings(const QString &window);

// Registers the bill windows and the pick dialogs of this family.
void RegisterBillWindows(forms::WindowRegistry &registry, forms::Session *session);

// Opens the bill window of a bill type (5, 6, 9, 10) on one bill; other types do nothing. An
// open window of that name is only brought up, showing what it showed.
void OpenBillWindow(const QString &billId, int billType);
QWidget *openBillWindow(const QString &billId, int billType);

} // namespace sd::bills
