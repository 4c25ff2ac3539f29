#pragma once
#include "widgets/DataSetTableModel.h"
#include "widgets/FooterBar.h"
#include <QHash>
#include <QPointer>
#include <QTableView>
#include <functional>

namespace sd::widgets {

class GridDelegate;

// A grid over a data source: one line per dataset row, the chosen columns with their captions
// and widths in characters, the current line following the dataset's cursor and the other way
// round, and an optional footer line under the columns (texts set by the window, or sums).
//
// Cells are edited in place when the grid is not read-only and the data source allows it
// (see DataSetTableModel). A column can have its own in-cell editor: a date picker, a lookup
// list or a pick box. An open cell editor writes its value when the dataset posts.
class DBGrid : public WithFooter<QTableView> {
    Q_OBJECT
public:
    explicit DBGrid(QWidget *parent = nullptr);
    explicit DBGrid(DataSource *source, QWidget *parent = nullptr);
    ~DBGrid() override;

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_model->dataSource(); }
    DataSetTableModel *tableModel() const { return m_model; }

    void setColumns(const QList<Column> &columns) { m_model->setColumns(columns); }
    void addColumn(const QString &field, const QString &caption = {}, int width = 0)
    {
        m_model->addColumn(field, caption, width);
    }
    // The field of the current column, empty when there is none.
    QString currentField() const;
    void setCurrentField(const QString &field);

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_model->isReadOnly(); }

    // In-cell editors of a column.
    void setDateColumn(const QString &field);
    // The cell shows the list's display text for its value and edits with a drop-down list.
    void setLookupColumn(const QString &field, db::DataSet *list, const QString &keyField,
                         const QString &displayField, const QList<Column> &listColumns = {});
    // The cell edits with a pick box; its button runs the handler and emits pickClicked().
    void setPickColumn(const QString &field, std::function<void()> handler = {});

    // Writes the value of an open cell editor into the dataset.
    void commitEditor();

signals:
    void pickClicked(const QString &field);

private:
    friend class GridDelegate;
    struct EditorSpec {
        enum Kind { Text, Date, Lookup, Pick } kind = Text;
        QPointer<db::DataSet> list;
        QString keyField, displayField;
        QList<Column> listColumns;
        std::function<void()> handler;
    };
    const EditorSpec *editorSpec(const QString &field) const;
    void runPick(const QString &field);
    void applyWidths();
    void applyEditTriggers();

    DataSetTableModel *m_model;
    GridDelegate *m_delegate;
    QHash<QString, EditorSpec> m_editors;   // by upper-case field
    QHash<QString, int> m_userWidths;       // widths the operator dragged, by upper-case field
    QPointer<DataSource> m_watched;
    bool m_applyingWidths = false;
};

} // namespace sd::widgets
