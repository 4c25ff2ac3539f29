#pragma once
#include "forms/FormRoot.h"
#include "forms/ExportGrid.h"
#include "widgets/Columns.h"
#include <QHash>
#include <QStringList>

class QLabel;
class QGridLayout;
class QToolButton;

namespace sd::db {
class DataSet;
}
namespace sd::services {
class TDBOperation;
}
namespace sd::widgets {
class DataSource;
class DBEdit;
class DBGrid;
class DBTreeList;
}

namespace sd::forms {

// The toolbar of the record maintenance windows (新增 修改 删除 取消 保存 刷新 | 打印 导出 打印格式 |
// 查找 | 关闭), laid out in bar; the buttons by object name. With shortcuts the record operations
// answer Ctrl+N, Ctrl+E, Ctrl+D, Ctrl+C, Ctrl+S and Ctrl+P.
QHash<QString, QToolButton *> buildRecordToolbar(QWidget *bar, bool withShortcuts);

enum class KeyGenerator { None, Short, Long };

// What distinguishes one single-table window from another.
struct SingleTableSettings {
    QString objectName;     // "FormUNIT": the window's name, for the main window and the rights
    QString caption;        // window caption and title
    QString sql;
    QString codeLabel, nameLabel;
    QString codeField = QStringLiteral("CODE");
    QString nameField;
    QString remarkField = QStringLiteral("REMARK");
    QList<widgets::Column> listColumns;
    QString listSortField;  // sorted ascending when set
    QList<forms::ExportColumn> exportColumns;
    KeyGenerator keyGenerator = KeyGenerator::None;
    QString keyTable, keyField;
    // The table the window maintains, for the checks before a save and a delete; keyTable when
    // empty. Its key column is keyField.
    QString table;
    QString printTemplate;
    QString exportName;
    QStringList hiddenButtons; // object names of toolbar buttons this window does not offer
};

// The one-table maintenance window: toolbar, title, record list on the left, edit panel on the
// right; every record operation goes through the window's TDBOperation, so failures are shown
// and the window's state stays as it was.
class TFormSingleTable : public TFormRoot {
    Q_OBJECT
public:
    TFormSingleTable(forms::Session *context, const SingleTableSettings &settings, QWidget *parent = nullptr);
    ~TFormSingleTable() override;

    const SingleTableSettings &settings() const { return m_settings; }
    db::DataSet *dataSet() const { return m_query; }
    widgets::DataSource *dataSource() const { return m_source; }
    services::TDBOperation *operation() const { return m_op; }
    widgets::DBTreeList *recordList() const { return m_list; }
    widgets::DBGrid *exportGrid() const { return m_grid; }
    widgets::DBEdit *codeEdit() const { return m_codeEdit; }
    widgets::DBEdit *nameEdit() const { return m_nameEdit; }
    widgets::DBEdit *remarkEdit() const { return m_remarkEdit; }
    QToolButton *button(const QString &name) const;

    // The toolbar's operations.
    void newRecord();
    void editRecord();
    virtual void deleteRecord();
    void cancelRecord();
    virtual void saveRecord();
    void refreshRecords();
    void printRecords();
    void designPrint();
    void exportRecords();
    // A click on the record list: the current record is saved unchanged.
    void recordClicked();

    // The records in the order the list shows them (record numbers): what print and export
    // follow.
    QVector<int> displayOrder() const;
    // The checks before a save: code and name filled in, the code not used by another record.
    // Shows the reason and returns false when the record may not be saved.
    virtual bool checkBeforeSave();
    // The check before a delete: no other record uses this one. Shows what uses it and returns
    // false when the record may not be deleted.
    bool checkBeforeDelete();

    virtual void UpdateToolbarState();

protected:
    void formShow() override;
    void closeEvent(QCloseEvent *event) override;

    // Steps the windows change.
    virtual bool beforeInsert() { return true; } // false stops the insert
    virtual void afterInsert();
    virtual void afterSave() {}
    virtual void stateChanged();

    QWidget *editPanel() const { return m_editPanel; }
    QGridLayout *editLayout() const { return m_editLayout; }
    QWidget *titlePanel() const { return m_titlePanel; }
    QLabel *codeLabel() const { return m_codeLabel; }
    QLabel *nameLabel() const { return m_nameLabel; }
    QLabel *remarkLabel() const { return m_remarkLabel; }

private:
    void buildToolbar(QWidget *bar);
    bool requireOpen(const QString &what);
    void focusFirstEdit();
    QString tableName() const;
    static QString plainLabel(const QString &label);

    SingleTableSettings m_settings;
    db::DataSet *m_query;
    widgets::DataSource *m_source;
    services::TDBOperation *m_op;
    widgets::DBTreeList *m_list = nullptr;
    widgets::DBGrid *m_grid = nullptr;
    widgets::DBEdit *m_codeEdit = nullptr, *m_nameEdit = nullptr, *m_remarkEdit = nullptr;
    QLabel *m_codeLabel = nullptr, *m_nameLabel = nullptr, *m_remarkLabel = nullptr;
    QWidget *m_editPanel = nullptr, *m_titlePanel = nullptr;
    QGridLayout *m_editLayout = nullptr;
    QHash<QString, QToolButton *> m_buttons;
    bool m_savingUnchanged = false;
};

} // namespace sd::forms
