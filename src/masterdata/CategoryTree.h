#pragma once
#include <QString>

namespace sd::db {
class Connection;
class DataSet;
}
namespace sd::services {
class TDBOperation;
}

namespace sd::masterdata {

// The two trees of four-digit codes: goods categories and areas. Each node names its parent in
// Prevno ("0000" at the top); GOODSNOJS holds the path code and the closure table the
// (ancestor-or-self, node) pairs, both brought up to date only by the tree maintenance.
struct TreeTable {
    QString table;      // "GoodsType" / "AREA"
    QString procedure;  // "Bs_Update_GoodsTypeTree" / "Bs_Update_AREATree"
};
const TreeTable &goodsTypeTree();
const TreeTable &areaTree();

inline const QString kTopLevel = QStringLiteral("0000");

// The path code of a node: the codes of its ancestors from the top down, then its own. The walk
// upwards stops at a code that is not a node, and at the first code seen twice, so a parent
// cycle cannot make it run forever. Empty text when reading the table fails.
QString PathCode(db::Connection *connection, const TreeTable &tree, const QString &code);
QString GoodsTypePathCode(db::Connection *connection, const QString &code);
QString AreaPathCode(db::Connection *connection, const QString &code);

// Whether making parent the parent of node would close a loop: parent is the node itself or one
// of its descendants (as the table holds them now).
bool IsOwnDescendant(db::Connection *connection, const TreeTable &tree, const QString &node, const QString &parent);

// The tree maintenance: makes nodes that are their own parent top-level nodes, then for each row
// of the window's dataset, in its order, rebuilds the node's closure rows and writes its path code
// through the window's record operations. An error ends the run at that row (shown to the
// operator); rows handled before keep their new values. On success shows "树型结构维护成功".
// Returns whether the run went through.
bool RebuildTree(db::Connection *connection, const TreeTable &tree, db::DataSet *rows,
                 services::TDBOperation *operation);
bool RebuildGoodsTypeTree(db::Connection *connection, db::DataSet *rows, services::TDBOperation *operation);
bool RebuildAreaTree(db::Connection *connection, db::DataSet *rows, services::TDBOperation *operation);

} // namespace sd::masterdata
