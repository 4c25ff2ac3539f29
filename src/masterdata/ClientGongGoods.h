#pragma once
#include "FilterDialog.h"
#include "forms/ExportGrid.h"
#include "forms/FormRoot.h"
#include "widgets/Columns.h"
#include <QHash>

class QGridLayout;
class QLabel;
class QTabWidget;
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
class DBLookupCombo;
class DBTreeList;
}

namespace sd::masterdata {

// What distinguishes the goods, client and vendor windows: their table, their tree (goods
// categories or areas), the subtree query, pages, grid, print and filter.
struct GongGoodsSettings {
    QString objectName, caption;
    QString sql;                 // the record dataset at open
    QString treeTable;           // "GoodsType" / "AREA"
    QString treeBand, treeCodeCaption, treeNameCaption;
    QString nodeSql;             // records of a node and everything below it, parameter nodeParam
    QString nodeParam;           // "GoodsType_no" / "Area_no"
    QString nodeField;           // the record's node column: "LCODE" / "AREAID"
    QString nodeNameField;       // calculated: the node's name ("LNAME" / "AREAName")
    int nodeNameSize = 16;
    QString keyTable, keyField;  // NextKey(keyTable) goes to keyField and CODE
    QStringList pages;
    QList<widgets::Column> gridColumns;
    QString exportName, printTemplate;
    const FilterSettings *filter = nullptr;
    QString filterSql, fallbackSql; // "select * from X where " + condition; the full list
    QString secondFocusField;    // focused after New/Edit when the code edit is disabled (NAME when empty)
    bool refreshLookupsOnClose = true;
};
const GongGoodsSettings &goodsSettings();
const GongGoodsSettings &clientSettings();
const GongGoodsSettings &vendorSettings();

// The base of the goods, client and vendor windows: the maintenance toolbar (without
// shortcuts), the tree of categories or areas on the left (a click lists the records of that
// node and of every node below it, through the closure table), tab pages with the current
// record's fields and the record grid on the right.
class TFormClientGongGoods : public forms::TFormRoot {
    Q_OBJECT
public:
    TFormClientGongGoods(forms::Session *context, const GongGoodsSettings &settings, QWidget *parent = nullptr);
    ~TFormClientGongGoods() override;

    const GongGoodsSettings &gongSettings() const { return m_settings; }
    db::DataSet *dataSet() const { return m_query; }
    db::DataSet *treeDataSet() const { return m_tree; }
    widgets::DataSource *dataSource() const { return m_source; }
    services::TDBOperation *operation() const { return m_op; }
    widgets::DBTreeList *treeList() const { return m_treeList; }
    widgets::DBGrid *recordGrid() const { return m_grid; }
    QTabWidget *pageControl() const { return m_pages; }
    QToolButton *button(const QString &name) const;
    // The edit of a field on the pages, nullptr when there is none.
    widgets::DBEdit *edit(const QString &field) const;

    void newRecord();
    void editRecord();
    void deleteRecord();
    void cancelRecord();
    void saveRecord();
    void refreshRecords();
    void printRecords();
    void designPrint();
    void exportRecords();
    void findRecords();
    // A click on a tree node: the grid lists the records of that node and every node below.
    virtual void nodeSelected();

    virtual void UpdateToolbarState();

protected:
    void formShow() override;
    void closeEvent(QCloseEvent *event) override;
    virtual void afterInsert();
    virtual void stateChanged();
    virtual void calcRow(db::DataSet &row);
    // Prepares the filter dialog (item choices) before it is shown.
    virtual void prepareFilter(TFormFilter &) {}

    // Adds a labelled control to a page; controls added this way are enabled in edit or insert
    // state only.
    void addControl(int page, const QString &label, QWidget *control);
    widgets::DBEdit *addEdit(int page, const QString &label, const QString &field);
    widgets::DBLookupCombo *addLookup(int page, const QString &label, const QString &field, db::DataSet *list,
                                      const QString &keyField, const QString &displayField,
                                      const QList<widgets::Column> &listColumns);
    db::DataSet *addList(const QString &name, const QString &sql);
    QList<db::DataSet *> lists() const { return m_lists; }

private:
    bool checkBeforeSave();
    void buildToolbar(QWidget *bar);
    bool requireOpen(const QString &what);
    void focusFirstEdit();
    void readNodeNames();
    void reopenWith(const QString &sql, const QVariantMap &params);

    GongGoodsSettings m_settings;
    db::DataSet *m_query, *m_tree;
    widgets::DataSource *m_source, *m_treeSource;
    services::TDBOperation *m_op;
    widgets::DBTreeList *m_treeList;
    widgets::DBGrid *m_grid;
    QTabWidget *m_pages;
    QList<QGridLayout *> m_pageLayouts;
    QList<QWidget *> m_controls;
    QList<db::DataSet *> m_lists;
    QHash<QString, QToolButton *> m_buttons;
    QHash<QString, QString> m_nodeNames;
    int m_nodeIdx = -1, m_nodeNameIdx = -1;
};

// Whether the movement journal holds a row of the goods. When the journal cannot be read the
// answer is true, so a costing method is never changed on a guess.
bool GoodsHasMovements(db::Connection *connection, const QString &goodsId);

// The goods window: category, unit, store and costing-method boxes; the costing method is
// locked once the goods has movements; unit names are cut to the 6 bytes of GOODS.UNIT.
class TFormGOODS : public TFormClientGongGoods {
    Q_OBJECT
public:
    explicit TFormGOODS(forms::Session *context, QWidget *parent = nullptr);

    widgets::DBLookupCombo *categoryBox() const { return m_category; }
    widgets::DBLookupCombo *unitBox() const { return m_unit; }
    widgets::DBLookupCombo *costingBox() const { return m_costing; }
    widgets::DBLookupCombo *storeBox() const { return m_store; }
    db::DataSet *unitList() const { return m_units; }

protected:
    void formShow() override;
    void stateChanged() override;
    void calcRow(db::DataSet &row) override;

private:
    void readUnits();
    widgets::DBLookupCombo *m_category = nullptr, *m_unit = nullptr, *m_costing = nullptr, *m_store = nullptr;
    db::DataSet *m_units = nullptr, *m_categories = nullptr;
    int m_costIdx = -1, m_costNameIdx = -1;
};

// The client and vendor windows: the area box and the contact, bank and tax edits.
class TFormPartner : public TFormClientGongGoods {
    Q_OBJECT
public:
    TFormPartner(forms::Session *context, const GongGoodsSettings &settings, QWidget *parent = nullptr);
    widgets::DBLookupCombo *areaBox() const { return m_area; }

protected:
    void formShow() override;

private:
    widgets::DBLookupCombo *m_area;
    db::DataSet *m_areas;
};

class TFormClient : public TFormPartner {
    Q_OBJECT
public:
    explicit TFormClient(forms::Session *context, QWidget *parent = nullptr) : TFormPartner(context, clientSettings(), parent) {}
};

class TFormVENDOR : public TFormPartner {
    Q_OBJECT
public:
    explicit TFormVENDOR(forms::Session *context, QWidget *parent = nullptr) : TFormPartner(context, vendorSettings(), parent) {}
};

} // namespace sd::masterdata
