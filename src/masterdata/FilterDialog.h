#pragma once
#include <QDate>
#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>

class QListWidget;
class QStackedWidget;
class QTableWidget;
class QPushButton;

namespace sd::db {
class Connection;
}

namespace sd::masterdata {

// One item of a filter dialog's "条件项目" list: the text shown, the column it tests and the
// input on its page.
struct FilterItem {
    enum Input { Text, Combo, DateRange, Choice, None };
    QString text;
    QString column;          // empty: the page adds no condition
    Input input = Text;
    QStringList choices;     // combo entries or radio buttons
    QStringList choiceKeys;  // for a combo: what the condition compares (same order), when not the text
};

// What one filter dialog is: its window name, caption, items and buttons.
struct FilterSettings {
    QString objectName;
    QString caption;
    QList<FilterItem> items;
    bool importExportShown = false;   // "导入. . ." / "导出. . ." shown (without function)
    bool doubleClickRemoves = false;  // a double click on the condition list removes the row
};
const FilterSettings &goodsFilterSettings();
const FilterSettings &clientFilterSettings();
const FilterSettings &vendorFilterSettings();
const FilterSettings &employFilterSettings();

// One defined condition: the key shown, the comparison-and-value text shown, and the column
// the program took it from (empty for a row the operator typed in by hand).
struct FilterRow {
    QString key;
    QString value;
    QString column;
};

// The condition text of the rows, each "(column comparison 'value')", joined by " and ". The
// comparison and the value are read back from the value text the operator sees and may edit
// ("like '%红%'", "= 'A01'", ">= '2024-01-01'", ">= 10"); the value is quoted by the data layer,
// so a quote typed in it is searched for literally. A row without a column, or a value text
// that is not one comparison followed by one value, gives no condition at all: the caller then
// lists everything. Returns false in that case.
bool BuildConditionText(const QList<FilterRow> &rows, QString *where);
// The value text shown for a "contains" condition: "like '%" + text + "%'".
QString containsValueText(const QString &text);

// The filter dialog of the goods, client, vendor and employee windows: "条件项目" on the left,
// the page of the chosen item in the middle, the defined conditions ("已定义数据过滤条件") as a
// key/value list on the right, and "清除", "取消", "查找". Leaving a page adds its condition
// (or replaces the value of the row with the same key).
class TFormFilter : public QDialog {
    Q_OBJECT
public:
    explicit TFormFilter(const FilterSettings &settings, QWidget *parent = nullptr);

    // Fills the combo of an item (employee types, ...): shown texts and compared keys.
    void setChoices(const QString &itemText, const QStringList &texts, const QStringList &keys = {});

    QListWidget *itemList() const { return m_items; }
    QTableWidget *conditionList() const { return m_rows; }
    QStackedWidget *pages() const { return m_pages; }
    QPushButton *button(const QString &name) const;

    // Shows the page of an item (as a click on it does), first adding the condition of the
    // page being left.
    void selectItem(int index);
    // Typed input for the current page (tests and the keyboard path use the widgets directly).
    void setPageText(int index, const QString &text);
    void setPageDates(int index, const QDate &from, const QDate &to);
    // Adds the condition of the page shown now.
    void commitPage();

    QList<FilterRow> rows() const;
    void addRow(const FilterRow &row);      // replaces the value of a row with the same key
    void removeCurrentRow();

    // The WHERE text after "查找"; empty after "取消" or when a row cannot be turned into a
    // condition.
    QString whereText() const { return m_where; }

    // Shows the dialog modally; the WHERE text, empty when cancelled or nothing usable was
    // defined.
    static QString BuildFilterWhere(const FilterSettings &settings, QWidget *parent,
                                    const std::function<void(TFormFilter &)> &prepare = {});
    // Runs the dialog instead of exec() when set (tests drive the dialog through it); returns
    // the dialog's result code.
    static std::function<int(TFormFilter &)> &runHook();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPage(const FilterItem &item);
    void find();
    void clearRows();

    FilterSettings m_settings;
    QListWidget *m_items;
    QStackedWidget *m_pages;
    QTableWidget *m_rows;
    QList<QWidget *> m_inputs; // per item: the page
    int m_shown = -1;
    QString m_where;
    bool m_committing = false;
};

} // namespace sd::masterdata
