#pragma once
#include "AccessDB.h"
#include <QObject>
#include <QPointer>

namespace sd::services {

// The record operation component of the maintenance and bill windows: every dataset action
// goes through its own TAccessDB, so failures are shown and returned as false, never raised.
// Its dataset and connection references clear themselves when those objects are destroyed.
class TDBOperation : public QObject {
    Q_OBJECT
public:
    explicit TDBOperation(QObject *parent = nullptr);

    QPointer<db::Connection> AConnection;
    QPointer<db::DataSet> mDataSet;
    QPointer<db::DataSet> dDataSet;
    int LoopCount = 3;
    int SerialLens = 4;
    QString GetMaxKeyVSql = QStringLiteral(
        "select max(fhdh) from fhdm where substring(fhdh,7,8)='20000511' and substring(fhdh,3,4)='0001'");
    QString mKeyFieldName;
    QString dKeyFieldName;

    TAccessDB &accessDB() { return m_db; }

    bool AppendRecord(db::DataSet *ds) { return m_db.Append(ds); }
    bool InsertRecord(db::DataSet *ds) { return m_db.Insert(ds); }
    bool EditRecord(db::DataSet *ds) { return m_db.Edit(ds); }
    bool PostRecord(db::DataSet *ds) { return m_db.Post(ds); }
    bool CancelRecord(db::DataSet *ds) { return m_db.Cancel(ds); }
    bool DeleteRecord(db::DataSet *ds) { return m_db.Delete(ds); }
    bool OpenDataSet(db::DataSet *ds) { return m_db.Open(ds); }
    bool RefreshDataSet(db::DataSet *ds) { return m_db.Refresh(ds); }
    bool FirstRecord(db::DataSet *ds) { return m_db.First(ds); }
    bool PriorRecord(db::DataSet *ds) { return m_db.Prior(ds); }
    bool NextRecord(db::DataSet *ds) { return m_db.Next(ds); }
    bool LastRecord(db::DataSet *ds) { return m_db.Last(ds); }

    // The pair of header and lines datasets.
    bool DeleteMasterDetail() { return m_db.DeleteMasterDetail(mDataSet, dDataSet); }
    bool SaveMasterDetail();

private:
    TAccessDB m_db;
};

} // namespace sd::services
