/*
 * Holds the two bill kinds that behave differently from the common bill window, the stocktake
 * generator dialog, and a factory that picks the window class by the kind's number code. The
 * stocktaking window refuses New and runs the generator instead; the generator calls a stored
 * procedure and reports the created BILLID, after which the window re-reads the period and shows
 * the last bill. The initial-stock window refuses New, tally and untally once the account set is
 * started. It also lists every one of its bills instead of searching, and replaces goods finding
 * with a bulk import that appends one line per selected goods.
 */
#include "OwnBills.h"
#include "db/StoredProc.h"
#include "forms/WaitBox.h"
#include "services/Global.h"
#include "widgets/DBGrid.h"
#include <QPushButton>
#include <QHBoxLayout>

namespace sd::bills {

using db::DataSet;

// ---------------------------------------------------------------- stocktake generator

TDLGFormSTORELEDGER::TDLGFormSTORELEDGER(db::Connection *connection, const QString &period, const QDate &businessDate,
                                         const QString &userName, QWidget *parent)
    : TStockPickDialog(Stocktake, connection, period, parent), m_period(period), m_user(userName), m_date(businessDate)
{
}

void TDLGFormSTORELEDGER::generate()
{
    // Cleared first, so a failed or empty run never leaves an earlier BILLID for createdBill to
    // report.
    m_created.clear();
    try {
        // The wait box lives only inside the try block, so it is closed before any error or
        // warning is shown.
        forms::WaitGuard wait(QStringLiteral("正在生成盘点单，请稍候......"), this);
        db::StoredProc p(connection());
        p.setProcedureName(QStringLiteral("STORELEDGER_CRAET_PD"));
        p.setParam(QStringLiteral("@STOREID"), lastStore);
        p.setParam(QStringLiteral("@YYYYMM"), m_period);
        // The business date is passed as yyyy-MM-dd text.
        p.setParam(QStringLiteral("@sysdate"), m_date.toString(QStringLiteral("yyyy-MM-dd")));
        p.setParam(QStringLiteral("@MAKEMAN"), m_user);
        p.setParam(QStringLiteral("@LCODE"), lastCategory);
        p.setParam(QStringLiteral("@GOODSCODE"), lastCode);
        p.setParam(QStringLiteral("@GOODSNAME"), lastName);
        p.setParam(QStringLiteral("@INF_COSTINGTYPEID"), 0);
        p.execProc();
        // The procedure returns the new bill's id in its @BILLID output parameter.
        m_created = p.param(QStringLiteral("@BILLID")).toString();
    } catch (const std::exception &e) {
        services::TAccessDB().HandleError(e);
        return; // the dialog stays open: the operator may try again or close
    }
    if (m_created.isEmpty()) {
        // Nothing was in stock under the previewed filters: no bill, and the operator is told so
        // rather than shown an older bill as if it were the new one.
        services::Dialog().ShowWarning(QStringLiteral("所选仓库没有库存，没有生成盘点单"));
        return;
    }
    // Only a created bill closes the dialog as accepted.
    accept();
}

// ---------------------------------------------------------------- stocktaking bill

TFormCKPDBILL::TFormCKPDBILL(forms::Session *session, QWidget *parent)
    : TFormDoubleTable(StocktakingBillSettings(), session, parent)
{
    // The button is placed right after 货品查找 in the button row.
    ButtonCREAT = new QPushButton(QStringLiteral("生成盘点单"), ButtonFIND->parentWidget());
    ButtonCREAT->setObjectName(QStringLiteral("ButtonCREAT"));
    m_buttonRow->insertWidget(m_buttonRow->indexOf(ButtonFIND) + 1, ButtonCREAT);
    connect(ButtonCREAT, &QPushButton::clicked, this, &TFormCKPDBILL::createFromStock);
    // Generating is off while a bill is being edited. The state is updated on each bill state
    // change, and the direct call sets it for the state at construction.
    const auto follow = [this] { ButtonCREAT->setEnabled(!DBOperation1->isEditing()); };
    connect(DBOperation1, &services::TDBOperation::billStateChanged, this, follow);
    follow();
}

void TFormCKPDBILL::newBill()
{
    services::Dialog().ShowWarning(QStringLiteral("仓库盘点单只能自动生成，不能通过新增按钮填写单据"));
}

void TFormCKPDBILL::createFromStock()
{
    // Checked here as well, since the method can also be called without the button.
    if (DBOperation1->isEditing())
        return;
    // Uses the open period, login date and user from the window's environment.
    TDLGFormSTORELEDGER dlg(m_env.connection, DBOperation1->CURRYYYYMM, m_env.loginDate, m_env.userName, this);
    ExecModal(dlg);
    // Whatever the generator did, the period's bills are read again and the last one shown.
    openBills();
    DBOperation1->LastBill();
    updateFooter();
}

// ---------------------------------------------------------------- initial-stock bill

TFormCSHBILL::TFormCSHBILL(forms::Session *session, QWidget *parent)
    : TFormDoubleTable(InitialStockBillSettings(), session, parent), ADOGOODSDR(m_env.connection)
{
    ADOGOODSDR.setObjectName(QStringLiteral("ADOGOODSDR"));
    ADOGOODSDR.setReadOnly(true);
}

bool TFormCSHBILL::accountStarted()
{
    // A missing accountStatus callback counts as not started; only a status of 1 counts as
    // started.
    if (!m_env.accountStatus || m_env.accountStatus() != 1)
        return false;
    services::Dialog().ShowWarning(QStringLiteral("帐套已经启用，不能再输入仓库库存初始化单据"));
    return true;
}

void TFormCSHBILL::newBill()
{
    if (!accountStarted())
        TFormDoubleTable::newBill();
}

void TFormCSHBILL::tallyBill()
{
    if (!accountStarted())
        TFormDoubleTable::tallyBill();
}

void TFormCSHBILL::untallyBill()
{
    if (!accountStarted())
        TFormDoubleTable::untallyBill();
}

void TFormCSHBILL::search()
{
    // No search dialog: every initial-stock bill is listed again.
    DBOperation1->MasterTableName = m_settings.header;
    DBOperation1->DetailTableName = m_settings.lines;
    openBills();
}

void TFormCSHBILL::findGoods()
{
    // Outside editing nothing happens, and no dialog is opened.
    if (!DBOperation1->isEditing())
        return;
    // The store id is the first two characters of the result, the WHERE text the rest; "BB"
    // means nothing is to be imported.
    const QString result = GoodsImportWhere(m_env.connection, this);
    // A result of "01" followed by WHERE text imports the goods that text selects into store 01.
    const QString store = result.left(2);
    if (store == QLatin1String("BB"))
        return;
    importGoods(store, result.mid(2));
    wwDBGrid1->setFocus();
}

void TFormCSHBILL::importGoods(const QString &storeId, const QString &where)
{
    if (!DBOperation1->isEditing())
        return;
    services::TAccessDB db;
    forms::WaitGuard wait(QStringLiteral("正在从货品资料导入单据，请稍候......"), this);
    // An empty WHERE text selects every goods.
    ADOGOODSDR.close();
    ADOGOODSDR.setSql(QStringLiteral("SELECT GOODSID  FROM GOODS ") + where);
    if (!db.Open(&ADOGOODSDR))
        return;
    const int fg = ADOGOODSDR.fieldIndex(QStringLiteral("GOODSID"));
    // Bound controls are not refreshed for each appended line; enableControls still runs after a
    // break.
    qryDetail.disableControls();
    for (int r = 0; r < ADOGOODSDR.recordCount(); ++r) {
        // The previous line is posted before each append. A failed post or append stops the import
        // and keeps the lines already added.
        if (qryDetail.isEditing() && !db.Post(&qryDetail))
            break;
        if (!db.Append(&qryDetail))
            break;
        try {
            qryDetail.setValue(QStringLiteral("GOODSID"), ADOGOODSDR.valueAt(r, fg));
            qryDetail.setValue(QStringLiteral("STOREID"), storeId);
        } catch (const std::exception &e) {
            db.HandleError(e);
            break;
        }
        // Marks the bill as needing a save once lines have been added.
        DBOperation1->NeedSaveFlag = true;
    }
    qryDetail.enableControls();
    updateFooter();
}

// ---------------------------------------------------------------- by kind

TFormDoubleTable *createBillWindow(const BillWindowSettings &settings, forms::Session *session, QWidget *parent)
{
    // Chosen by number code: PD and CS get their own classes, and those classes use their own
    // fixed settings instead of the ones passed in.
    if (settings.code == QLatin1String("PD"))
        return new TFormCKPDBILL(session, parent);
    if (settings.code == QLatin1String("CS"))
        return new TFormCSHBILL(session, parent);
    return new TFormDoubleTable(settings, session, parent);
}

} // namespace sd::bills
