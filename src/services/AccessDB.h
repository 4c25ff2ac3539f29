#pragma once
#include "db/Connection.h"
#include "db/DataSet.h"
#include <QPointer>
#include <exception>

namespace sd::services {

// The dataset and transaction service: every dataset action that can fail is caught here,
// shown to the operator and reported as false.
class TAccessDB {
public:
    int LastErrorCode = 0;
    QString LastErrorMessage;

    QString DataSetKind(const db::DataSet *dataSet) const;
    QString ConnectionKind(const db::Connection *connection) const;

    void ClearError();
    // Shows the error (message, a blank, the error class name) and records it.
    void HandleError(const std::exception &e);

    bool First(db::DataSet *ds);
    bool Prior(db::DataSet *ds);
    bool Next(db::DataSet *ds);
    bool Last(db::DataSet *ds);
    bool IsEof(db::DataSet *ds);
    bool Append(db::DataSet *ds);
    bool Insert(db::DataSet *ds);
    bool Edit(db::DataSet *ds);
    bool Refresh(db::DataSet *ds);
    bool Post(db::DataSet *ds);
    bool Cancel(db::DataSet *ds);
    bool Open(db::DataSet *ds);
    bool Delete(db::DataSet *ds);
    bool DeleteMasterDetail(db::DataSet *master, db::DataSet *detail);
    bool BeginTrans(db::Connection *c);
    bool Commit(db::Connection *c);
    bool Rollback(db::Connection *c);

    // The header-and-lines save: both datasets' cached changes in one transaction, a failed
    // send on a duplicate key repeated silently RetryCount times, then asked about.
    void SetSaveTarget(db::DataSet *master, db::DataSet *detail, db::Connection *connection);
    bool SaveMasterDetail();
    bool ApplyDataSet(db::DataSet *ds);
    int RetryCount = 3;

private:
    template <typename Fn> bool guarded(Fn fn);
    QPointer<db::DataSet> m_saveMaster, m_saveDetail;
    QPointer<db::Connection> m_saveConnection;
};

} // namespace sd::services
