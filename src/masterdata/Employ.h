#pragma once
#include "ClientGongGoods.h"
#include <QMap>

namespace sd::widgets {
class DBDatePicker;
}

namespace sd::masterdata {

const GongGoodsSettings &employSettings();

// "员工资料": two pages of fields ("基本信息", "详细信息") over the employee list, with the
// sex and employee-type boxes. It does not re-read the data module's lookups when it closes.
class TFormEMPLOY : public TFormClientGongGoods {
    Q_OBJECT
public:
    explicit TFormEMPLOY(forms::Session *context, QWidget *parent = nullptr);

    widgets::DBLookupCombo *typeBox() const { return m_type; }
    widgets::DBLookupCombo *sexBox() const { return m_sex; }
    db::DataSet *typeList() const { return m_types; }

protected:
    void formShow() override;
    void calcRow(db::DataSet &row) override;
    void prepareFilter(TFormFilter &filter) override;

private:
    widgets::DBDatePicker *addDate(int page, const QString &label, const QString &field);
    widgets::DBLookupCombo *m_type = nullptr, *m_sex = nullptr;
    db::DataSet *m_types = nullptr, *m_sexes = nullptr;
    QMap<QString, QString> m_typeNames; // code -> name
};

} // namespace sd::masterdata
