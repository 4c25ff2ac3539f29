/*
 * Binds a combo box to one field of a data source, with its drop-down rows taken from a second,
 * read-only list dataset through a private DataSource and table model. Showing goes from the
 * field's value through rowOfKey to the current index. Choosing goes from activated through
 * chosen, which writes the row's key with setValue, and then refresh. The list model's reset,
 * insert, remove and change signals lay out the columns again and find the shown row again, so the
 * box follows changes in the list. m_updating marks index changes made by the code itself.
 */
#include "DBLookupCombo.h"
#include "DataSetTableModel.h"
#include "FieldText.h"
#include <QHeaderView>
#include <QKeyEvent>
#include <QTimer>
#include <QTreeView>

namespace sd::widgets {

DBLookupCombo::DBLookupCombo(QWidget *parent)
    : QComboBox(parent), m_listSource(new DataSource(this)), m_listModel(new DataSetTableModel(m_listSource, this))
{
    // The list only supplies rows, so none of its cells take edits in the popup.
    m_listModel->setReadOnly(true);
    auto *list = new QTreeView(this);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->header()->setStretchLastSection(true);
    setModel(m_listModel);
    setView(list);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // activated carries the chosen list row, which chosen() turns into a key.
    connect(this, &QComboBox::activated, this, &DBLookupCombo::chosen);
    auto relist = [this] {
        layoutList();
        refresh();
    };
    connect(m_listModel, &QAbstractItemModel::modelReset, this, relist);
    connect(m_listModel, &QAbstractItemModel::rowsInserted, this, relist);
    connect(m_listModel, &QAbstractItemModel::rowsRemoved, this, relist);
    connect(m_listModel, &QAbstractItemModel::dataChanged, this, relist);
}

DBLookupCombo::~DBLookupCombo() = default;

void DBLookupCombo::setDataSource(DataSource *source)
{
    // Drops every connection from the old source to this box, so its changes no longer refresh it.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        // The field index is asked for through a callback each time rather than fixed here, so a
        // data field set later is still found.
        watchBoundField(this, source, [this] { return fieldIndex(); }, [this] { refresh(); });
    }
    refresh();
}

void DBLookupCombo::setDataField(const QString &field)
{
    m_field = field;
    refresh();
}

void DBLookupCombo::setListSource(db::DataSet *list, const QString &keyField, const QString &displayField,
                                  const QList<Column> &listColumns)
{
    m_keyField = keyField;
    m_displayField = displayField;
    QList<Column> columns = listColumns;
    // Captions are shown only when the caller passed list columns; a list of the display field
    // alone has no header.
    m_listHeader = !listColumns.isEmpty();
    if (columns.isEmpty())
        columns.append(Column{displayField, {}, 0, true});
    bool hasDisplay = false;
    for (const Column &c : std::as_const(columns))
        hasDisplay = hasDisplay || c.field.compare(displayField, Qt::CaseInsensitive) == 0;
    // Example: list columns CODE and NAME with display field DESCR give CODE, NAME, DESCR;
    // layoutList hides DESCR in the list while the box still shows it.
    m_displayAppended = !hasDisplay;
    if (!hasDisplay)
        columns.append(Column{displayField, {}, 0, true}); // shown in the box, hidden in the list
    m_listModel->setColumns(columns);
    m_listSource->setDataSet(list);
    // The box text comes from the display column; if that column is not found, column 0 is used.
    setModelColumn(qMax(0, m_listModel->columnOf(displayField)));
    layoutList();
    refresh();
}

db::DataSet *DBLookupCombo::listDataSet() const
{
    return m_listSource->dataSet();
}

void DBLookupCombo::layoutList()
{
    auto *list = qobject_cast<QTreeView *>(view());
    if (!list)
        return;
    const QList<Column> columns = m_listModel->columns();
    // An appended display column is always the last one, so every column before it is shown.
    const int shown = m_displayAppended ? int(columns.size()) - 1 : int(columns.size());
    list->setHeaderHidden(!m_listHeader);
    int total = 0;
    for (int i = 0; i < columns.size(); ++i) {
        const bool hidden = i >= shown;
        list->setColumnHidden(i, hidden);
        const int px = charsToPixels(list->fontMetrics(), columns[i].width);
        list->setColumnWidth(i, px);
        if (!hidden)
            total += px;
    }
    // Example: shown columns of 120 and 200 pixels give a list at least 344 pixels wide; any total
    // above 876 is capped at 900.
    list->setMinimumWidth(qMin(total + 24, 900));
}

int DBLookupCombo::fieldIndex() const
{
    return boundFieldIndex(m_source, m_field);
}

QVariant DBLookupCombo::keyAt(int row) const
{
    const db::DataSet *list = listDataSet();
    // Without an open list, or without the key field in it, no row has a key.
    const int k = list && list->isOpen() ? list->fieldIndex(m_keyField) : -1;
    if (k < 0 || row < 0 || row >= list->recordCount())
        return {};
    return list->valueAt(row, k);
}

int DBLookupCombo::rowOfKey(const QVariant &key) const
{
    const db::DataSet *list = listDataSet();
    const int k = list && list->isOpen() ? list->fieldIndex(m_keyField) : -1;
    // A null or invalid key matches no row, so the box goes blank.
    if (k < 0 || key.isNull() || !key.isValid())
        return -1;
    // Keys are compared by their trimmed edit text, so the number 7 and a text key "7 " match; the
    // first matching row is taken.
    const QString wanted = editText(key).trimmed();
    for (int r = 0; r < list->recordCount(); ++r)
        if (editText(list->valueAt(r, k)).trimmed() == wanted)
            return r;
    return -1;
}

QVariant DBLookupCombo::currentKey() const
{
    return keyAt(currentIndex());
}

void DBLookupCombo::setCurrentKey(const QVariant &key)
{
    m_key = key;
    // While this is set, chosen() ignores activations, so showing a key never writes it back into
    // the field.
    m_updating = true;
    // A -1 from rowOfKey leaves the box with no current row, shown blank.
    setCurrentIndex(rowOfKey(key));
    m_updating = false;
}

void DBLookupCombo::refresh()
{
    if (m_source) {
        const int fi = fieldIndex();
        // A field that is not found in the dataset shows blank.
        setCurrentKey(fi >= 0 ? m_source->dataSet()->value(fi) : QVariant());
    } else {
        // Unbound, the last chosen or set key is found again, for example after the list rows
        // changed.
        setCurrentKey(m_key);
    }
}

void DBLookupCombo::setAlwaysReadOnly(bool on)
{
    m_alwaysReadOnly = on;
}

bool DBLookupCombo::isReadOnly() const
{
    // The checks run in order: an always-read-only box stays read-only even when unbound; an
    // unbound box can otherwise always choose; a bound box also needs its field, a source that can
    // modify, and a field that is neither read-only nor calculated.
    if (m_alwaysReadOnly)
        return true;
    if (!m_source)
        return false;
    const int fi = fieldIndex();
    if (fi < 0 || !m_source->canModify())
        return true;
    const db::Field &field = m_source->dataSet()->field(fi);
    return field.readOnly || field.calculated;
}

void DBLookupCombo::chosen(int row)
{
    if (m_updating)
        return;
    const QVariant key = keyAt(row);
    // Unbound: the choice is only remembered and signalled.
    if (!m_source) {
        m_key = key;
        emit keyChosen(key);
        return;
    }
    db::DataSet *ds = m_source->dataSet();
    const int fi = fieldIndex();
    // When no write can happen, refresh puts the box back on the row of the field's current value.
    if (isReadOnly() || fi < 0 || !m_source->edit()) {
        refresh();
        return;
    }
    try {
        // A rejected value is reported, and the refresh below then shows what the field really
        // holds.
        ds->setValue(fi, key);
    } catch (const std::exception &e) {
        DataSource::reportError(e);
    }
    refresh();
    emit keyChosen(key);
}

void DBLookupCombo::showPopup()
{
    // A read-only box never opens its list.
    if (isReadOnly())
        return;
    QComboBox::showPopup();
}

void DBLookupCombo::keyPressEvent(QKeyEvent *event)
{
    if (isReadOnly()) {
        // Ignored events go on to the parent widget, so keys and the wheel cannot change a
        // read-only box but still reach the window.
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DBLookupCombo::wheelEvent(QWheelEvent *event)
{
    if (isReadOnly()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void DBLookupCombo::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    if (m_dropDownOnEnter && !isReadOnly())
        QTimer::singleShot(0, this, [this] {
            if (hasFocus())
                showPopup();
        });
}

} // namespace sd::widgets
