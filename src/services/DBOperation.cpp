/*
 * Drives one bill window made of a header dataset (mDataSet) and its lines (dDataSet) on one
 * connection, with each dataset step run through TAccessDB so a failure is shown and comes back as
 * false. NeedSaveFlag is the state every action shares: new, edit, add line and delete line set
 * it, and save and cancel clear it. Moving, tallying and starting a new bill first call
 * AskSaveChanges and stop while the flag stays set. Saving goes through ApplyBill, and
 * UpdateControlStates then switches the window's named controls between browsing and editing.
 */
#include "DBOperation.h"
#include "Global.h"
#include "db/DbError.h"
#include "db/StoredProc.h"
#include "widgets/DBDatePicker.h"
#include "widgets/DBGrid.h"
#include "widgets/DBPickBox.h"
#include "widgets/DataSource.h"
#include <QAbstractButton>
#include <QAction>
#include <QToolButton>
#include <cmath>

namespace sd::services {

using db::DataSet;

// Example: 0.375 gives 37.5, a tie whose lower neighbour 37 is odd, so 38 and 0.38; 0.625 gives
// 62.5 with the even 62 kept, so 0.62. For -0.375, the floor -38 counts as even and gives -0.38.
// Without this branch, std::round would send every tie away from zero.
double RoundCentsEven(double value)
{
    // Decide on the decimal value the operator sees: a product such as 0.375 or 0.625 is a tie,
    // while 1.0049999 is not, whatever binary noise the multiplication left.
    const double scaled = value * 100.0;
    const double lower = std::floor(scaled);
    const double diff = scaled - lower;
    double cents;
    if (std::fabs(diff - 0.5) < 1e-7)
        cents = std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
    else
        cents = std::round(scaled);
    return cents / 100.0;
}

// Example: quantity 3 at price 0.125 is 0.375, which becomes 0.38.
double BillAmount(double quantity, double price)
{
    return RoundCentsEven(quantity * price);
}

TDBOperation::TDBOperation(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DBOperation1"));
}

// Points the shared saver at this window's datasets, connection and LoopCount before each save,
// since TAccessDB holds only one save target.
bool TDBOperation::SaveMasterDetail()
{
    m_db.SetSaveTarget(mDataSet, dDataSet, AConnection);
    m_db.RetryCount = LoopCount;
    return m_db.SaveMasterDetail();
}

// ---------------------------------------------------------------- keys and numbers

QString TDBOperation::NextKey(const QString &tableName)
{
    // Asks GETKEYVALUE for the next header key; an exception or an empty result gives "00000001",
    // so the caller always gets a key rather than an error.
    try {
        db::StoredProc p(AConnection);
        p.setProcedureName(QStringLiteral("GETKEYVALUE"));
        p.setParam(QStringLiteral("@TABLENAME"), tableName);
        p.execProc();
        const QString key = p.param(QStringLiteral("@R_KEYVALUE")).toString();
        if (!key.isEmpty())
            return key;
    } catch (const std::exception &) {
    }
    return QStringLiteral("00000001");
}

QString TDBOperation::NextLineKey()
{
    // A reserved block belongs to the table it was fetched for, so a change of DetailTableName
    // drops the leftover keys and restarts the block size at 1.
    if (m_lineKeysLeft > 0 && m_lineKeyTable != DetailTableName)
        dropLineKeys();
    if (m_lineKeysLeft == 0) {
        // Reserves m_lineKeyBlock keys in one call; the count the procedure grants, not the count
        // requested, is what gets handed out.
        try {
            db::StoredProc p(AConnection);
            p.setProcedureName(QStringLiteral("GETKEYVALUE"));
            p.setParam(QStringLiteral("@TABLENAME"), DetailTableName);
            p.setParam(QStringLiteral("@COUNT"), m_lineKeyBlock);
            p.execProc();
            bool ok = false;
            const qint64 first = p.param(QStringLiteral("@R_KEYVALUE")).toString().trimmed().toLongLong(&ok);
            const qint64 count = p.param(QStringLiteral("@R_KEYCOUNT")).toLongLong();
            // An unparsable or negative first key, or a count below one, leaves the cache empty
            // and returns "00000001"; the next call asks again.
            if (!ok || first < 0 || count < 1)
                return QStringLiteral("00000001");
            m_lineKeyTable = DetailTableName;
            m_nextLineKey = first;
            m_lineKeysLeft = count;
            // Each refill asks for eight times the last request, up to kMaxLineKeyBlock: after
            // dropLineKeys the requests run 1, 8, 64 and so on, so a short bill leaves few keys
            // unused and a long one needs few calls.
            m_lineKeyBlock = qMin(m_lineKeyBlock * 8, kMaxLineKeyBlock);
        } catch (const std::exception &) {
            return QStringLiteral("00000001");
        }
    }
    --m_lineKeysLeft;
    // Eight zero-padded decimal digits: a next key of 42 is handed out as "00000042" and the
    // counter moves to 43.
    return QStringLiteral("%1").arg(m_nextLineKey++, 8, 10, QLatin1Char('0'));
}

// Called whenever a bill starts or ends editing, so unused reserved keys are abandoned and the
// next bill starts again with a block of one.
void TDBOperation::dropLineKeys()
{
    m_lineKeysLeft = 0;
    m_lineKeyBlock = 1;
}

QString TDBOperation::GetBillNo(const QString &tableName, const QString &yyyymmdd, const QString &billKind)
{
    // Converts yyyyMMdd text into yyyy-MM-dd by position; shorter input only gives shorter or
    // empty parts.
    const QString date = yyyymmdd.mid(0, 4) + QLatin1Char('-') + yyyymmdd.mid(4, 2) + QLatin1Char('-') + yyyymmdd.mid(6, 2);
    try {
        db::StoredProc p(AConnection);
        p.setProcedureName(QStringLiteral("GET_BILL_NO"));
        p.setParam(QStringLiteral("@Table"), tableName);
        p.setParam(QStringLiteral("@sysdate"), date);
        p.setParam(QStringLiteral("@INOUTFlag"), billKind);
        p.execProc();
        return p.param(QStringLiteral("@bill_no_selfd")).toString();
    } catch (const std::exception &) {
        // A failure shows a plain box and returns an empty bill number, which InitNewHeader then
        // writes into CODE.
        Dialog().Box(QStringLiteral("没有正常取得单据号"), QString(), QMessageBox::NoIcon, QMessageBox::Ok);
        return QString();
    }
}

void TDBOperation::InitNewHeader()
{
    DataSet *m = mDataSet;
    if (!m || !m->isEditing())
        return;
    // A header being edited gets a fresh key, the open period, a bill number for the login date
    // and bill kind, the login date and the operator.
    m->setValue(QStringLiteral("BILLID"), NextKey(MasterTableName));
    m->setValue(QStringLiteral("YYYYMM"), CURRYYYYMM);
    m->setValue(QStringLiteral("CODE"), GetBillNo(MasterTableName, LoginDate.toString(QStringLiteral("yyyyMMdd")), StrFlagDH));
    m->setValue(QStringLiteral("BILLDATE"), LoginDate);
    m->setValue(QStringLiteral("MAKEMAN"), USERNAME);
}

void TDBOperation::InitNewLine()
{
    DataSet *d = dDataSet;
    if (!d || !d->isEditing())
        return;
    // A new line gets the next reserved line key and, while the header is open, the header's
    // BILLID.
    d->setValue(QStringLiteral("ITEMNO"), NextLineKey());
    if (mDataSet && mDataSet->isOpen())
        d->setValue(QStringLiteral("BILLID"), mDataSet->value(QStringLiteral("BILLID")));
}

// ---------------------------------------------------------------- life cycle

void TDBOperation::AskSaveChanges()
{
    if (!NeedSaveFlag)
        return;
    // Answer 0 saves and 1 discards the changes. Cancel does nothing and leaves NeedSaveFlag set,
    // and so does a save that fails; callers test the flag afterwards and stop.
    const int answer = Dialog().AskYesNoCancel(QStringLiteral("当前数据资料已被修改，是否需要保存？"));
    if (answer == 0)
        SaveBill();
    else if (answer == 1)
        CancelBill();
}

void TDBOperation::NewBill()
{
    AskSaveChanges();
    // Stops while the old bill is still unsaved, whether the question was cancelled or the save
    // failed.
    if (NeedSaveFlag || !mDataSet)
        return;
    dropLineKeys();
    m_db.Append(mDataSet);
    UpdateControlStates();
    NeedSaveFlag = true;
    // The new header is posted at once and reopened for editing; only a successful post sets
    // NewMasterFlag.
    if (m_db.Post(mDataSet)) {
        NewMasterFlag = true;
        m_db.Edit(mDataSet);
    }
    if (mDataSet->isEditing()) {
        m_db.Append(dDataSet);
        NeedSaveFlag = true;
    }
    UpdateControlStates();
}

void TDBOperation::EditBill()
{
    if (!mDataSet)
        return;
    if (mDataSet->value(QStringLiteral("FLAGPOST")).toInt() == 1) {
        Dialog().ShowWarning(QStringLiteral("此单据已经记帐不能修改！"));
        return;
    }
    dropLineKeys();
    m_db.Edit(mDataSet);
    UpdateControlStates();
    NeedSaveFlag = true;
}

void TDBOperation::AddLine()
{
    if (!isEditing())
        return;
    // The current line is posted first, and a new line is appended only when that post succeeds;
    // NeedSaveFlag is set either way.
    if (m_db.Post(dDataSet))
        m_db.Append(dDataSet);
    NeedSaveFlag = true;
}

void TDBOperation::DeleteLine()
{
    if (!isEditing())
        return;
    m_db.Delete(dDataSet);
    NeedSaveFlag = true;
}

void TDBOperation::restoreEditing(bool wasEditing)
{
    // Puts the header back into editing after a failed save only if it was editing before, is
    // open, has rows and is not already editing.
    if (wasEditing && mDataSet && mDataSet->isOpen() && !mDataSet->isEditing() && !mDataSet->isEmpty())
        m_db.Edit(mDataSet);
}

void TDBOperation::SaveBill()
{
    if (!NeedSaveFlag)
        return;
    DataSet *d = dDataSet;
    // Walks every line from the first. A line with no goods is deleted, and a line missing its
    // store or shelf (STOREID or HUOJIAID) stops the save with a warning. A move or delete that
    // fails also stops it, with NeedSaveFlag left set.
    if (d && d->isOpen()) {
        if (!m_db.First(d))
            return;
        while (!d->eof() && d->recordCount() > 0) {
            if (d->text(QStringLiteral("GOODSID")).trimmed().isEmpty()) {
                if (!m_db.Delete(d))
                    return;
                // After a delete the loop tests the current row again instead of calling Next.
                continue;
            }
            if (d->text(QStringLiteral("STOREID")).trimmed().isEmpty() || d->text(QStringLiteral("HUOJIAID")).trimmed().isEmpty()) {
                Dialog().ShowWarning(QStringLiteral("货品:") + d->text(QStringLiteral("GOODSNAME")) + QStringLiteral("的仓库或货架号不能为空！"));
                return;
            }
            if (!m_db.Next(d))
                return;
        }
        // A bill with no lines cannot be saved unless a deletion is pending in
        // CurrentDeleteBillNo.
        if (d->recordCount() == 0 && CurrentDeleteBillNo.isEmpty()) {
            Dialog().ShowWarning(QStringLiteral("单据明细不能为空，不能保存单据，请重新修改单据保存或取消单据"));
            return;
        }
    }
    const bool wasEditing = isEditing();
    if (!ApplyBill()) {
        // Nothing is lost: the cached rows stay and the bill stays in editing.
        restoreEditing(wasEditing);
        UpdateControlStates();
        return;
    }
    dropLineKeys();
    NewMasterFlag = false;
    NeedSaveFlag = false;
    UpdateControlStates();
}

bool TDBOperation::ApplyBill()
{
    DataSet *m = mDataSet;
    DataSet *d = dDataSet;
    db::Connection *c = AConnection;
    if (!m || !d || !c)
        return false;
    m_db.SetSaveTarget(m, d, c);
    m_db.RetryCount = LoopCount;
    // The controls are detached for the send and reattached in reverse order on every path past
    // this point.
    m->disableControls();
    d->disableControls();
    bool ok = false;
    // A connection already in a transaction is not joined; the save then returns false without
    // sending anything.
    if (!c->inTransaction() && m_db.BeginTrans(c)) {
        ok = m_db.ApplyDataSet(m) && m_db.ApplyDataSet(d);
        if (ok && !CurrentDeleteBillNo.isEmpty()) {
            // The lines of a deleted bill go with its header, in the same transaction.
            try {
                c->execute(QStringLiteral("Delete from ") + DetailTableName + QStringLiteral(" where BILLID = :BILLID"),
                           {{QStringLiteral("BILLID"), CurrentDeleteBillNo}});
            } catch (const std::exception &e) {
                m_db.HandleError(e);
                ok = false;
            }
        }
        // Only a send that fully succeeded is committed; any failure, including a failed commit,
        // rolls back.
        if (ok)
            ok = m_db.Commit(c);
        if (!ok)
            m_db.Rollback(c);
    }
    // The pending deletion is cleared only after a commit, so a failed save keeps it for the next
    // attempt.
    if (ok)
        CurrentDeleteBillNo.clear();
    m_db.RetryCount = LoopCount;
    d->enableControls();
    m->enableControls();
    return ok;
}

void TDBOperation::CancelBill()
{
    if (!NeedSaveFlag)
        return;
    // Every cached change of the bill goes: line edits, added and deleted lines, the header
    // edit, and the header row of a bill that was never saved.
    if (dDataSet && dDataSet->isOpen())
        dDataSet->cancelUpdates();
    if (mDataSet && mDataSet->isOpen()) {
        m_db.Cancel(mDataSet);
        mDataSet->cancelUpdates();
    }
    dropLineKeys();
    NewMasterFlag = false;
    CurrentDeleteBillNo.clear();
    NeedSaveFlag = false;
    UpdateControlStates();
}

void TDBOperation::DeleteBill()
{
    DataSet *m = mDataSet;
    if (!m || !m->isOpen())
        return;
    if (m->value(QStringLiteral("FLAGPOST")).toInt() == 1) {
        Dialog().ShowWarning(QStringLiteral("此单据已经记帐不能删除！"));
        return;
    }
    if (!Dialog().AskYesNo(QStringLiteral("确定删除当前单据吗！")))
        return;
    // In cached mode the deletion still has to be sent, so NeedSaveFlag is raised before the
    // dataset work starts.
    if (m->updateMode() == db::UpdateMode::Cached)
        NeedSaveFlag = true;
    // The BILLID is kept so ApplyBill can delete this bill's lines in the same transaction.
    CurrentDeleteBillNo = m->text(QStringLiteral("BILLID"));
    dropLineKeys();
    // An edited bill drops its pending edits first, and the value DeleteMasterDetail returns
    // becomes NeedSaveFlag, which decides whether SaveAfterDelete sends anything. A bill still
    // being inserted is only cancelled, and NeedSaveFlag keeps the value set above.
    switch (m->state()) {
    case db::DataSetState::Edit:
        m_db.Cancel(dDataSet);
        m_db.Cancel(m);
        NeedSaveFlag = DeleteMasterDetail();
        break;
    case db::DataSetState::Insert:
        m_db.Cancel(dDataSet);
        m_db.Cancel(m);
        break;
    default:
        NeedSaveFlag = DeleteMasterDetail();
        break;
    }
    NewMasterFlag = false;
    SaveAfterDelete();
    UpdateControlStates();
}

void TDBOperation::SaveAfterDelete()
{
    // With nothing to send, the kept bill id is dropped so that a later save does not delete those
    // lines.
    if (!NeedSaveFlag) {
        CurrentDeleteBillNo.clear();
        return;
    }
    if (!ApplyBill()) {
        UpdateControlStates();
        return; // the deletion stays cached: saving again or cancelling decides
    }
    NewMasterFlag = false;
    NeedSaveFlag = false;
    UpdateControlStates();
}

// ---------------------------------------------------------------- moving between bills

void TDBOperation::goTo(const std::function<void(DataSet *)> &move)
{
    // Navigation first offers to save, and stops while the bill is still unsaved or when no header
    // is open.
    AskSaveChanges();
    if (NeedSaveFlag || !mDataSet || !mDataSet->isOpen())
        return;
    move(mDataSet);
    UpdateControlStates();
}

void TDBOperation::FirstBill()
{
    goTo([this](DataSet *m) { m_db.First(m); });
}

void TDBOperation::PriorBill()
{
    goTo([this](DataSet *m) { m_db.Prior(m); });
}

void TDBOperation::NextBill()
{
    goTo([this](DataSet *m) { m_db.Next(m); });
}

void TDBOperation::LastBill()
{
    goTo([this](DataSet *m) { m_db.Last(m); });
}

void TDBOperation::RefreshBill()
{
    goTo([this](DataSet *m) {
        if (m_db.Refresh(m) && dDataSet && dDataSet->isOpen())
            m_db.Refresh(dDataSet);
    });
}

// ---------------------------------------------------------------- tally

int TDBOperation::callTally(const QString &procedure, const QString &flagName, QString &reason)
{
    // Runs a tally procedure on the current bill and returns its flag. A failed call or a null
    // flag gives 5, which both callers' switches ignore; @RETURNSTRING00 fills reason.
    try {
        db::StoredProc p(AConnection);
        p.setProcedureName(procedure);
        p.setParam(QStringLiteral("@BILLID"), mDataSet->text(QStringLiteral("BILLID")));
        p.setParam(QStringLiteral("@TABLENAME"), MasterTableName);
        p.execProc();
        reason = p.param(QStringLiteral("@RETURNSTRING00")).toString();
        const QVariant flag = p.param(flagName);
        return flag.isNull() ? 5 : flag.toInt();
    } catch (const std::exception &e) {
        m_db.HandleError(e);
        return 5;
    }
}

void TDBOperation::afterTally(const QString &message)
{
    DataSet *m = mDataSet;
    // Stamps the operator as POSTMAN and saves through ApplyBill, then refreshes both datasets
    // only if that save succeeded. The message is shown whatever these steps did.
    if (m_db.Edit(m)) {
        m->setValue(QStringLiteral("POSTMAN"), USERNAME);
        if (m_db.Post(m) && ApplyBill()) {
            m_db.Refresh(m);
            if (dDataSet && dDataSet->isOpen())
                m_db.Refresh(dDataSet);
        }
    }
    UpdateControlStates();
    Dialog().ShowInfo(message);
}

// The stock of every line's store and goods in the open period, in line order, from one call
// of GETGOODSIDEQTY_LIST (the figures GETGOODSIDEQTY gives one pair at a time). When the call
// fails, or gives no figure for a line, that line's stock counts as -99999999.
QList<double> TDBOperation::lineStock(DataSet *d, int storeField, int goodsField)
{
    // This figure is below any real stock, so every positive quantity on an unknown line counts as
    // short and the operator is asked about it.
    constexpr double kUnknown = -99999999.0;
    const int n = d->recordCount();
    QList<double> out(n, kUnknown);
    if (n == 0)
        return out;
    QVariantList stores, goods;
    stores.reserve(n);
    goods.reserve(n);
    for (int row = 0; row < n; ++row) {
        stores << d->valueAt(row, storeField).toString();
        goods << d->valueAt(row, goodsField).toString();
    }
    try {
        db::StoredProc p(AConnection);
        p.setProcedureName(QStringLiteral("GETGOODSIDEQTY_LIST"));
        p.setParam(QStringLiteral("@STOREID"), stores);
        p.setParam(QStringLiteral("@GOODSID"), goods);
        p.setParam(QStringLiteral("@YYYYMM"), CURRYYYYMM);
        p.execProc();
        DataSet *r = p.result();
        const int qty = r->fieldIndex(QStringLiteral("EQTY"));
        // Figures are matched to lines by row position, so they are used only when the result has
        // an EQTY column and exactly one row per line.
        if (qty >= 0 && r->recordCount() == n)
            for (int row = 0; row < n; ++row) {
                const QVariant q = r->valueAt(row, qty);
                if (!q.isNull())
                    out[row] = q.toDouble();
            }
    } catch (const std::exception &) {
    }
    return out;
}

void TDBOperation::TallyBill()
{
    DataSet *m = mDataSet;
    DataSet *d = dDataSet;
    if (!m || !m->isOpen() || m->isEmpty())
        return;
    // Stock test: each outbound line against the stock of its store in the open period, by
    // itself (two lines of one goods and store are not added up).
    const QVariant billType = m->value(QStringLiteral("BILLTYPE"));
    const int type = billType.isNull() ? BillType : billType.toInt();
    // The stock test runs only for INOUTFLAG -1 or 0 and for bill types other than 6; a header
    // without BILLTYPE uses the window's BillType.
    if ((INOUTFLAG == -1 || INOUTFLAG == 0) && type != 6 && d && d->isOpen()) {
        const int keep = d->recNo();
        const int storeField = d->fieldIndex(QStringLiteral("STOREID")), goodsField = d->fieldIndex(QStringLiteral("GOODSID"));
        const int qtyField = d->fieldIndex(QStringLiteral("QUANTITY")), nameField = d->fieldIndex(QStringLiteral("GOODSNAME"));
        const QList<double> available = lineStock(d, storeField, goodsField);
        for (int row = 0; row < d->recordCount(); ++row) {
            // The 1e-9 margin keeps a quantity equal to the stock from counting as short;
            // answering No for any short line stops the tally.
            if (d->valueAt(row, qtyField).toDouble() > available.at(row) + 1e-9) {
                const QString name = nameField >= 0 ? d->valueAt(row, nameField).toString() : QString();
                if (!Dialog().AskYesNo(QStringLiteral("货品:") + name + QStringLiteral("不够出库的！是否继续记帐?")))
                    return;
            }
        }
        // Puts the line cursor back where it was, unless a line is being edited.
        if (keep >= 0 && keep < d->recordCount() && !d->isEditing())
            d->moveTo(keep);
    }
    // Unsaved changes are offered for saving only after the stock test, and the tally runs only on
    // a saved bill.
    AskSaveChanges();
    if (NeedSaveFlag || m->isEmpty())
        return;
    QString reason;
    const int flag = callTally(QStringLiteral("STORE_Tally"), QStringLiteral("@flagreturn00"), reason);
    // Flag 2 means success, 1 already tallied, and 0 refused with the procedure's reason; any
    // other flag, including 5, shows nothing further.
    switch (flag) {
    case 1:
        Dialog().ShowInfo(QStringLiteral("此单据已经记帐，不能重复记帐"));
        break;
    case 0:
        Dialog().ShowInfo(reason);
        break;
    case 2:
        afterTally(QStringLiteral("本次记帐成功"));
        break;
    default:
        break;
    }
}

void TDBOperation::UntallyBill()
{
    DataSet *m = mDataSet;
    if (!m || !m->isOpen() || m->isEmpty())
        return;
    AskSaveChanges();
    if (NeedSaveFlag || m->isEmpty())
        return;
    QString reason;
    // Follows the tally's pattern with STORE_Tally_DEL and its @flagreturn output, without a stock
    // test.
    const int flag = callTally(QStringLiteral("STORE_Tally_DEL"), QStringLiteral("@flagreturn"), reason);
    switch (flag) {
    case 1:
        Dialog().ShowInfo(QStringLiteral("已经取消记帐（或者不是本会计期间的单据，不能取消记帐） "));
        break;
    case 0:
        Dialog().ShowInfo(reason);
        break;
    case 2:
        afterTally(QStringLiteral("本次取消记帐成功"));
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- controls

namespace {

void setControlEnabled(QObject *o, bool on)
{
    if (auto *a = qobject_cast<QAction *>(o)) {
        a->setEnabled(on);
        return;
    }
    auto *w = qobject_cast<QWidget *>(o);
    if (!w)
        return;
    w->setEnabled(on);
    // A tool button follows its action: the action carries the shortcut as well. A button the
    // operator's rights hid keeps its action off, so its shortcut does not reach it either.
    if (auto *b = qobject_cast<QToolButton *>(w); b && b->defaultAction()) {
        // The attribute test limits this to buttons whose visibility was set explicitly, so a
        // button that was merely never shown keeps its action enabled.
        const bool denied = b->testAttribute(Qt::WA_WState_ExplicitShowHide) && b->isHidden();
        b->defaultAction()->setEnabled(on && !denied);
    }
}

} // namespace

void TDBOperation::UpdateControlStates()
{
    const bool e = isEditing();
    if (QWidget *form = FORMCOM) {
        // Names in the browsing list are enabled only when not editing, and names in the editing
        // list only when editing. Matching is by exact object name; unlisted objects keep their
        // state.
        static const char *const browsing[] = {"ToolButton4", "ToolButton5", "ToolButton6", "ToolButton8",
                                               "ToolButtonNEW", "ToolButtonEDIT", "ToolButtonDELETE", "ToolButton1",
                                               "ToolButton2", "ToolButtonPRINT", "ToolButtonDataTo", "ToolButtonSearch",
                                               "ToolButtonPrintStyle", "ToolButtonClose"};
        static const char *const editing[] = {"ButtonFIND", "ButtonADD", "ButtonDEL", "wwDBLookupCombo1",
                                              "ToolButtonCANCEL", "ToolButtonPOST"};
        const QList<QObject *> all = form->findChildren<QObject *>();
        for (QObject *o : all) {
            const QString name = o->objectName();
            if (name.isEmpty())
                continue;
            for (const char *n : browsing)
                if (name == QLatin1String(n))
                    setControlEnabled(o, !e);
            for (const char *n : editing)
                if (name == QLatin1String(n))
                    setControlEnabled(o, e);
            // Every data grid of the window, whatever its name, is read-only while browsing, and
            // the dsDetail source edits automatically only while editing.
            if (auto *g = qobject_cast<widgets::DBGrid *>(o))
                g->setReadOnly(!e);
            if (name == QLatin1String("dsDetail"))
                if (auto *s = qobject_cast<widgets::DataSource *>(o))
                    s->setAutoEdit(e);
        }
    }
    emit billStateChanged();
}

void TDBOperation::UpdateLineEditors()
{
    QWidget *form = FORMCOM;
    if (!form)
        return;
    DataSet *d = dDataSet;
    // Batch fields are editable only when the current line's INF_COSTINGTYPEID is 2; without that
    // field or an open lines dataset they stay locked.
    const bool specific = d && d->isOpen() && d->hasField(QStringLiteral("INF_COSTINGTYPEID"))
                          && d->value(QStringLiteral("INF_COSTINGTYPEID")).toInt() == 2;
    const bool headerEditing = isEditing();
    const bool lineEditing = d && d->isEditing();
    static const QStringList batchFields{QStringLiteral("BATCHCODE"), QStringLiteral("PRODUCTDATE"), QStringLiteral("VALIDDATE")};
    // Runs on every change of a line: one walk over the window's widgets finds the grids, the
    // batch date pickers and the header's pick boxes (held by QPointer, since a grid's new
    // columns may replace its editors).
    QList<QPointer<widgets::DBGrid>> grids;
    QList<QPointer<widgets::DBDatePicker>> pickers;
    QList<QPointer<widgets::DBPickBox>> boxes;
    for (QWidget *w : form->findChildren<QWidget *>()) {
        if (auto *g = qobject_cast<widgets::DBGrid *>(w)) {
            grids << g;
        } else if (auto *p = qobject_cast<widgets::DBDatePicker *>(w)) {
            if (p->objectName() == QLatin1String("wwDBDateTimePicker2") || p->objectName() == QLatin1String("wwDBDateTimePicker3"))
                pickers << p;
        } else if (auto *b = qobject_cast<widgets::DBPickBox *>(w)) {
            const QString n = b->objectName();
            // Matches "wwDBComboDlg" (twelve characters) followed by one digit from 1 to 5, so
            // exactly five names qualify.
            if (n.startsWith(QLatin1String("wwDBComboDlg")) && n.size() == 13 && n.at(12) >= QLatin1Char('1') && n.at(12) <= QLatin1Char('5'))
                boxes << b;
        }
    }
    for (const QPointer<widgets::DBGrid> &g : std::as_const(grids)) {
        // Only grids showing the lines dataset are touched, and only while a line is being edited.
        if (!g || !lineEditing || g->dataSource() == nullptr || g->dataSource()->dataSet() != d)
            continue;
        QList<widgets::Column> cols = g->tableModel()->columns();
        bool changed = false;
        for (widgets::Column &c : cols)
            if (batchFields.contains(c.field.toUpper()) && c.readOnly != !specific) {
                c.readOnly = !specific;
                changed = true;
            }
        // The columns are rewritten only when a read-only flag actually changed.
        if (changed)
            g->setColumns(cols);
    }
    // The batch date pickers follow the same rule, but only while the header is editing; while
    // browsing they keep their last setting.
    for (const QPointer<widgets::DBDatePicker> &p : std::as_const(pickers))
        if (p && headerEditing)
            p->setAlwaysReadOnly(!specific);
    for (const QPointer<widgets::DBPickBox> &b : std::as_const(boxes)) {
        if (!b)
            continue;
        b->setAlwaysReadOnly(!headerEditing);
        b->setEnabled(headerEditing);
    }
}

// ---------------------------------------------------------------- printing

bool TDBOperation::PreparePrint()
{
    DataSet *m = mDataSet;
    DataSet *mp = ADOQryMPrint;
    DataSet *dp = ADOQryDPrint;
    // Needs an open, non-empty header and both print queries; otherwise nothing is loaded and
    // false is returned.
    if (!m || !m->isOpen() || m->isEmpty() || !mp || !dp)
        return false;
    const QString billId = m->text(QStringLiteral("BILLID"));
    const QVariant typeValue = m->value(QStringLiteral("BILLTYPE"));
    const int billType = typeValue.isNull() ? BillType : typeValue.toInt();
    // Reloads both print queries for the current BILLID, with the lines in ITEMNO order; a failure
    // is shown and gives false.
    try {
        mp->close();
        mp->setConnection(AConnection);
        mp->setSql(QStringLiteral("select * from  ") + MasterTableName + QStringLiteral(" where BILLID = :BILLID"));
        mp->setParam(QStringLiteral("BILLID"), billId);
        mp->open();
        dp->close();
        dp->setConnection(AConnection);
        dp->setSql(QStringLiteral("select * from  ") + DetailTableName + QStringLiteral(" where BILLID=:BILLID ORDER BY ITEMNO "));
        dp->setParam(QStringLiteral("BILLID"), billId);
        dp->open();
    } catch (const std::exception &e) {
        m_db.HandleError(e);
        return false;
    }
    static const QStringList columns{
        QStringLiteral("BILLID"), QStringLiteral("ITEMNO"), QStringLiteral("STOREID"), QStringLiteral("GoodsID"),
        QStringLiteral("GoodsCODE"), QStringLiteral("Goodsname"), QStringLiteral("SpecNAME"), QStringLiteral("Unit"),
        QStringLiteral("QUANTITY"), QStringLiteral("Price"), QStringLiteral("APrice"), QStringLiteral("YKQTY"),
        QStringLiteral("Amt"), QStringLiteral("MEMO"), QStringLiteral("BATCHCODE"), QStringLiteral("HUOJIACODE"),
        QStringLiteral("HUOJIAID"), QStringLiteral("STORENAME"), QStringLiteral("INSTOREID"), QStringLiteral("INHUOJIACODE"),
        QStringLiteral("INHUOJIAID"), QStringLiteral("INSTORENAME"), QStringLiteral("PRODUCTDATE"), QStringLiteral("VALIDDATE")};
    static const QSet<QString> numeric{QStringLiteral("QUANTITY"), QStringLiteral("PRICE"), QStringLiteral("APRICE"),
                                       QStringLiteral("YKQTY"), QStringLiteral("AMT")};
    static const QSet<QString> transferOnly{QStringLiteral("INHUOJIACODE"), QStringLiteral("INHUOJIAID"),
                                            QStringLiteral("INSTOREID"), QStringLiteral("INSTORENAME")};
    QList<QVariantList> rows;
    for (int r = 0; r < dp->recordCount(); ++r) {
        QVariantList row;
        for (const QString &c : columns) {
            const QString up = c.toUpper();
            const int fi = dp->fieldIndex(c);
            QVariant v = fi >= 0 ? dp->valueAt(r, fi) : QVariant();
            // YKQTY prints only for bill type 6 and the IN columns only for type 5; other types
            // leave them blank. Numeric cells become doubles and nulls stay null. fieldIndex uses
            // the mixed-case names, while these rules test the upper-case form.
            if (up == QLatin1String("YKQTY") && billType != 6)
                v = QVariant();
            if (transferOnly.contains(up) && billType != 5)
                v = QVariant();
            if (numeric.contains(up) && v.isValid() && !v.isNull())
                v = v.toDouble();
            row << v;
        }
        rows << row;
    }
    // Blank ruled lines fill the last page. A page of fewer than one line counts as one.
    const int perPage = qMax(1, PrintCount);
    const int a = int(rows.size());
    // Example: PrintCount 10 with 23 lines leaves 3 on the last page, so 7 blanks are added for 30
    // rows; 20 lines add none.
    if (a % perPage != 0) {
        const int blanks = perPage - a % perPage;
        for (int i = 0; i < blanks; ++i) {
            QVariantList row;
            for (const QString &c : columns) {
                // A blank row holds the bill id and two spaces as ITEMNO; every other cell is
                // null.
                if (c == QLatin1String("ITEMNO"))
                    row << QStringLiteral("  ");
                else if (c == QLatin1String("BILLID"))
                    row << billId;
                else
                    row << QVariant();
            }
            rows << row;
        }
    }
    m_printLines.loadRows(columns, rows);
    return true;
}

} // namespace sd::services
