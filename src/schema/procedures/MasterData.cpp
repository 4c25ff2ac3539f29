// Category and area closure rows, store/shelf assignment, operator rights; registration.
#include "Procedures.h"
#include "Common.h"
#include <QSet>
#include <QSqlQuery>

namespace sd::schema::proc {

void procGetKeyValue(ProcedureCall &call);
void procGetKeyValue00(ProcedureCall &call);
void procGetBillNo(ProcedureCall &call);
void registerTallyProcedures();
void registerStockProcedures();
void registerPeriodProcedures();
void registerCostingProcedures();
void registerReportProcedures();

namespace {

// The node code: the named parameter, or the only one (the command text passes it by position).
QString nodeParam(const ProcedureCall &call)
{
    for (const char *name : {"@LCODE", "@CODE", "@NODE"})
        if (call.has(QLatin1String(name)))
            return textParam(call, QLatin1String(name));
    return call.params.isEmpty() ? QString() : call.params.first().toString().trimmed();
}

// Rewrites the closure rows of one node: the node itself and every ancestor reached through
// Prevno. The walk stops at a code that is not a node, at "0000", and at the first code seen
// twice, so a parent cycle cannot make it run forever.
void rebuildClosure(ProcedureCall &call, const QString &nodeTable, const QString &treeTable)
{
    Connection &c = call.connection();
    const QString node = nodeParam(call);
    if (node.isEmpty())
        throw DbError(ErrorKind::Other, QStringLiteral("没有指定节点编码"));
    c.execute(QStringLiteral("DELETE FROM %1 WHERE self_no = :N").arg(treeTable), {{QStringLiteral("N"), node}});
    QStringList ancestors{node};
    QSet<QString> seen{node};
    QString cur = node;
    for (;;) {
        QSqlQuery q = c.exec(QStringLiteral("SELECT Prevno FROM %1 WHERE LCODE = :N").arg(nodeTable), {{QStringLiteral("N"), cur}});
        if (!q.next())
            break;
        const QString up = q.value(0).toString().trimmed();
        q.finish();
        if (up.isEmpty() || up == QLatin1String("0000") || seen.contains(up))
            break;
        seen.insert(up);
        const bool isNode = c.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE LCODE = :N").arg(nodeTable),
                                     {{QStringLiteral("N"), up}}).toInt() > 0;
        if (!isNode)
            break;
        ancestors << up;
        cur = up;
    }
    for (const QString &a : ancestors)
        c.execute(QStringLiteral("INSERT INTO %1 (indirect_no, self_no) VALUES (:A, :N)").arg(treeTable),
                  {{QStringLiteral("A"), a}, {QStringLiteral("N"), node}});
}

void procGoodsTypeTree(ProcedureCall &call) { rebuildClosure(call, QStringLiteral("GOODSTYPE"), QStringLiteral("GOODSTYPETREE")); }
void procAreaTree(ProcedureCall &call) { rebuildClosure(call, QStringLiteral("AREA"), QStringLiteral("AREATREE")); }

// A store saved without any shelf assignment gets every shelf.
void procStoreShelves(ProcedureCall &call)
{
    Connection &c = call.connection();
    const QVariantMap p{{QStringLiteral("S"), textParam(call, QStringLiteral("@STOREID"))}};
    if (c.scalar(QStringLiteral("SELECT count(*) FROM STOREHUOJIA WHERE STOREID = :S"), p).toInt() > 0)
        return;
    c.execute(QStringLiteral("INSERT INTO STOREHUOJIA (STOREID, HUOJIAID) SELECT S.STOREID, H.HUOJIAID FROM STORE S, HUOJIA H "
                             "WHERE S.STOREID = :S"), p);
}

// A shelf saved without any assignment goes into every store.
void procShelfStores(ProcedureCall &call)
{
    Connection &c = call.connection();
    const QVariantMap p{{QStringLiteral("H"), textParam(call, QStringLiteral("@HUOJIAID"))}};
    if (c.scalar(QStringLiteral("SELECT count(*) FROM STOREHUOJIA WHERE HUOJIAID = :H"), p).toInt() > 0)
        return;
    c.execute(QStringLiteral("INSERT INTO STOREHUOJIA (STOREID, HUOJIAID) SELECT S.STOREID, H.HUOJIAID FROM STORE S, HUOJIA H "
                             "WHERE H.HUOJIAID = :H"), p);
}

// One granted Security row per function the operator has no row for.
void procInsertSecurity(ProcedureCall &call)
{
    Connection &c = call.connection();
    const QString user = textParam(call, QStringLiteral("@USERID"));
    if (user.isEmpty()) {
        call.out(QStringLiteral("@IsSuccess"), 0);
        return;
    }
    c.execute(QStringLiteral("INSERT INTO Security (UserId, Function_Id, CanAccess, Parent_Function_Id, CONTROL_TYPE) "
                             "SELECT :U, F.Function_Id, 1, F.Parent_Function_Id, F.Control_Type FROM FunctionM F "
                             "WHERE NOT EXISTS (SELECT 1 FROM Security S WHERE S.UserId = :U AND S.Function_Id = F.Function_Id)"),
              {{QStringLiteral("U"), user}});
    call.out(QStringLiteral("@IsSuccess"), 1);
}

} // namespace
} // namespace sd::schema::proc

namespace sd::schema {

void registerProcedures()
{
    using sd::db::ProcedureRegistry;
    using namespace sd::schema::proc;
    ProcedureRegistry::add(QStringLiteral("GETKEYVALUE"), procGetKeyValue);
    ProcedureRegistry::add(QStringLiteral("GETKEYVALUE00"), procGetKeyValue00);
    ProcedureRegistry::add(QStringLiteral("GET_BILL_NO"), procGetBillNo);
    registerTallyProcedures();
    registerStockProcedures();
    registerPeriodProcedures();
    registerCostingProcedures();
    registerReportProcedures();
    ProcedureRegistry::add(QStringLiteral("Bs_Update_GoodsTypeTree"), procGoodsTypeTree);
    ProcedureRegistry::add(QStringLiteral("Bs_Update_AREATree"), procAreaTree);
    ProcedureRegistry::add(QStringLiteral("PRO_STORE_ins_StoreHUOJIA"), procStoreShelves);
    ProcedureRegistry::add(QStringLiteral("PRO_HUOJIA_ins_StoreHUOJIA"), procShelfStores);
    ProcedureRegistry::add(QStringLiteral("INSERTTOSecurity"), procInsertSecurity);
}

} // namespace sd::schema
