#pragma once
#include "CategoryTree.h"
#include "forms/FormSingleTable.h"

class QPushButton;

namespace sd::widgets {
class DBLookupCombo;
}

namespace sd::masterdata {

using forms::KeyGenerator;
using forms::SingleTableSettings;
using forms::ExportColumn;

// What distinguishes the area window from the goods-category window.
struct CategorySettings {
    QString objectName;   // "FormGoodsType" / "formAREA"
    QString caption;      // "货品类别" / "区域资料"
    QString codeLabel, nameLabel, parentLabel;
    QString codeCaption, nameCaption; // list columns
    QString listNameCaption;          // column of the parent lookup's list
    bool sortCodes = false;           // the area list sorts its codes
    const TreeTable *tree = nullptr;
};
const CategorySettings &goodsTypeSettings();
const CategorySettings &areaSettings();

// The goods-category and area windows: a tree of four-digit codes with a parent lookup, codes
// generated at insert, and the tree maintenance behind the "树型结构维护" button.
class TFormGoodsType : public forms::TFormSingleTable {
    Q_OBJECT
public:
    TFormGoodsType(forms::Session *context, const CategorySettings &settings = goodsTypeSettings(), QWidget *parent = nullptr);
    ~TFormGoodsType() override;

    const CategorySettings &categorySettings() const { return m_cat; }
    db::DataSet *parentList() const { return m_parents; }
    widgets::DBLookupCombo *parentLookup() const { return m_lookup; }
    QPushButton *maintenanceButton() const { return m_maintain; }
    // "树型结构维护".
    bool rebuildTree();

protected:
    void formShow() override;
    bool beforeInsert() override;
    void afterInsert() override;
    void stateChanged() override;

private:
    void reopenParents();
    CategorySettings m_cat;
    db::DataSet *m_parents;
    widgets::DBLookupCombo *m_lookup;
    QPushButton *m_maintain;
    QString m_nextCode;
    QString m_prevAtEdit;
};

class TFormAREA : public TFormGoodsType {
    Q_OBJECT
public:
    explicit TFormAREA(forms::Session *context, QWidget *parent = nullptr) : TFormGoodsType(context, areaSettings(), parent) {}
};

} // namespace sd::masterdata
