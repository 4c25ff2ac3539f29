#pragma once
#include "Common.h"
#include <QStringList>
#include <QVariantMap>

namespace sd::schema::proc {

// The goods selection shared by the report procedures: "GGGG" (or nothing) means no condition;
// a category takes itself and everything below it; code and name match a part of the text.
// The conditions refer to GOODS as G and carry their values as bound parameters.
struct GoodsFilter {
    QStringList conditions;
    QVariantMap params;
    bool any() const { return !conditions.isEmpty(); }
    QString sql() const { return conditions.isEmpty() ? QString() : QStringLiteral(" AND ") + conditions.join(QStringLiteral(" AND ")); }
};

// From @LCODE, @GOODSCODE, @GOODSNAME and, with withCosting, @INF_COSTINGTYPEID (0 = all).
GoodsFilter goodsFilter(const ProcedureCall &call, bool withCosting);

// Store "0000", "全部" and nothing mean every store.
inline bool isAllStores(const QString &store)
{
    return store.isEmpty() || store == QLatin1String("0000") || store == QStringLiteral("全部");
}

} // namespace sd::schema::proc
