/*
 * Gives a bill grid's GOODSID column an editor that searches as one types. installGoodsColumn sets
 * a lookup on the column so the cell shows the goods CODE. Unless the column is read-only, it also
 * puts a GoodsDelegate on whichever column GOODSID occupies, and moves the delegate when the
 * columns change. The delegate builds "code  name  spec" items from the goods dataset, rebuilding
 * them only after that dataset resets, and offers them through a contains-matching completer. The
 * chosen id is kept as a property on the editor; setModelData writes it and then runs the chosen
 * callback if the id changed. commitGoodsEditor and the data source's aboutToPost both flush the
 * open editor through commitOpenEditor.
 */
#include "GoodsColumn.h"
#include "db/DataSet.h"
#include "widgets/DBGrid.h"
#include "widgets/DataSetTableModel.h"
#include "widgets/DataSource.h"
#include <QAbstractItemView>
#include <QCompleter>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

namespace sd::bills {

namespace {

// Item roles beside the display text: the goods id is what gets written to the model, the code is
// what the editor shows after a choice.
constexpr int GoodsIdRole = Qt::UserRole + 1;
constexpr int GoodsCodeRole = Qt::UserRole + 2;

class GoodsDelegate : public QStyledItemDelegate {
public:
    GoodsDelegate(widgets::DBGrid *grid, db::DataSet *goods, std::function<void()> chosen)
        : QStyledItemDelegate(grid), m_grid(grid), m_goods(goods), m_chosen(std::move(chosen)), m_items(new QStandardItemModel(this))
    {
        // A reset only marks the list stale; it is rebuilt lazily when the next editor opens or
        // typed text has to be matched.
        connect(goods, &db::DataSet::reset, this, [this] { m_dirty = true; });
        // Committing on aboutToPost lets a half-typed goods cell reach the record before it is
        // posted.
        if (grid->dataSource())
            connect(grid->dataSource(), &widgets::DataSource::aboutToPost, this, &GoodsDelegate::commitOpenEditor);
    }

    // Writes what the open editor holds, as a post or a toolbar action needs it.
    void commitOpenEditor()
    {
        // The flag stops a nested call, made while commitData runs, from committing the same
        // editor a second time.
        if (m_editor && m_editor->isVisible() && !m_committing) {
            m_committing = true;
            emit commitData(m_editor);
            m_committing = false;
        }
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // The list is refreshed first, so an editor opened after the goods were re-read offers the
        // current goods.
        rebuild();
        auto *edit = new QLineEdit(parent);
        // The one open editor is remembered for the event filter and commitOpenEditor;
        // destroyEditor forgets it.
        m_editor = edit;
        edit->setObjectName(QStringLiteral("wwDBLookupCombo1"));
        edit->setFrame(false);
        auto *completer = new QCompleter(m_items, edit);
        completer->setFilterMode(Qt::MatchContains);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        completer->setCompletionMode(QCompleter::PopupCompletion);
        completer->setMaxVisibleItems(12);
        edit->setCompleter(completer);
        const QPersistentModelIndex cell(index);
        // The cell's record is put into edit at the first keystroke rather than at commit. The
        // persistent index keeps pointing at the same cell if rows shift while the editor is open.
        connect(edit, &QLineEdit::textEdited, this, [cell] {
            if (auto *m = qobject_cast<widgets::DataSetTableModel *>(const_cast<QAbstractItemModel *>(cell.model())))
                m->startEdit(cell);
        });
        connect(completer, qOverload<const QModelIndex &>(&QCompleter::activated), this, [this, edit](const QModelIndex &i) {
            choose(edit, i);
        });
        // The list is as wide as its texts need, whatever the cell's width.
        completer->popup()->setMinimumWidth(420);
        // With the filter on the popup, Enter is handled here before the completer sees it.
        completer->popup()->installEventFilter(const_cast<GoodsDelegate *>(this));
        return edit;
    }

    // Keeps the id and code on the editor, then commits at once. Setting the text to the code is
    // queued so that it runs after the completer has put the full "code  name  spec" text into the
    // line edit.
    void choose(QLineEdit *edit, const QModelIndex &i) const
    {
        edit->setProperty("goodsId", i.data(GoodsIdRole));
        edit->setProperty("goodsCode", i.data(GoodsCodeRole));
        QMetaObject::invokeMethod(edit, [edit, code = i.data(GoodsCodeRole).toString()] { edit->setText(code); },
                                  Qt::QueuedConnection);
        // Because goodsId is already set, setModelData writes this id without matching the text
        // again.
        emit const_cast<GoodsDelegate *>(this)->commitData(edit);
    }

    // Enter in the open list takes the highlighted goods, or the only one offered, and moves on
    // to the next cell as Enter does everywhere in the window.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // While the list is open the editor stays open: the list taking the focus is no reason
        // to close it (the base delegate would commit and close on any focus loss).
        if (watched == m_editor && event->type() == QEvent::FocusOut && m_editor->completer()
            && m_editor->completer()->popup()->isVisible())
            return false;
        // Any event other than Enter or Return in this editor's own popup goes to the base
        // delegate filter.
        auto *popup = qobject_cast<QAbstractItemView *>(watched);
        if (!popup || event->type() != QEvent::KeyPress || !m_editor || m_editor->completer() == nullptr
            || m_editor->completer()->popup() != popup)
            return QStyledItemDelegate::eventFilter(watched, event);
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return QStyledItemDelegate::eventFilter(watched, event);
        QCompleter *completer = m_editor->completer();
        QModelIndex i = popup->currentIndex();
        // When no row is highlighted but exactly one completion is offered, that row is made
        // current: typing text that matches a single goods and pressing Enter takes that goods.
        if (!i.isValid() && completer->completionCount() == 1 && completer->setCurrentRow(0))
            i = completer->currentIndex();
        if (i.isValid())
            choose(m_editor, i);
        // The popup is closed and focus is given back to the editor. The same key is then posted
        // to the editor, so the grid's usual Enter handling moves on to the next cell.
        popup->hide();
        m_editor->window()->activateWindow();
        m_editor->setFocus();
        QCoreApplication::postEvent(m_editor, new QKeyEvent(QEvent::KeyPress, key->key(), Qt::NoModifier));
        // If focus has ended up outside the grid by the time this queued call runs, it is brought
        // back to the grid; the QPointer covers a grid destroyed in between.
        QMetaObject::invokeMethod(m_grid, [grid = QPointer<widgets::DBGrid>(m_grid)] {
            if (grid && !grid->isAncestorOf(QApplication::focusWidget()))
                grid->setFocus();
        }, Qt::QueuedConnection);
        // Returning true keeps the completer from handling this Enter as well.
        return true;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *edit = static_cast<QLineEdit *>(editor);
        // After a choice, the code set by choose stays in the editor; reloading the display text
        // would overwrite it before the id is written.
        if (edit->property("goodsId").isValid())
            return;
        edit->setText(index.data(Qt::DisplayRole).toString());
    }

    // When no goods was chosen, typed text is matched. An exact code match, ignoring case, wins at
    // once. Otherwise each item whose "code  name  spec" text contains the text counts: three
    // matches write nothing, one match writes that goods' id.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *edit = static_cast<QLineEdit *>(editor);
        QVariant id = edit->property("goodsId");
        if (!id.isValid()) {
            // Typed without choosing: an exact code, or the one goods the text matches.
            const QString text = edit->text().trimmed();
            // Empty text, or the code the cell already shows, leaves the cell unchanged.
            if (text.isEmpty() || text == index.data(Qt::DisplayRole).toString())
                return;
            rebuild();
            QString only;
            int matches = 0;
            for (int r = 0; r < m_items->rowCount(); ++r) {
                const QStandardItem *it = m_items->item(r);
                if (it->data(GoodsCodeRole).toString().compare(text, Qt::CaseInsensitive) == 0) {
                    only = it->data(GoodsIdRole).toString();
                    matches = 1;
                    break;
                }
                if (it->text().contains(text, Qt::CaseInsensitive)) {
                    only = it->data(GoodsIdRole).toString();
                    ++matches;
                }
            }
            // With no match or several matches, the cell keeps its old value.
            if (matches != 1)
                return;
            id = only;
        }
        // The callback runs only when the id actually changes, so choosing the same goods again
        // does not run it.
        const QString before = index.data(Qt::EditRole).toString();
        model->setData(index, id, Qt::EditRole);
        if (before != id.toString() && m_chosen)
            m_chosen();
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // The editor covers exactly the cell; the popup's width is set separately in createEditor.
        editor->setGeometry(option.rect);
    }

    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        // The editor is forgotten before it is destroyed, so later events and commitOpenEditor
        // find no editor.
        if (editor == m_editor)
            m_editor = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }

private:
    // Rebuilds only when the list is stale and the goods dataset is open. A closed dataset keeps
    // the old list and leaves the flag set, so the next call tries again. A missing SPECNAME
    // column (fs < 0) or an empty spec leaves out the third part of the text.
    void rebuild() const
    {
        if (!m_dirty || !m_goods || !m_goods->isOpen())
            return;
        m_items->clear();
        const int fi = m_goods->fieldIndex(QStringLiteral("GoodsID")), fc = m_goods->fieldIndex(QStringLiteral("CODE")),
                  fn = m_goods->fieldIndex(QStringLiteral("NAME")), fs = m_goods->fieldIndex(QStringLiteral("SPECNAME"));
        QList<QStandardItem *> rows;
        rows.reserve(m_goods->recordCount());
        for (int r = 0; r < m_goods->recordCount(); ++r) {
            const QString code = m_goods->valueAt(r, fc).toString();
            QString text = code + QStringLiteral("  ") + m_goods->valueAt(r, fn).toString();
            if (fs >= 0 && !m_goods->valueAt(r, fs).toString().isEmpty())
                text += QStringLiteral("  ") + m_goods->valueAt(r, fs).toString();
            auto *item = new QStandardItem(text);
            item->setData(m_goods->valueAt(r, fi), GoodsIdRole);
            item->setData(code, GoodsCodeRole);
            rows << item;
        }
        for (QStandardItem *it : rows)
            m_items->appendRow(it);
        m_dirty = false;
    }

    widgets::DBGrid *m_grid;
    QPointer<db::DataSet> m_goods;
    std::function<void()> m_chosen;
    QStandardItemModel *m_items;
    // Starts stale, so the first editor builds the list.
    mutable bool m_dirty = true;
    mutable QPointer<QLineEdit> m_editor;
    bool m_committing = false;
};

} // namespace

// The grid's own commit covers its ordinary editors; the goods editor is found by the object name
// installGoodsColumn gives its delegate. A read-only column has no delegate, so for it only the
// first step runs.
void commitGoodsEditor(widgets::DBGrid *grid)
{
    grid->commitEditor();
    if (auto *d = grid->findChild<QObject *>(QStringLiteral("GoodsColumnDelegate"), Qt::FindDirectChildrenOnly))
        static_cast<GoodsDelegate *>(d)->commitOpenEditor();
}

void installGoodsColumn(widgets::DBGrid *grid, db::DataSet *goods, bool readOnly, std::function<void()> chosen)
{
    // The lookup is set even when the column is read-only, so the cell still shows the CODE of the
    // stored id.
    grid->tableModel()->setLookup(QStringLiteral("GOODSID"), goods, QStringLiteral("GoodsID"), QStringLiteral("CODE"));
    if (readOnly)
        return;
    auto *delegate = new GoodsDelegate(grid, goods, std::move(chosen));
    delegate->setObjectName(QStringLiteral("GoodsColumnDelegate"));
    // Keeps the delegate on exactly one column, the current GOODSID column, and on none when
    // GOODSID is not shown (col < 0). If GOODSID moves from column 2 to 3, column 2 goes back to
    // the default delegate and column 3 gets this one.
    const auto place = [grid, delegate] {
        const int col = grid->tableModel()->columnOf(QStringLiteral("GOODSID"));
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->itemDelegateForColumn(c) == delegate && c != col)
                grid->setItemDelegateForColumn(c, nullptr);
        if (col >= 0)
            grid->setItemDelegateForColumn(col, delegate);
    };
    place();
    // Placement runs again on every column change; the connection ends when the delegate is
    // destroyed.
    QObject::connect(grid->tableModel(), &widgets::DataSetTableModel::columnsChanged, delegate, place);
}

} // namespace sd::bills
