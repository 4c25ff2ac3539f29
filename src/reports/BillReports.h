#pragma once
#include "forms/ExportGrid.h"
#include "forms/FormRoot.h"
#include <QDate>
#include <QHash>
#include <QStringList>
#include <QVector>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QToolButton;

namespace sd::db {
class DataSet;
}
namespace sd::widgets {
class DataSource;
class DBGrid;
class DBTreeList;
}
namespace sd::report {
class Report;
}
namespace sd::templates {
struct PrintingWindow;
}

namespace sd::reports {

// The four kinds of bill report: one row per bill, one per bill line, totals per goods item and
// totals per goods category (computed by the account server's bill-tree procedures).
enum class Family { Query, Detail, GoodsSummary, CategorySummary };

// What a filter row picks: a key from a list (with its name shown), or a text typed in.
enum class Pick { Store, Dept, Vendor, Client, Employee, RukuType, ChukuType, Text, Shelf };

// One filter row: its check box caption, the condition piece before the value, what it picks
// and the print label that shows the chosen name ("" when none).
struct Filter {
    QString caption;
    QString prefix;    // " AND STOREID = "
    Pick pick = Pick::Store;
    QString label;     // ppLabel13
    bool showsId = false; // the inbound and outbound type rows show the key beside the name
};

// A footer total: the field it sums, its pattern, and whether the sum is first rounded to cents.
struct Total {
    QString field;
    QString pattern;
    bool roundFirst = false;
};

// One window of the family.
struct Member {
    QString window;          // FormRKBILLCX
    Family family = Family::Query;
    QString caption;         // window caption and title
    int billType = 0;        // the bill kind the rows belong to
    QString conditionStart;  // "  where  BILLTYPE  = 9"
    QStringList selectLines; // the query's lines before the condition
    QStringList endLines;    // the lines after it (GROUP BY, ORDER BY)
    QString procedure;       // category summaries: the bill-tree procedure
    QVector<Filter> filters; // in the order their pieces are appended, after the date
    QStringList names;       // query rows: the calculated name fields
    bool goodsFields = false; // detail and goods rows: goods code, name, spec, unit
    bool storeAndShelf = false; // detail rows: store name and shelf code
    QVector<Total> totals;   // footer totals, shown under their fields
    QString totalCaptionField; // the field under which "     合       计" stands
    QString exportName;
    forms::ExportFormat exportAs = forms::ExportFormat::Html;
    QString notRunMessage;   // empty: prints whatever the result holds
    QString runCaption;      // "查询" or "汇总"

    const templates::PrintingWindow &settings() const; // the entry in the settings catalogue
};

// The sixteen windows: four bill queries, four detail lists, four goods and four category summaries.
const QVector<Member> &billReportMembers();
const Member *billReportMember(const QString &window);

// The condition text of a member for the given filter values (keys or texts by filter index,
// only the ticked ones present) and, when `dates` is set, the date range. Every value is quoted.
QString conditionText(const Member &m, const QHash<int, QString> &values, bool dates = false,
                      const QDate &from = {}, const QDate &to = {});
// The full statement of a query, detail or goods member.
QString queryText(const Member &m, const QString &condition);

// One window of the family: the filter panel, the toolbar, the result grid (or tree), print,
// print format, export and, for the bill queries, opening a bill.
class TFormBillReport : public forms::TFormRoot {
    Q_OBJECT
public:
    TFormBillReport(forms::Session *context, const Member &member, QWidget *parent = nullptr);
    ~TFormBillReport() override;

    const Member &member() const { return m_member; }
    db::DataSet *result() const { return m_rows; }
    widgets::DBGrid *grid() const { return m_grid; }
    widgets::DBTreeList *tree() const { return m_tree; }
    QToolButton *button(const QString &name) const { return m_buttons.value(name); }

    // The filter controls, by filter index.
    QCheckBox *filterCheck(int index) const { return m_rows_ui.value(index).check; }
    QLineEdit *filterEdit(int index) const { return m_rows_ui.value(index).edit; }
    QLineEdit *filterName(int index) const { return m_rows_ui.value(index).name; }
    QCheckBox *dateCheck() const { return m_dateCheck; }
    QDateEdit *fromDate() const { return m_from; }
    QDateEdit *toDate() const { return m_to; }
    // Sets a filter's value as a pick would: the key and its looked-up name.
    void setFilterValue(int index, const QString &key);

    // The toolbar.
    void run();
    void printReport();
    void designReport();
    void exportRows();
    void openBill();

    // The condition the filters give now.
    QString currentCondition() const;
    // The footer text under a field.
    QString footerText(const QString &field) const;
    double total(const QString &field) const { return m_totals.value(field.toUpper()); }

private:
    struct FilterUi {
        QCheckBox *check = nullptr;
        QLineEdit *edit = nullptr;
        QLineEdit *name = nullptr;
        QToolButton *button = nullptr;
    };
    void buildFilters(QWidget *panel);
    void pickFilter(int index);
    QString lookupName(Pick pick, const QString &key) const;
    void fillCalculated(db::DataSet &row);
    void runCategories(const QString &condition);
    void computeTotals();
    bool loadReport();

    Member m_member;
    db::DataSet *m_rows;
    widgets::DataSource *m_source;
    widgets::DBGrid *m_grid = nullptr;
    widgets::DBTreeList *m_tree = nullptr;
    report::Report *m_report;
    QHash<QString, QToolButton *> m_buttons;
    QHash<int, FilterUi> m_rows_ui;
    QCheckBox *m_dateCheck = nullptr;
    QDateEdit *m_from = nullptr, *m_to = nullptr;
    QHash<QString, double> m_totals;   // by upper-case field
    bool m_ran = false;                // a run succeeded since the window opened
};

} // namespace sd::reports
