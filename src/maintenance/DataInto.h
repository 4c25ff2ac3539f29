#pragma once
#include "forms/FormRoot.h"
#include "sheet/Workbook.h"
#include <QElapsedTimer>
#include <QList>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace sd::db {
class DataSet;
}
namespace sd::widgets {
class DataSource;
class DBGrid;
} // namespace sd::widgets

namespace sd::maintenance {

// One column of a table that can be imported: the column, its caption in the wizard, and what
// kind of value it holds (the sheet's text is checked and converted before the insert).
struct ImportField {
    enum Kind { Text, Integer, Number, Date };
    QString column;
    QString caption;
    Kind kind = Text;
};

// A reference a column must meet: its value must be one of table.column ("区域" codes, goods
// categories, unit names). message is the start of the problem text ("地区编号").
struct ImportReference {
    QString column;
    QString table;
    QString keyColumn;
    QString message;
};

// What the wizard imports into: the item of the target list, the table, its key column, the
// first column of the staging table, the offered fields, the captions that must be paired and
// the references checked before the insert.
struct ImportTarget {
    QString item;
    QString table;
    QString idColumn;
    QString stagingId;
    QList<ImportField> fields;
    QStringList required;
    QList<ImportReference> references;
};

// 供应商, 客户, 货品, 员工, in this order.
const QList<ImportTarget> &importTargets();

// 数据的导入: a three-page wizard that loads vendors, clients, goods or employees from the sheet
// named sheet1 of a workbook. Page 1 picks the table and the workbook, page 2 pairs the table's
// fields with the sheet's columns, page 3 shows the rows for review and, on "确定", checks codes,
// references and values and inserts every row in one transaction (all rows or none). The pairs
// and the staged rows live in two temporary tables of the account set's connection, dropped on
// going back and on closing.
class TformDatainto : public forms::TFormRoot {
    Q_OBJECT
public:
    explicit TformDatainto(forms::Session *ctx, QWidget *parent = nullptr);
    ~TformDatainto() override;

    // The page shown: 0, 1 or 2.
    int page() const;
    // The buttons' actions, as the buttons run them.
    void next();
    void back();
    // Page 2: pairs the field and the column of the two lists by their captions (tests and the
    // "匹配" button with the current items).
    bool pair(const QString &fieldCaption, const QString &columnName);
    void pairCurrent();
    // Page 2: removes the pair of the grid's current row.
    void removePair();
    // Page 3: the context menu's actions.
    void saveRow();
    void deleteRow();
    void checkInside();
    void saveAsExcel();
    void printRows();

    QStringList problems() const;
    db::DataSet *rows() const { return m_rows; }
    db::DataSet *pairs() const { return m_pairs; }
    QStringList unpairedFields() const;
    QStringList unpairedColumns() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void formShow() override;

private:
    const ImportTarget &target() const;
    void openWorkbook();
    void showPairing();
    void showReview();
    void stageRows();
    bool checkRows();
    void importRows();
    void dropTemporaryTables();
    void refreshPairs();
    void updateButtons();
    void updateFooter();
    void addProblem(int row, const QString &text);
    void showProgress(const QString &what, int done, int total);
    void hideProgress();
    QList<QPair<int, int>> pairList() const; // (field position, column position) in pair order

    QStackedWidget *m_pages;
    QComboBox *m_target;
    QLineEdit *m_file;
    QPushButton *m_browse;
    QListWidget *m_fields;
    QListWidget *m_columns;
    QPushButton *m_pair;
    widgets::DBGrid *m_pairGrid;
    QLabel *m_tableLabel;
    QLabel *m_fileLabel;
    widgets::DBGrid *m_rowGrid;
    QListWidget *m_problems;
    QMenu *m_pairMenu;
    QMenu *m_rowMenu;
    QPushButton *m_back;
    QPushButton *m_next;
    QPushButton *m_cancel;
    QProgressBar *m_progress;
    QLabel *m_progressText;

    db::DataSet *m_pairs;
    db::DataSet *m_rows;
    widgets::DataSource *m_pairSource;
    widgets::DataSource *m_rowSource;
    sheet::SheetTable m_sheet;
    QString m_sheetPath;
    int m_targetIndex = 0;
    bool m_pairTable = false;
    bool m_stagingTable = false;
    QElapsedTimer m_progressClock;
    bool m_backDenied = false; // the operator's rights disable "上一步"
};

} // namespace sd::maintenance
