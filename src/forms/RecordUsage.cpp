/*
 * Keeps one static table of the tables and columns that hold the keys of other records, and
 * answers from it whether a record is still referenced before a maintenance window deletes it.
 * usedRecords builds the table on first use, and usedRecord finds an entry by table name, ignoring
 * case. recordUsers runs one COUNT query per user column and collects the operator's names for the
 * users that have rows. The other functions build the operator's messages and test whether another
 * row already holds a code, binding the code and key as parameters.
 */
#include "forms/RecordUsage.h"
#include "db/Connection.h"

namespace sd::forms {

const QList<UsedRecord> &usedRecords()
{
    // The immediately called lambda fills a function-local static, so the table is built once, on
    // the first call, and lives to the end of the program; usedRecord can therefore return
    // pointers into it.
    static const QList<UsedRecord> table = [] {
        const QStringList billHeads = {QStringLiteral("STOREQTRKM"), QStringLiteral("STOREQTCKM"),
                                       QStringLiteral("STORECKDBM"), QStringLiteral("STORECKPDM"),
                                       QStringLiteral("STORECSHM")};
        const QStringList billLines = {QStringLiteral("STOREQTRKD"), QStringLiteral("STOREQTCKD"),
                                       QStringLiteral("STORECKDBD"), QStringLiteral("STORECKPDD"),
                                       QStringLiteral("STORECSHD")};
        // Users shared by stores and shelves: stock balances, initial stock, the flow table under
        // the record's column and under its "other" column, every bill line table under the
        // record's column and the inbound column, and the shelf settings. For a store (STOREID,
        // OTHERSTOREID, INSTOREID) that makes 4 + 5 × 2 + 1 = 15 users.
        auto stockUsers = [&](const QString &column, const QString &otherColumn, const QString &inColumn) {
            QList<RecordUser> users{
                {QStringLiteral("STOCKBALANCE"), column, QStringLiteral("库存")},
                {QStringLiteral("GOODSINIT"), column, QStringLiteral("期初库存")},
                {QStringLiteral("DETAILBILLFLOW"), column, QStringLiteral("出入库记录")},
                {QStringLiteral("DETAILBILLFLOW"), otherColumn, QStringLiteral("出入库记录")},
            };
            for (const QString &t : billLines) {
                users.append({t, column, QStringLiteral("单据")});
                users.append({t, inColumn, QStringLiteral("单据")});
            }
            users.append({QStringLiteral("STOREHUOJIA"), column, QStringLiteral("仓库货架设置")});
            return users;
        };
        QList<UsedRecord> t;
        t.append({QStringLiteral("UNIT"), QStringLiteral("UNITNAME"),
                  {{QStringLiteral("GOODS"), QStringLiteral("UNIT"), QStringLiteral("货品")}}});
        t.append({QStringLiteral("GOODSTYPE"), QStringLiteral("LCODE"),
                  {{QStringLiteral("GOODS"), QStringLiteral("LCODE"), QStringLiteral("货品")},
                   {QStringLiteral("GOODSTYPE"), QStringLiteral("Prevno"), QStringLiteral("下级类别")}}});
        t.append({QStringLiteral("AREA"), QStringLiteral("LCODE"),
                  {{QStringLiteral("CLIENT"), QStringLiteral("AREAID"), QStringLiteral("客户")},
                   {QStringLiteral("VENDOR"), QStringLiteral("AREAID"), QStringLiteral("供应商")},
                   {QStringLiteral("AREA"), QStringLiteral("Prevno"), QStringLiteral("下级区域")}}});
        UsedRecord store{QStringLiteral("STORE"), QStringLiteral("STOREID"),
                         stockUsers(QStringLiteral("STOREID"), QStringLiteral("OTHERSTOREID"), QStringLiteral("INSTOREID"))};
        // The store is also kept by goods that name it, which makes 16 users in all.
        store.users.append({QStringLiteral("GOODS"), QStringLiteral("STOREID"), QStringLiteral("货品")});
        t.append(store);
        t.append({QStringLiteral("HUOJIA"), QStringLiteral("HUOJIAID"),
                  stockUsers(QStringLiteral("HUOJIAID"), QStringLiteral("OTHERHUOJIAID"), QStringLiteral("INHUOJIAID"))});
        UsedRecord dept{QStringLiteral("BUMEN"), QStringLiteral("BUMENID"),
                        {{QStringLiteral("EMPLOY"), QStringLiteral("departmentid"), QStringLiteral("员工")}}};
        // Departments are named on the head row of each of the five bill kinds.
        for (const QString &h : billHeads)
            dept.users.append({h, QStringLiteral("BUMENID"), QStringLiteral("单据")});
        t.append(dept);
        t.append({QStringLiteral("EMPTYPE"), QStringLiteral("EMPTYPEID"),
                  {{QStringLiteral("EMPLOY"), QStringLiteral("EMPTYPEID"), QStringLiteral("员工")}}});
        // Goods with stock or on a bill, and the partners and employees named on bills.
        UsedRecord goods{QStringLiteral("GOODS"), QStringLiteral("GOODSID"),
                         {{QStringLiteral("STOCKBALANCE"), QStringLiteral("GOODSID"), QStringLiteral("库存")},
                          {QStringLiteral("GOODSINIT"), QStringLiteral("GOODSID"), QStringLiteral("期初库存")},
                          {QStringLiteral("DETAILBILLFLOW"), QStringLiteral("GOODSID"), QStringLiteral("出入库记录")}}};
        for (const QString &l : billLines)
            goods.users.append({l, QStringLiteral("GOODSID"), QStringLiteral("单据")});
        t.append(goods);
        t.append({QStringLiteral("VENDOR"), QStringLiteral("VENDORID"),
                  {{QStringLiteral("STOREQTRKM"), QStringLiteral("VENDORID"), QStringLiteral("入库单")}}});
        t.append({QStringLiteral("CLIENT"), QStringLiteral("CLIENTID"),
                  {{QStringLiteral("STOREQTCKM"), QStringLiteral("CLIENTID"), QStringLiteral("出库单")}}});
        // Employees start with no users and gain one per bill head table, each shown as "单据".
        UsedRecord employee{QStringLiteral("EMPLOY"), QStringLiteral("EMPID"), {}};
        for (const QString &h : billHeads)
            employee.users.append({h, QStringLiteral("EMPID"), QStringLiteral("单据")});
        t.append(employee);
        return t;
    }();
    return table;
}

const UsedRecord *usedRecord(const QString &table)
{
    // A linear scan in which the first entry whose name matches, ignoring case, wins.
    for (const UsedRecord &r : usedRecords())
        if (r.table.compare(table, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

QStringList recordUsers(db::Connection &connection, const QString &table, const QVariant &key)
{
    QStringList found;
    const UsedRecord *entry = usedRecord(table);
    // No entry, a null key or a key that reads as empty gives an empty list without any query, so
    // the record counts as unused.
    if (!entry || key.isNull() || key.toString().isEmpty())
        return found;
    for (const RecordUser &u : entry->users) {
        // Several users share one name (the ten bill line columns are all "单据"), so once one of
        // them has rows the rest are skipped: each name appears once and queries are saved. For a
        // store used only as STOREQTRKD.INSTOREID, the STOREID query on that table finds nothing,
        // the INSTOREID query adds "单据", and the other eight bill line queries never run.
        if (found.contains(u.what))
            continue;
        // The table and column come from the static table; only the key is bound, as text.
        const QVariant n = connection.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + u.table + QStringLiteral(" WHERE ")
                                                 + u.column + QStringLiteral(" = :KEYVALUE"),
                                             {{QStringLiteral("KEYVALUE"), key.toString()}});
        // A result that does not read as a number counts as zero.
        if (n.toLongLong() > 0)
            found << u.what;
    }
    return found;
}

QString inUseMessage(const QString &recordName, const QStringList &users)
{
    // %1 is the record's name and %2 the users, joined by "、" in the order recordUsers found them.
    return QStringLiteral("“%1”正被%2使用，不能删除。\n要删除它，请先改掉或删除使用它的记录。")
        .arg(recordName, users.join(QStringLiteral("、")));
}

QString requiredMessage(const QString &label)
{
    // Both %1 markers take the one label.
    return QStringLiteral("“%1”不能为空，请输入%1。").arg(label);
}

QString duplicateCodeMessage(const QString &label, const QString &code)
{
    return QStringLiteral("%1“%2”已经存在，请换一个%1。").arg(label, code);
}

// With keyField set, the row whose key equals keyValue is left out. Re-saving a record with its
// own code therefore finds nothing, while another row with the same code gives true.
bool codeTaken(db::Connection &connection, const QString &table, const QString &codeField, const QString &code,
               const QString &keyField, const QVariant &keyValue)
{
    // Table and column names are the program's own; the code and key are bound.
    QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE ") + codeField
                  + QStringLiteral(" = :CODEVALUE");
    QVariantMap params{{QStringLiteral("CODEVALUE"), code}};
    if (!keyField.isEmpty()) {
        sql += QStringLiteral(" AND ") + keyField + QStringLiteral(" <> :KEYVALUE");
        params.insert(QStringLiteral("KEYVALUE"), keyValue.toString());
    }
    return connection.scalar(sql, params).toLongLong() > 0;
}

} // namespace sd::forms
