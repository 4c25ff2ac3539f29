#pragma once
#include "widgets/Columns.h"
#include "widgets/DataSource.h"
#include <QComboBox>
#include <QPointer>

namespace sd::widgets {

class DataSetTableModel;

// A drop-down list over a lookup dataset, bound to one field of a data source: it shows the
// display field of the list row whose key field equals the field's value (blank when no row
// does) and, when the operator chooses a row, writes that row's key into the field. The list
// may show several columns with captions (code, name, size or model).
//
// Like DBEdit it accepts a choice only when the data source can change the row; otherwise the
// list does not open and keys do not change it. Without a data source it is a plain chooser:
// currentKey() and keyChosen() give the choice.
class DBLookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit DBLookupCombo(QWidget *parent = nullptr);
    ~DBLookupCombo() override;

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    void setDataField(const QString &field);
    QString dataField() const { return m_field; }

    // The list: rows of `list`, storing `keyField` and showing `displayField`. `listColumns`
    // are the columns of the open list, with a caption line; empty for the display field
    // alone, without captions.
    void setListSource(db::DataSet *list, const QString &keyField, const QString &displayField,
                       const QList<Column> &listColumns = {});
    db::DataSet *listDataSet() const;
    QString keyField() const { return m_keyField; }
    QString displayField() const { return m_displayField; }
    DataSetTableModel *listModel() const { return m_listModel; }

    // The key of the row shown, invalid when none.
    QVariant currentKey() const;
    // Shows the row with this key (blank when there is none) without writing anything.
    void setCurrentKey(const QVariant &key);

    void setAlwaysReadOnly(bool on);
    bool isAlwaysReadOnly() const { return m_alwaysReadOnly; }
    // Whether the operator can choose now.
    bool isReadOnly() const;
    // Opens the list as soon as the box gets the focus.
    void setDropDownOnEnter(bool on) { m_dropDownOnEnter = on; }

    void refresh();
    void showPopup() override;

signals:
    // The operator chose a row.
    void keyChosen(const QVariant &key);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void chosen(int row);
    int rowOfKey(const QVariant &key) const;
    QVariant keyAt(int row) const;
    int fieldIndex() const;
    void layoutList();

    QPointer<DataSource> m_source;
    QString m_field;
    DataSource *m_listSource;
    DataSetTableModel *m_listModel;
    QString m_keyField, m_displayField;
    QVariant m_key; // the choice when unbound
    bool m_displayAppended = false;
    bool m_listHeader = false;
    bool m_alwaysReadOnly = false;
    bool m_dropDownOnEnter = false;
    bool m_updating = false;
};

} // namespace sd::widgets
