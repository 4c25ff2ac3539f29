/*
 * Maps what the login window needs onto schema::AccountSetStore. Each function builds a store from
 * a connection string or server items and hands the work to it. The one shared state is
 * g_scriptPath, the default creation script. createAccountSet uses it when no script path is
 * passed, and attachDemoSet always uses it, so setCreationScriptPath must run before either call
 * for a chosen script to apply.
 */
#include "AccountServer.h"
#include <QDir>

namespace sd::connect {

namespace {
// Empty until setCreationScriptPath sets it; when it is still empty, the empty path reaches
// AccountSetStore unchanged.
QString g_scriptPath;
}

QString productCode()
{
    return QString::fromLatin1(schema::kProductCode);
}

QString catalogueQuery()
{
    // The product code goes between single quotes as literal text, so the catalogue lists only the
    // rows of this product.
    return QStringLiteral("select * from Veltro   where SoftFlag = '") + productCode() + QLatin1Char('\'');
}

QString serverItemsOf(const QString &connectionString)
{
    return schema::AccountSetStore(connectionString).serverItems();
}

QString checkAccountCode(const QString &code)
{
    return schema::checkAccountCode(code);
}

void openServer(db::Connection &c, const QString &connectionString)
{
    schema::AccountSetStore(connectionString).openCatalogue(c);
}

void openAccount(db::Connection &c, const QString &connectionString)
{
    // The connection is closed first so that the new string is the one used by the following open;
    // open errors propagate to the caller.
    c.close();
    c.setConnectionString(connectionString);
    c.open();
}

void setCreationScriptPath(const QString &path)
{
    g_scriptPath = path;
}

void createAccountSet(const QString &serverItems, const NewAccountSet &set, const QString &scriptPath)
{
    schema::AccountSetOptions o;
    o.code = set.code;
    o.name = set.name;
    o.address = set.address;
    o.bank = set.bank;
    o.perStoreCosting = set.perStoreCosting;
    o.allowNegative = set.allowNegative;
    // A non-empty scriptPath wins; an empty one falls back to the default set through
    // setCreationScriptPath.
    schema::AccountSetStore(serverItems).create(o, scriptPath.isEmpty() ? g_scriptPath : scriptPath);
}

QString demoFile(const QString &programDir)
{
    // With programDir "C:/App" the result is "C:/App/Nimbrel3000/DATA/" followed by the product
    // code and "DEMO.db".
    return QDir(programDir).filePath(QStringLiteral("Nimbrel3000/DATA/") + productCode() + QStringLiteral("DEMO.db"));
}

void attachDemoSet(const QString &serverItems, const QString &programDir, const QString &code, const QString &name)
{
    schema::AccountSetStore(serverItems).attach(demoFile(programDir), code, name, g_scriptPath);
}

} // namespace sd::connect
