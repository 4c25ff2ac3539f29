#pragma once
#include "forms/FormSingleTable.h"
#include <QHash>

class QCheckBox;
class QPushButton;

namespace sd::widgets {
class DBTreeList;
class DataSource;
}

namespace sd::securityadmin {

using forms::KeyGenerator;
using forms::SingleTableSettings;
using forms::ExportColumn;

using forms::Session;

// The operators: codes "0001", "0002" ... generated at insert; each saved operator gets his
// rights rows from INSERTTOSecurity; the administrator "0001" cannot be deleted.
class TFormUSERS : public forms::TFormSingleTable {
    Q_OBJECT
public:
    explicit TFormUSERS(forms::Session *context, QWidget *parent = nullptr);
    void deleteRecord() override;

protected:
    bool beforeInsert() override;
    void afterInsert() override;
    void afterSave() override;
    void stateChanged() override;

private:
    QString m_nextCode;
};

// The rights of one operator at a time: the operators on the left, the tree of his Security
// rows on the right with the "是否授权" column, the "全选" and "全清" buttons and one check box
// per kind of right.
class TFormUSERSSecurity : public forms::TFormSingleTable {
    Q_OBJECT
public:
    explicit TFormUSERSSecurity(forms::Session *context, QWidget *parent = nullptr);
    ~TFormUSERSSecurity() override;

    db::DataSet *rights() const { return m_rights; }
    widgets::DBTreeList *rightsTree() const { return m_tree; }
    QPushButton *selectAllButton() const { return m_selectAll; }
    QPushButton *clearAllButton() const { return m_clearAll; }
    // The kind check boxes by letter: E, J, C, P, X, D.
    QCheckBox *kindBox(const QString &letter) const { return m_kinds.value(letter); }

    void selectAll();
    void clearAll();
    void setKind(const QString &letter, bool granted);
    // Ticks or clears "是否授权" of the current rights row.
    void toggleCurrentRight();

    void UpdateToolbarState() override;

protected:
    void formShow() override;
    void closeEvent(QCloseEvent *event) override;

private:
    QString currentUser() const;
    void run(const QString &sql, const QVariantMap &params);
    void reopenRights();

    db::DataSet *m_rights;
    widgets::DataSource *m_rightsSource;
    widgets::DBTreeList *m_tree;
    QPushButton *m_selectAll, *m_clearAll;
    QHash<QString, QCheckBox *> m_kinds;
    QHash<QString, QString> m_functionNames; // LOOK_Security: Function_Id -> Function_Desc
};

// The catalogue of protectable functions (a developer's tool behind a hidden menu item).
class TFORMFunction00 : public forms::TFormRoot {
    Q_OBJECT
public:
    explicit TFORMFunction00(forms::Session *context, QWidget *parent = nullptr);
    ~TFORMFunction00() override;

    db::DataSet *functions() const { return m_functions; }
    widgets::DBTreeList *tree() const { return m_tree; }
    QToolButton *navigatorButton(const QString &name) const { return m_nav.value(name); }

protected:
    void formShow() override;

private:
    db::DataSet *m_functions;
    widgets::DataSource *m_source;
    services::TDBOperation *m_op;
    widgets::DBTreeList *m_tree;
    QHash<QString, QToolButton *> m_nav;
};

} // namespace sd::securityadmin
