/*
 * Sets up the employee window on top of the shared goods, client and vendor base. employSettings
 * supplies the employee query, key, two pages, grid columns, print template and filter. The
 * constructor adds the sex and employee-type lookups and the field edits. When the type list
 * opens, a code-to-name map is rebuilt. calcRow uses that map to name each row's type, and
 * prepareFilter uses it to offer the types in the filter dialog. That is why formShow opens both
 * lists before the base opens the employee rows.
 */
#include "Employ.h"
#include "db/DataSet.h"
#include "services/DBOperation.h"
#include "widgets/DBDatePicker.h"
#include "widgets/DBEdit.h"
#include "widgets/DBLookupCombo.h"
#include <QTabWidget>

namespace sd::masterdata {

namespace {
// The caption is read as UTF-8 so the Chinese captions survive, and the field as Latin-1. A width
// of 0 is used when none is given.
widgets::Column col(const char *field, const char *caption, int width = 0)
{
    return widgets::Column{QLatin1String(field), QString::fromUtf8(caption), width};
}
} // namespace

const GongGoodsSettings &employSettings()
{
    // Built on the first call and then shared by every employee window. No tree table, node query
    // or node fields are set here.
    static const GongGoodsSettings s = [] {
        GongGoodsSettings e;
        e.objectName = QStringLiteral("FormEMPLOY");
        e.caption = QStringLiteral("员工资料");
        e.sql = QStringLiteral("select * from EMPLOY");
        e.keyTable = QStringLiteral("EMPLOY");
        e.keyField = QStringLiteral("EMPID");
        e.pages = {QStringLiteral("基本信息"), QStringLiteral("详细信息")};
        e.gridColumns = {col("CODE", "员工编码", 10),     col("NAME", "员工名称", 10),    col("BIRTHDAY", "出生日期", 10),
                         col("SEX", "性别", 4),           col("rootADDRESS", "籍贯", 10), col("CULTURE", "学历", 8),
                         col("EMPTYPEName", "员工类别", 10), col("joIndate", "入职日期", 10), col("IDCARD", "身份证号码", 18),
                         col("duty", "职务", 8),          col("HOMEPHONE", "家庭电话", 12), col("tel1", "常用电话", 12),
                         col("tel2", "备用电话", 12),     col("zip", "邮编", 6),          col("ADDRESS", "住址", 20),
                         col("EMAIL", "EMAIL", 14),       col("REMARK", "备注", 16)};
        e.exportName = QStringLiteral("员工资料");
        e.printTemplate = QStringLiteral("FrmEmploy.rtm");
        // The filter's condition text is appended to filterSql, for example "select * from EMPLOY
        // where (CODE like …)".
        e.filter = &employFilterSettings();
        e.filterSql = QStringLiteral("select * from EMPLOY where ");
        e.fallbackSql = QStringLiteral("select * from EMPLOY");
        e.secondFocusField = QStringLiteral("REMARK");
        e.refreshLookupsOnClose = false;
        return e;
    }();
    return s;
}

TFormEMPLOY::TFormEMPLOY(forms::Session *context, QWidget *parent) : TFormClientGongGoods(context, employSettings(), parent)
{
    // The grid's "员工类别" column shows this calculated field, which calcRow fills.
    dataSet()->addCalculatedField(QStringLiteral("EMPTYPEName"), QMetaType::QString, 0);
    m_sexes = addList(QStringLiteral("ADOQuerySEX"), QStringLiteral("SELECT * FROM SEX "));
    m_types = addList(QStringLiteral("ADOQueryEMPTYPE"), QStringLiteral("SELECT * FROM EMPtype ORDER BY CODE"));
    // The code-to-name map is rebuilt on every open of the type list, so calcRow and prepareFilter
    // see the latest types. If CODE or NAME is missing, the map stays empty and every type name
    // comes out empty.
    m_types->afterOpen = [this](db::DataSet &ds) {
        m_typeNames.clear();
        const int code = ds.fieldIndex(QStringLiteral("CODE")), name = ds.fieldIndex(QStringLiteral("NAME"));
        for (int r = 0; code >= 0 && name >= 0 && r < ds.recordCount(); ++r)
            m_typeNames.insert(ds.valueAt(r, code).toString(), ds.valueAt(r, name).toString());
    };

    addEdit(0, QStringLiteral("员工编码"), QStringLiteral("CODE"));
    addEdit(0, QStringLiteral("员工名称"), QStringLiteral("NAME"));
    // The box stores the type's CODE in EMPTYPEID and shows its NAME.
    m_type = addLookup(0, QStringLiteral("员工类别"), QStringLiteral("EMPTYPEID"), m_types, QStringLiteral("CODE"),
                       QStringLiteral("NAME"), {{QStringLiteral("NAME"), QStringLiteral("类别名称")}});
    addDate(0, QStringLiteral("出生日期"), QStringLiteral("BIRTHDAY"));
    // The key field and the display field are both NAME, so the SEX column holds the sex name
    // itself.
    m_sex = addLookup(0, QStringLiteral("性别"), QStringLiteral("SEX"), m_sexes, QStringLiteral("NAME"), QStringLiteral("NAME"), {});
    addEdit(0, QStringLiteral("籍贯"), QStringLiteral("rootADDRESS"));
    addEdit(0, QStringLiteral("学    历"), QStringLiteral("CULTURE"));
    addDate(0, QStringLiteral("入职日期"), QStringLiteral("joIndate"));
    addEdit(0, QStringLiteral("身份证号码"), QStringLiteral("IDCARD"));
    addEdit(1, QStringLiteral("备注"), QStringLiteral("REMARK"));
    addEdit(1, QStringLiteral("职务"), QStringLiteral("duty"));
    addEdit(1, QStringLiteral("家庭电话"), QStringLiteral("HOMEPHONE"));
    addEdit(1, QStringLiteral("常用电话"), QStringLiteral("tel1"));
    addEdit(1, QStringLiteral("备用电话"), QStringLiteral("tel2"));
    addEdit(1, QStringLiteral("邮编"), QStringLiteral("zip"));
    addEdit(1, QStringLiteral("住址"), QStringLiteral("ADDRESS"));
    addEdit(1, QStringLiteral("E-MAIL"), QStringLiteral("EMAIL"));
    resize(1000, 600);
    // Called once every control exists, so the state handling reaches all of them.
    stateChanged();
}

widgets::DBDatePicker *TFormEMPLOY::addDate(int page, const QString &label, const QString &field)
{
    // The picker is parented to the page's widget. Its object name uppercases the field, for
    // example joIndate gives "DBDateTimePickerJOINDATE".
    auto *d = new widgets::DBDatePicker(pageControl()->widget(page));
    d->setObjectName(QStringLiteral("DBDateTimePicker") + field.toUpper());
    d->setDataSource(dataSource());
    d->setDataField(field);
    d->setCalendarPopup(true);
    addControl(page, label, d);
    return d;
}

void TFormEMPLOY::formShow()
{
    // The sexes and the employee types first, so the employee rows are named as they are read.
    operation()->OpenDataSet(m_sexes);
    operation()->OpenDataSet(m_types);
    TFormClientGongGoods::formShow();
}

void TFormEMPLOY::calcRow(db::DataSet &row)
{
    // An empty or unknown EMPTYPEID gives an empty name, because QMap::value returns a
    // default-constructed string.
    row.setValue(QStringLiteral("EMPTYPEName"), m_typeNames.value(row.text(QStringLiteral("EMPTYPEID"))));
}

void TFormEMPLOY::prepareFilter(TFormFilter &filter)
{
    // The employee-type item offers the types by name and compares their codes.
    QStringList names, codes;
    // QMap iterates in code order, so names and codes stay paired index by index and the choices
    // appear sorted by code.
    for (auto it = m_typeNames.cbegin(); it != m_typeNames.cend(); ++it) {
        codes << it.key();
        names << it.value();
    }
    filter.setChoices(QStringLiteral("员工类型"), names, codes);
}

} // namespace sd::masterdata
