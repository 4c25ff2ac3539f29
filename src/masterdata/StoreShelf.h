#pragma once
#include "forms/FormSingleTable.h"
#include <QWidget>

class QPushButton;

namespace sd::db {
class DataSet;
}
namespace sd::widgets {
class DataSource;
class DBGrid;
class DBLookupCombo;
}

namespace sd::masterdata {

const forms::SingleTableSettings &storeSettings();
const forms::SingleTableSettings &shelfSettings();

// The store and shelf lists. After every successful save the window runs its assignment
// procedure for the saved key (PRO_STORE_ins_StoreHUOJIA / PRO_HUOJIA_ins_StoreHUOJIA), so a
// new store or shelf can be used at once without visiting the assignment window.
class TFormStoreShelfList : public forms::TFormSingleTable {
    Q_OBJECT
public:
    TFormStoreShelfList(forms::Session *context, const forms::SingleTableSettings &settings, const QString &procedure,
                        const QString &parameter, QWidget *parent = nullptr);
    void saveRecord() override;
    QString procedureName() const { return m_procedure; }

private:
    QString m_procedure, m_parameter;
};

class TFormSTORE : public TFormStoreShelfList {
    Q_OBJECT
public:
    explicit TFormSTORE(forms::Session *context, QWidget *parent = nullptr);
};

class TFormHUOJIA : public TFormStoreShelfList {
    Q_OBJECT
public:
    explicit TFormHUOJIA(forms::Session *context, QWidget *parent = nullptr);
};

// "仓库与货架号对应关系": the stores on the left, the selected store's shelves on the right, a
// shelf box for the current assignment row, and "增加一行", "删除一行", "关闭". A new or changed
// row is written when the operator moves to another row or another store; a row without a
// shelf, or one still pending when the window closes, is dropped without a question.
class TFormSTOREHUOJIA : public QWidget {
    Q_OBJECT
public:
    explicit TFormSTOREHUOJIA(forms::Session *context, QWidget *parent = nullptr);
    ~TFormSTOREHUOJIA() override;

    db::DataSet *stores() const { return m_stores; }
    db::DataSet *assignments() const { return m_assign; }
    db::DataSet *shelves() const { return m_shelves; }
    widgets::DBGrid *storeGrid() const { return m_storeGrid; }
    widgets::DBGrid *assignmentGrid() const { return m_assignGrid; }
    widgets::DBLookupCombo *shelfBox() const { return m_shelfBox; }

    void addRow();
    void deleteRow();
    // Writes the pending row (or drops it when it has no shelf). False when the database
    // refused it: the error was shown and the row stays as it was.
    bool settlePending();
    // Selects a store as a click on its line does.
    void selectStore(int row);
    // Moves to an assignment row as a click on its line does.
    void selectAssignment(int row);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    forms::Session *m_ctx;
    db::DataSet *m_stores, *m_assign, *m_shelves;
    widgets::DataSource *m_storeSource, *m_assignSource;
    widgets::DBGrid *m_storeGrid, *m_assignGrid;
    widgets::DBLookupCombo *m_shelfBox;
    bool m_shown = false;
};

} // namespace sd::masterdata
