/*
 * A table view over a DataSetTableModel. Its delegate creates a cell editor per column: a date
 * picker, lookup combo, pick box or plain line edit, chosen by specs kept under the upper-cased
 * field name. The delegate remembers the editor it last created. commitEditor, connected to the
 * data source's aboutToPost, can then push an open cell's value into the model before a post.
 * Column widths come from the model's columns, but widths the user dragged win; those are kept by
 * upper-cased field name across resets. setReadOnly switches both the edit triggers and the
 * selection behavior.
 */
#include "DBGrid.h"
#include "DBDatePicker.h"
#include "DBLookupCombo.h"
#include "DBPickBox.h"
#include "FieldText.h"
#include "FooterBar.h"
#include <QHeaderView>
#include "DBEdit.h"
#include <QLineEdit>
#include <QTimer>
#include <QStyledItemDelegate>

namespace sd::widgets {

// Cell editors chosen per column; remembers the open one so a post can commit it.
class GridDelegate : public QStyledItemDelegate {
public:
    // The grid supplies the editor specs and runs pick handlers.
    explicit GridDelegate(DBGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget *openEditor() const { return m_editor; }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const QString field = index.data(FieldNameRole).toString();
        // editorSpec upper-cases the name, so the lookup ignores case.
        const DBGrid::EditorSpec *spec = m_grid->editorSpec(field);
        // The first change in a cell editor starts the row's edit, so that a post made before
        // the editor closes (a toolbar's "保存") sees the row editing and writes the cell.
        const QPersistentModelIndex cell(index);
        auto startEdit = [this, cell] {
            // Only a DataSetTableModel can start a row edit; any other model is ignored.
            if (auto *model = qobject_cast<DataSetTableModel *>(const_cast<QAbstractItemModel *>(cell.model())))
                model->startEdit(cell);
        };
        QWidget *editor = nullptr;
        // A column without a spec gets the plain text editor.
        switch (spec ? spec->kind : DBGrid::EditorSpec::Text) {
        case DBGrid::EditorSpec::Date: {
            auto *date = new DBDatePicker(parent);
            connect(date, &DBDatePicker::dateEdited, this, startEdit);
            editor = date;
            break;
        }
        case DBGrid::EditorSpec::Lookup: {
            auto *combo = new DBLookupCombo(parent);
            combo->setListSource(spec->list, spec->keyField, spec->displayField, spec->listColumns);
            // A choice from the list is a finished edit.
            connect(combo, &DBLookupCombo::keyChosen, this, [this, combo] {
                emit const_cast<GridDelegate *>(this)->commitData(combo);
            });
            editor = combo;
            break;
        }
        case DBGrid::EditorSpec::Pick: {
            auto *box = new DBPickBox(parent);
            connect(box->lineEdit(), &QLineEdit::textEdited, this, startEdit);
            // The cell is reloaded only if it still exists after the handler ran.
            connect(box, &DBPickBox::buttonClicked, this, [this, box, field, cell] {
                m_grid->runPick(field);
                if (cell.isValid())
                    setEditorData(box, cell); // the handler wrote the row; show what it wrote
            });
            editor = box;
            break;
        }
        default: {
            auto *line = new QLineEdit(parent);
            line->setFrame(false);
            const auto *model = qobject_cast<const DataSetTableModel *>(index.model());
            const db::DataSet *ds = model ? model->dataSet() : nullptr;
            const int fi = model ? model->fieldIndex(index.column()) : -1;
            if (ds && fi >= 0) {
                const db::Field &field = ds->field(fi);
                // Sized, non-calculated text gets the GBK byte limit; every other field gets
                // whatever numberValidator returns.
                if (!field.isNumeric() && field.size > 0 && !field.calculated) {
                    // Text stops at the column's size in GBK bytes, as in the edits.
                    auto *limit = new GbkLengthValidator(field.size, line);
                    const QString caption = field.label();
                    const int size = field.size;
                    // The caption and size are captured by value because the notice runs later, on
                    // the next pass of the event loop, after the editor has restored its text.
                    connect(limit, &GbkLengthValidator::tooLong, line, [caption, size] {
                        QTimer::singleShot(0, [caption, size] {
                            DataSource::notice(QStringLiteral("“%1”最多能输入%2个字节（一个汉字占两个字节），粘贴的文字太长，没有粘贴。")
                                                   .arg(caption)
                                                   .arg(size));
                        });
                    });
                    line->setValidator(limit);
                } else {
                    line->setValidator(numberValidator(field, line));
                }
            }
            connect(line, &QLineEdit::textEdited, this, startEdit);
            editor = line;
        }
        }
        // m_editor is a mutable QPointer, so it is set from this const method and becomes null
        // once the editor is destroyed. Each new editor replaces the one before.
        m_editor = editor;
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // Editors are filled from the edit value, not the display text.
        const QVariant value = index.data(Qt::EditRole);
        if (auto *date = qobject_cast<DBDatePicker *>(editor))
            date->setValue(toDate(value));
        else if (auto *combo = qobject_cast<DBLookupCombo *>(editor))
            combo->setCurrentKey(value);
        else if (auto *box = qobject_cast<DBPickBox *>(editor))
            box->setText(editText(value));
        else if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setText(editText(value));
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const auto *table = qobject_cast<const DataSetTableModel *>(model);
        const db::DataSet *ds = table ? table->dataSet() : nullptr;
        const int fi = table ? table->fieldIndex(index.column()) : -1;
        if (!ds || fi < 0)
            return;
        QVariant value;
        if (auto *date = qobject_cast<DBDatePicker *>(editor)) {
            value = fromDate(date->value(), ds->field(fi).type);
        } else if (auto *combo = qobject_cast<DBLookupCombo *>(editor)) {
            // With no current item, the model is left unchanged.
            if (combo->currentIndex() < 0)
                return;
            value = combo->currentKey();
        } else if (auto *box = qobject_cast<DBPickBox *>(editor)) {
            // The pick box's text is written as plain text, whatever the field's type.
            value = box->text();
        } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            value = line->text();
        }
        model->setData(index, value, Qt::EditRole);
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // The editor covers exactly the cell's rectangle.
        editor->setGeometry(option.rect);
    }

private:
    DBGrid *m_grid;
    mutable QPointer<QWidget> m_editor;
};

DBGrid::DBGrid(QWidget *parent) : DBGrid(nullptr, parent) {}

DBGrid::DBGrid(DataSource *source, QWidget *parent)
    : WithFooter<QTableView>(parent), m_model(new DataSetTableModel(nullptr, this)), m_delegate(new GridDelegate(this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    m_model->bindView(this);
    setFooterBar(new FooterBar(horizontalHeader(), this), m_model, m_model);
    verticalHeader()->hide();
    // Each row is the font height plus 6 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setAlternatingRowColors(false);
    applyEditTriggers();
    // Widths are reapplied after every reset or column change.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DBGrid::applyWidths);
    connect(m_model, &DataSetTableModel::columnsChanged, this, &DBGrid::applyWidths);
    // Only resizes made by the user are recorded; m_applyingWidths hides the grid's own resizes.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (!m_applyingWidths)
            m_userWidths.insert(m_model->fieldName(column).toUpper(), size);
    });
    setDataSource(source);
}

DBGrid::~DBGrid() = default;

void DBGrid::setDataSource(DataSource *source)
{
    // All connections from the previous source to the grid are dropped.
    if (m_watched)
        disconnect(m_watched, nullptr, this, nullptr);
    m_watched = source;
    if (source)
        connect(source, &DataSource::aboutToPost, this, &DBGrid::commitEditor);
    m_model->setDataSource(source);
}

void DBGrid::applyWidths()
{
    m_applyingWidths = true;
    const QList<Column> columns = m_model->columns();
    for (int i = 0; i < columns.size(); ++i) {
        // A recorded user width wins. Otherwise the column's width in characters is turned into
        // pixels by charsToPixels with the grid's font.
        const int user = m_userWidths.value(columns[i].field.toUpper(), -1);
        horizontalHeader()->resizeSection(i, user > 0 ? user : charsToPixels(fontMetrics(), columns[i].width));
    }
    m_applyingWidths = false;
}

void DBGrid::applyEditTriggers()
{
    // A read-only grid opens no editors and selects whole rows. An editable grid opens an editor
    // on double-click, on the edit key or on any key, and selects single cells.
    if (m_model->isReadOnly()) {
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setSelectionBehavior(QAbstractItemView::SelectRows);
    } else {
        setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                        | QAbstractItemView::AnyKeyPressed);
        setSelectionBehavior(QAbstractItemView::SelectItems);
    }
}

void DBGrid::setReadOnly(bool readOnly)
{
    m_model->setReadOnly(readOnly);
    applyEditTriggers();
}

QString DBGrid::currentField() const
{
    return m_model->fieldName(currentIndex().column());
}

void DBGrid::setCurrentField(const QString &field)
{
    const int column = m_model->columnOf(field);
    if (column < 0)
        return;
    // With no current cell the first row is used. On an empty model the target is invalid and
    // nothing changes.
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    const QModelIndex target = m_model->index(row, column);
    if (target.isValid())
        setCurrentIndex(target);
}

const DBGrid::EditorSpec *DBGrid::editorSpec(const QString &field) const
{
    const auto it = m_editors.constFind(field.toUpper());
    // The pointer stays valid only until m_editors changes.
    return it == m_editors.constEnd() ? nullptr : &*it;
}

void DBGrid::setDateColumn(const QString &field)
{
    EditorSpec spec;
    spec.kind = EditorSpec::Date;
    // A new spec replaces any earlier spec for the same field, whatever its kind.
    m_editors.insert(field.toUpper(), spec);
}

void DBGrid::setLookupColumn(const QString &field, db::DataSet *list, const QString &keyField,
                             const QString &displayField, const QList<Column> &listColumns)
{
    EditorSpec spec;
    spec.kind = EditorSpec::Lookup;
    spec.list = list;
    spec.keyField = keyField;
    spec.displayField = displayField;
    spec.listColumns = listColumns;
    m_editors.insert(field.toUpper(), spec);
    // The model also gets the list and its key and display fields.
    m_model->setLookup(field, list, keyField, displayField);
}

void DBGrid::setPickColumn(const QString &field, std::function<void()> handler)
{
    EditorSpec spec;
    spec.kind = EditorSpec::Pick;
    spec.handler = std::move(handler);
    m_editors.insert(field.toUpper(), spec);
}

void DBGrid::runPick(const QString &field)
{
    // The handler is optional, and pickClicked is emitted either way.
    if (const EditorSpec *spec = editorSpec(field); spec && spec->handler)
        spec->handler();
    emit pickClicked(field);
}

void DBGrid::commitEditor()
{
    QWidget *editor = m_delegate->openEditor();
    // The commit happens only while the view is editing, because m_editor can still point to an
    // editor the view is no longer editing with.
    if (editor && state() == QAbstractItemView::EditingState)
        commitData(editor);
}

} // namespace sd::widgets
