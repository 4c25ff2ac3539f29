#pragma once
#include "schema/ProcResult.h"

// How a window calls a server procedure: by name with its parameters, answered by a typed
// result that reads the procedure's flags and texts by their names (ProcResult::flag(),
// reason(), isSuccess(), keyValue(), billNo()). A window treats a failed call like the
// procedure's own refusal, so the call never throws: the result says called == false and its
// flag() is kCallFailed.
namespace sd::services {

using schema::kCallFailed;
using schema::ProcResult;

inline ProcResult CallProc(db::Connection *connection, const QString &name, const QVariantMap &params = {})
{
    if (!connection) {
        ProcResult r;
        r.called = false;
        r.error = QStringLiteral("数据库连接没有打开");
        return r;
    }
    return schema::tryProcedure(*connection, name, params);
}

} // namespace sd::services
