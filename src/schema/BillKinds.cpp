/*
 * Holds the five bill kinds in one constant table and answers each look-up by scanning it in
 * order, returning the first matching row or nullptr.
 */
#include "BillKinds.h"

namespace sd::schema {

namespace {

// Rows in menu order; only the initial-stock row has no views and does not need a started account
// set.
constexpr BillKind kKinds[] = {
    {"QR", 9, +1, "STOREQTRKM", "STOREQTRKD", "PRICE", "VIEWRUKUBILL", "VIEWRUKUBILL",
     "FormQTRKBILL", "N53", "入库单", "FormQTRKBILL.rtm", true},
    {"QC", 10, -1, "STOREQTCKM", "STOREQTCKD", "APRICE", "VIEWCHUKUBILL", "VIEWCHUKUBILL00",
     "FormQTCKBILL", "N55", "出库单", "FormQTCKBILL.rtm", true},
    {"DB", 5, -1, "STORECKDBM", "STORECKDBD", "APRICE", "VIEWCKDB", "VIEWCKDBBILL00",
     "FormCKDBBILL", "N61", "仓库调拨单", "FormCKDBBILL.rtm", true},
    {"PD", 6, -1, "STORECKPDM", "STORECKPDD", "PRICE", "VIEWCKPD", "VIEWCKPDBILL00",
     "FormCKPDBILL", "N41", "仓库盘点单", "FormCKPDBILL.rtm", true},
    {"CS", 11, +1, "STORECSHM", "STORECSHD", "PRICE", "", "",
     "FormCSHBILL", "N22", "库存初始化", "FormCSHBILL.rtm", false},
};

// Returns the address of a row in the static table, which stays valid for the program's whole run.
template <typename Pred>
const BillKind *find(Pred pred)
{
    for (const BillKind &k : kKinds)
        if (pred(k))
            return &k;
    return nullptr;
}

bool same(const QString &text, const char *name)
{
    // Trimmed and case-insensitive, e.g. " qr " matches "QR".
    return text.trimmed().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

std::span<const BillKind> billKinds()
{
    return kKinds;
}

const BillKind *billKindByCode(const QString &code)
{
    return find([&](const BillKind &k) { return same(code, k.code); });
}

const BillKind *billKindByBillType(int billType)
{
    // An exact integer match, e.g. 5 finds the transfer bill.
    return find([&](const BillKind &k) { return k.billType == billType; });
}

const BillKind *billKindByHeader(const QString &table)
{
    QString name = table.trimmed();
    // A leading owner prefix of any case is cut off, so "DBO.STOREQTRKM" finds the other-inbound
    // bill.
    if (name.startsWith(QLatin1String("dbo."), Qt::CaseInsensitive))
        name = name.mid(4);
    return find([&](const BillKind &k) { return same(name, k.header); });
}

const BillKind *billKindByWindow(const QString &windowName)
{
    return find([&](const BillKind &k) { return same(windowName, k.window); });
}

} // namespace sd::schema
