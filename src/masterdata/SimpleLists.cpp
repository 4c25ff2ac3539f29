/*
 * Builds the settings of the five simple lists once and hands them out either as the whole table
 * or by window name. Each entry comes from one call of the local list() helper, which copies the
 * texts and takes the list and export columns from the window's entry in the templates catalogue.
 * The table is built on the first call of simpleListSettings() and is kept for the rest of the
 * program.
 */
#include "SimpleLists.h"
#include "forms/PrintingWindows.h"

namespace sd::masterdata {

namespace {

// Every list gets short key generation. For each column of the catalogue entry, the list gets the
// field, title and width, and the export gets the field with its export title, or the title when
// there is no export title.
SingleTableSettings list(const char *objectName, const char *caption, const char *sql, const char *codeLabel,
                     const char *nameLabel, const char *nameField, const char *keyTable, const char *keyField,
                     const char *printTemplate, const char *exportName, QStringList hidden)
{
    SingleTableSettings s;
    s.objectName = QLatin1String(objectName);
    s.caption = QString::fromUtf8(caption);
    s.sql = QString::fromUtf8(sql);
    s.codeLabel = QString::fromUtf8(codeLabel);
    s.nameLabel = QString::fromUtf8(nameLabel);
    s.nameField = QLatin1String(nameField);
    // The list and the export show the columns of the window's entry in the settings catalogue.
    const templates::PrintingWindow &entry = *templates::printingWindow(s.objectName);
    for (const templates::Column &c : entry.grid()) {
        s.listColumns.append(widgets::Column{c.field, c.title, c.width});
        s.exportColumns.append(forms::ExportColumn{c.field, c.exportTitleOrTitle()});
    }
    s.keyGenerator = KeyGenerator::Short;
    s.keyTable = QLatin1String(keyTable);
    s.keyField = QLatin1String(keyField);
    s.printTemplate = QLatin1String(printTemplate);
    s.exportName = QString::fromUtf8(exportName);
    s.hiddenButtons = hidden;
    return s;
}

QList<SingleTableSettings> makeSettings()
{
    const QString find = QStringLiteral("ToolButtonFIND");
    QList<SingleTableSettings> lists;
    lists << list("FormUNIT", "计量单位", "SELECT * FROM UNIT ORDER BY CODE", "编    码", "名    称", "UNITNAME", "UNIT", "UNITID", "Frmunit.rtm", "计量单位", {});
    // Only the unit list sets a sort field of its own here.
    lists.last().listSortField = QStringLiteral("UNITNAME");
    lists << list("FormBUMEN", "部门资料", "SELECT * FROM BUMEN ORDER BY CODE", "编    码", "名    称", "BUMENNAME", "BUMEN", "BUMENID", "FrmBUMEN.rtm", "部门资料", {find});
    lists << list("FormEMPTYPE", "员工类型", "SELECT * FROM EMPtype ORDER BY CODE", "类型编码", "类型名称", "NAME", "EMPTYPE", "EMPTYPEID", "FrmEMPTYPE.rtm", "员工类型",
                  {QStringLiteral("ToolButtonPRINT"), QStringLiteral("ToolButtonPRINTFORMAT"), find});
    lists << list("FormRuKuType", "自定义入库类别资料", "SELECT * FROM rukutype ORDER BY CODE", "编    码", "入库类别", "NAME", "RukuTYPE", "RukuTYPEID", "FrmRUKUTYPE.rtm", "入库类别资料", {find});
    lists << list("FormChuKuType", "自定义出库类别资料", "SELECT * FROM chukutype ORDER BY CODE", "编    码", "出库类别",
                  "NAME", "chukuTYPE", "chukuTYPEID", "FrmCHUKUTYPE.rtm", "出库类别资料", {find});
    return lists;
}

} // namespace

const QList<SingleTableSettings> &simpleListSettings()
{
    // Built once, on the first call. Later calls return the same list, so the pointers handed out
    // by simpleListSettingsFor stay valid.
    static const QList<SingleTableSettings> lists = makeSettings();
    return lists;
}

const SingleTableSettings *simpleListSettingsFor(const QString &objectName)
{
    // The match ignores case, so "formunit" finds the "FormUNIT" entry. The first match is
    // returned.
    for (const SingleTableSettings &s : simpleListSettings())
        if (s.objectName.compare(objectName, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

} // namespace sd::masterdata
