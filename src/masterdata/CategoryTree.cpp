/*
 * Works on tables that hold a tree in LCODE and Prevno columns: GoodsType and AREA, each paired
 * with its own stored procedure. PathCode builds a node's path by prepending its ancestors' codes.
 * IsOwnDescendant walks upward from a proposed parent to detect cycles. RebuildTree repairs nodes
 * that are their own parent, runs the procedure for each row and writes each row's path into
 * GOODSNOJS. Every walk reads the whole table again and stops at a code it has already visited.
 */
#include "CategoryTree.h"
#include "db/StoredProc.h"
#include "services/DBOperation.h"
#include "services/Global.h"
#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace sd::masterdata {

const TreeTable &goodsTypeTree()
{
    static const TreeTable t{QStringLiteral("GoodsType"), QStringLiteral("Bs_Update_GoodsTypeTree")};
    return t;
}

const TreeTable &areaTree()
{
    static const TreeTable t{QStringLiteral("AREA"), QStringLiteral("Bs_Update_AREATree")};
    return t;
}

// LCODE -> Prevno of every node of the table.
static QHash<QString, QString> readParents(db::Connection *connection, const TreeTable &tree)
{
    QHash<QString, QString> parents;
    QSqlQuery q = connection->exec(QStringLiteral("select  LCODE,  NAME, prevno from ") + tree.table
                                   + QStringLiteral(" order by LCODE "));
    while (q.next())
        parents.insert(q.value(0).toString(), q.value(2).toString());
    return parents;
}

// Example: with 0003 under 0001 and 0001 at the top level, the result is "00010003". An unknown
// code returns itself. A null connection or any exception returns an empty string.
QString PathCode(db::Connection *connection, const TreeTable &tree, const QString &code)
{
    if (!connection)
        return QString();
    try {
        const QHash<QString, QString> parents = readParents(connection, tree);
        QString path = code;
        QString current = code;
        QSet<QString> seen;
        // The seen set ends a loop in the data: with A under B and B under A, each is visited
        // once.
        while (parents.contains(current) && !seen.contains(current)) {
            seen.insert(current);
            const QString prev = parents.value(current);
            if (prev != kTopLevel)
                path.prepend(prev);
            current = prev;
        }
        return path;
    } catch (...) {
        return QString();
    }
}

QString GoodsTypePathCode(db::Connection *connection, const QString &code)
{
    return PathCode(connection, goodsTypeTree(), code);
}

QString AreaPathCode(db::Connection *connection, const QString &code)
{
    return PathCode(connection, areaTree(), code);
}

bool IsOwnDescendant(db::Connection *connection, const TreeTable &tree, const QString &node, const QString &parent)
{
    // An empty or top-level parent cannot create a cycle.
    if (parent.isEmpty() || parent == kTopLevel)
        return false;
    if (parent == node)
        return true;
    const QHash<QString, QString> parents = readParents(connection, tree);
    QSet<QString> seen;
    QString current = parent;
    // Walks up from the proposed parent. Meeting the node means the node is that parent's
    // ancestor; for example, node 0001 with parent 0003, where 0003 sits under 0001, gives true.
    while (parents.contains(current) && !seen.contains(current)) {
        if (current == node)
            return true;
        seen.insert(current);
        current = parents.value(current);
    }
    return false;
}

bool RebuildTree(db::Connection *connection, const TreeTable &tree, db::DataSet *rows,
                 services::TDBOperation *operation)
{
    // With a missing argument or closed rows, nothing is changed and false is returned.
    if (!connection || !rows || !operation || !rows->isOpen())
        return false;
    try {
        // Any row that is its own parent gets Prevno '0000' in the table.
        connection->execute(QStringLiteral("update ") + tree.table
                            + QStringLiteral(" set Prevno = '0000' where Prevno = LCODE"));
    } catch (const std::exception &e) {
        operation->accessDB().HandleError(e);
        return false;
    }
    // The rows are read again: the first step changed some of them, and a row written back
    // with its old values would be taken for another workstation's change.
    try {
        rows->refresh();
    } catch (const std::exception &e) {
        operation->accessDB().HandleError(e);
        return false;
    }
    // Any failure from here on returns false at once, and the rows already handled keep their
    // changes.
    rows->first();
    while (!rows->eof()) {
        const QString code = rows->text(QStringLiteral("LCODE"));
        try {
            db::StoredProc proc(connection);
            proc.setProcedureName(tree.procedure);
            proc.setParam(QStringLiteral("@LCODE"), code);
            proc.execProc();
        } catch (const std::exception &e) {
            operation->accessDB().HandleError(e);
            return false;
        }
        if (!operation->EditRecord(rows))
            return false;
        QString prev = rows->text(QStringLiteral("Prevno"));
        if (prev == code) {
            // The first step made this node a top-level node in the table; keep the row in step.
            rows->setValue(QStringLiteral("Prevno"), kTopLevel);
            prev = kTopLevel;
        }
        // A top-level node's path is its own code. Otherwise it is the parent's path followed by
        // the code; for example 0001 + 0003 gives "00010003". PathCode reads the table again for
        // each row.
        rows->setValue(QStringLiteral("GOODSNOJS"),
                       prev != kTopLevel ? PathCode(connection, tree, prev) + code : code);
        // A failed post is cancelled, so the dataset does not stay in edit state.
        if (!operation->PostRecord(rows)) {
            operation->CancelRecord(rows);
            return false;
        }
        rows->next();
    }
    // The success message is shown here, so callers do not show one.
    services::Dialog().ShowInfo(QStringLiteral("树型结构维护成功"));
    return true;
}

bool RebuildGoodsTypeTree(db::Connection *connection, db::DataSet *rows, services::TDBOperation *operation)
{
    return RebuildTree(connection, goodsTypeTree(), rows, operation);
}

bool RebuildAreaTree(db::Connection *connection, db::DataSet *rows, services::TDBOperation *operation)
{
    return RebuildTree(connection, areaTree(), rows, operation);
}

} // namespace sd::masterdata
