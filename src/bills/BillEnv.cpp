/*
 * Builds a BillEnv from a session by copying its plain values and wrapping the session and its
 * lookups in lambdas that hold raw pointers. The session and its lookups must therefore outlive
 * every copy of the env.
 */
#include "BillEnv.h"
#include "forms/Lookups.h"
#include "forms/Session.h"

namespace sd::bills {

BillEnv envFromSession(forms::Session *s)
{
    BillEnv env;
    // No session: the connection stays null and every function stays empty.
    if (!s)
        return env;
    env.connection = s->connection;
    env.userName = s->userName;
    env.loginDate = s->loginDate;
    // Read on each call rather than copied, so a later change of the open period is seen.
    env.currentPeriod = [s] { return s->currentPeriod(); };
    env.companyName = s->companyName;
    env.addressPhone = s->addressPhone;
    forms::Lookups *l = s->lookups;
    // Without lookups the lookup functions stay empty, and callers must test them before calling.
    if (!l)
        return env;
    env.fillGoodsFields = [l](db::DataSet &row) { l->FillGoodsFields(row); };
    // An unknown kind gives an empty string. "Shelf" returns the shelf code, not a name.
    env.lookupName = [l](const QString &kind, const QString &key) -> QString {
        if (kind == QLatin1String("Store")) return l->LookupStoreName(key);
        if (kind == QLatin1String("Shelf")) return l->LookupShelfCode(key);
        if (kind == QLatin1String("Dept")) return l->LookupDeptName(key);
        if (kind == QLatin1String("Employee")) return l->LookupEmployeeName(key);
        if (kind == QLatin1String("Vendor")) return l->LookupVendorName(key);
        if (kind == QLatin1String("Client")) return l->LookupClientName(key);
        if (kind == QLatin1String("RukuType")) return l->LookupRukuTypeName(key);
        if (kind == QLatin1String("ChukuType")) return l->LookupChukuTypeName(key);
        return QString();
    };
    env.goodsIdByCode = [l](const QString &code) { return l->LookupGoodsIDByCode(code); };
    env.defaultStoreFromGoods = [l](db::DataSet &line) { l->DefaultStoreFromGoods(line); };
    env.printCount = [l] { return l->GetPrintCount(); };
    env.accountStatus = [l] { return l->GetAccountStatus(); };
    return env;
}

} // namespace sd::bills
