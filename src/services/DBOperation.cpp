#include "DBOperation.h"

namespace sd::services {

TDBOperation::TDBOperation(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DBOperation1"));
}

bool TDBOperation::SaveMasterDetail()
{
    m_db.SetSaveTarget(mDataSet, dDataSet, AConnection);
    m_db.RetryCount = LoopCount;
    return m_db.SaveMasterDetail();
}

} // namespace sd::services
