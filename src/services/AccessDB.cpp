/*
 * Wraps DataSet and Connection calls so that each returns a bool instead of throwing. guarded runs
 * a call and clears LastErrorCode and LastErrorMessage on success. It returns false without a
 * message on db::Abort, and records and shows any other exception. Editing calls refuse a closed
 * or already-editing dataset, while Post and Cancel report success when there is nothing to do.
 * Master-detail saving needs SetSaveTarget first; SaveMasterDetail then applies the master and
 * then the detail inside one transaction, retrying duplicate keys against the shared RetryCount.
 */
#include "AccessDB.h"
#include "Global.h"
#include "db/DbError.h"
#include <QMessageBox>

namespace sd::services {

using db::DataSet;
using db::DataSetState;

QString TAccessDB::DataSetKind(const DataSet *dataSet) const
{
    return dataSet ? QStringLiteral("ADO") : QString();
}

QString TAccessDB::ConnectionKind(const db::Connection *connection) const
{
    return connection ? QStringLiteral("ADO") : QString();
}

void TAccessDB::ClearError()
{
    LastErrorCode = 0;
    LastErrorMessage.clear();
}

void TAccessDB::HandleError(const std::exception &e)
{
    QString message;
    QString className;
    int code = -1;
    // A DbError supplies its own number and class name. Any other exception is recorded with code
    // -1 and the class "Exception".
    if (const auto *d = dynamic_cast<const db::DbError *>(&e)) {
        message = d->message();
        className = d->className();
        code = d->number();
    } else {
        message = QString::fromUtf8(e.what());
        className = QStringLiteral("Exception");
    }
    LastErrorCode = code;
    LastErrorMessage = message;
    Dialog().ShowError(message + QLatin1Char(' ') + className);
}

template <typename Fn> bool TAccessDB::guarded(Fn fn)
{
    try {
        const bool r = fn();
        ClearError();
        return r;
    } catch (const db::Abort &) {
        return false;
    } catch (const std::exception &e) {
        HandleError(e);
        return false;
    }
}

bool TAccessDB::First(DataSet *ds)
{
    return guarded([&] { if (ds && ds->isOpen()) ds->first(); return true; });
}

bool TAccessDB::Prior(DataSet *ds)
{
    return guarded([&] { if (ds && ds->isOpen()) ds->prior(); return true; });
}

bool TAccessDB::Next(DataSet *ds)
{
    return guarded([&] { if (ds && ds->isOpen()) ds->next(); return true; });
}

bool TAccessDB::Last(DataSet *ds)
{
    return guarded([&] { if (ds && ds->isOpen()) ds->last(); return true; });
}

bool TAccessDB::IsEof(DataSet *ds)
{
    // A null dataset counts as being at the end, so loops driven by IsEof stop.
    return !ds || ds->eof();
}

static bool canStartEdit(const DataSet *ds)
{
    return ds && ds->isOpen() && !ds->isEditing();
}

bool TAccessDB::Append(DataSet *ds)
{
    if (!canStartEdit(ds))
        return false;
    return guarded([&] { ds->append(); return true; });
}

bool TAccessDB::Insert(DataSet *ds)
{
    if (!canStartEdit(ds))
        return false;
    return guarded([&] { ds->insert(); return true; });
}

bool TAccessDB::Edit(DataSet *ds)
{
    if (!canStartEdit(ds))
        return false;
    return guarded([&] { ds->edit(); return true; });
}

bool TAccessDB::Refresh(DataSet *ds)
{
    // Refresh is refused while editing, so pending changes are not thrown away.
    if (!canStartEdit(ds))
        return false;
    return guarded([&] { ds->refresh(); return true; });
}

bool TAccessDB::Post(DataSet *ds)
{
    if (!ds || !ds->isEditing())
        return true;
    return guarded([&] { ds->post(); return true; });
}

bool TAccessDB::Cancel(DataSet *ds)
{
    if (!ds || !ds->isEditing())
        return true;
    return guarded([&] { ds->cancel(); return true; });
}

bool TAccessDB::Open(DataSet *ds)
{
    if (!ds)
        return false;
    // An open dataset is reported as a success without reopening it.
    if (ds->isOpen())
        return true;
    return guarded([&] { ds->open(); return true; });
}

bool TAccessDB::Delete(DataSet *ds)
{
    if (!ds || !ds->isOpen())
        return false;
    const int count = ds->recordCount();
    // A negative count means the row count is unknown, so the user is warned and nothing is
    // deleted.
    if (count < 0) {
        Dialog().ShowWarning(QStringLiteral("请选择要删除的数据！ "));
        return false;
    }
    try {
        if (count != 0) {
            ds->remove();
            ClearError();
            return true;
        }
        // An empty dataset may still stand on a row being inserted; it is deleted only when it
        // carries a bill key.
        if (ds->hasField(QStringLiteral("BILLID")) && !ds->text(QStringLiteral("BILLID")).trimmed().isEmpty()) {
            ds->remove();
            ClearError();
            return true;
        }
        return false;
    } catch (const std::exception &e) {
        // Delete records its errors but never shows them.
        LastErrorCode = -1;
        LastErrorMessage = QString::fromUtf8(e.what());
        return false;
    }
}

bool TAccessDB::DeleteMasterDetail(DataSet *master, DataSet *detail)
{
    if (!master || !detail)
        return false;
    master->disableControls();
    detail->disableControls();
    bool result = false;
    bool ok = true;
    if (detail->isOpen()) {
        First(detail);
        // The current detail row is deleted until none are left. The first Delete that fails stops
        // the loop, and the master is then kept.
        while (detail->recordCount() > 0) {
            if (!Delete(detail)) {
                ok = false;
                break;
            }
        }
    }
    if (ok)
        result = Delete(master);
    detail->enableControls();
    master->enableControls();
    return ok && result;
}

bool TAccessDB::BeginTrans(db::Connection *c)
{
    // An empty kind means a null connection. Nested transactions are refused.
    if (ConnectionKind(c).isEmpty() || c->inTransaction())
        return false;
    return guarded([&] { return c->beginTrans(); });
}

bool TAccessDB::Commit(db::Connection *c)
{
    if (ConnectionKind(c).isEmpty() || !c->inTransaction())
        return false;
    return guarded([&] { return c->commit(); });
}

bool TAccessDB::Rollback(db::Connection *c)
{
    if (ConnectionKind(c).isEmpty() || !c->inTransaction())
        return false;
    return guarded([&] { return c->rollback(); });
}

void TAccessDB::SetSaveTarget(DataSet *master, DataSet *detail, db::Connection *connection)
{
    m_saveMaster = master;
    m_saveDetail = detail;
    m_saveConnection = connection;
    RetryCount = 3;
}

bool TAccessDB::ApplyDataSet(DataSet *ds)
{
    if (!ds)
        return false;
    if (ds->isEditing() && !Post(ds))
        return false;
    // Only cached datasets hold pending updates; any other dataset already wrote its changes on
    // Post.
    if (ds->updateMode() != db::UpdateMode::Cached)
        return true;
    for (;;) {
        try {
            ds->applyUpdates();
            ClearError();
            return true;
        } catch (const db::DbError &e) {
            const bool duplicate = e.kind() == db::ErrorKind::DuplicateKey;
            // After SetSaveTarget, the first 3 duplicate-key failures retry silently. The 4th is
            // shown and the user is asked; each Retry after that loops with RetryCount at 0, so
            // every further duplicate asks again.
            if (duplicate && RetryCount > 0) {
                --RetryCount;
                continue;
            }
            HandleError(e);
            if (!duplicate)
                return false;
            const auto answer = Dialog().Box(QStringLiteral("此单据号已被其他用户站用，是否继续存盘"),
                                             QStringLiteral("多用户操作"), QMessageBox::Question,
                                             QMessageBox::Retry | QMessageBox::Cancel);
            if (answer != QMessageBox::Retry)
                return false;
        } catch (const std::exception &e) {
            HandleError(e);
            return false;
        }
    }
}

bool TAccessDB::SaveMasterDetail()
{
    DataSet *m = m_saveMaster;
    DataSet *d = m_saveDetail;
    db::Connection *c = m_saveConnection;
    if (!m || !d || !c)
        return false;
    m->disableControls();
    d->disableControls();
    bool result = false;
    // If a transaction is already open, nothing is applied and false is returned. The detail is
    // applied only after the master succeeds, and any failure rolls back both.
    if (!c->inTransaction() && BeginTrans(c)) {
        bool ok = ApplyDataSet(m) && ApplyDataSet(d);
        if (ok)
            ok = Commit(c);
        if (!ok)
            Rollback(c);
        result = ok;
    }
    // RetryCount is reset on every path, so the next save gets 3 silent retries again.
    RetryCount = 3;
    d->enableControls();
    m->enableControls();
    return result;
}

} // namespace sd::services
