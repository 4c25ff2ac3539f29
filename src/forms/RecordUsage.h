#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace sd::db {
class Connection;
}

namespace sd::forms {

// Which records other records point at, so that a record in use is never deleted and leaves
// goods, partners or stock pointing at nothing. One table for every maintenance window: a window
// names its table and the delete asks here.
struct RecordUser {
    QString table;  // the table holding the pointers ("GOODS")
    QString column; // its column holding the used record's key ("UNIT")
    QString what;   // what the operator calls those records ("货品")
};

struct UsedRecord {
    QString table;     // "UNIT"
    QString keyColumn; // the column the users store ("UNITNAME": goods keep the unit's name)
    QList<RecordUser> users;
};

const QList<UsedRecord> &usedRecords();
// The entry for a table (case-insensitive); nullptr when no table points at its records.
const UsedRecord *usedRecord(const QString &table);

// What uses the record whose key column holds key: the "what" of every user with at least one
// row pointing at it, in the table's order, each once. Database errors propagate.
QStringList recordUsers(db::Connection &connection, const QString &table, const QVariant &key);

// "“千克”正被货品使用，不能删除。..." for a refused delete.
QString inUseMessage(const QString &recordName, const QStringList &users);

// The checks of a record before it is saved, shared by the maintenance windows.
// "“名称”不能为空，请输入名称。" for a required field left empty.
QString requiredMessage(const QString &label);
// "编码“01”已经存在，请换一个编码。" for a code another record has.
QString duplicateCodeMessage(const QString &label, const QString &code);
// Whether another row of the table holds the code. The record itself is left out by its key
// when it is in the table already (keyField empty: a new record). Database errors propagate.
bool codeTaken(db::Connection &connection, const QString &table, const QString &codeField, const QString &code,
               const QString &keyField = {}, const QVariant &keyValue = {});

} // namespace sd::forms
