// Model adapters and data-aware widgets over in-memory datasets.
#include "db/DataSet.h"
#include "widgets/DBDatePicker.h"
#include "widgets/DBEdit.h"
#include "widgets/DBGrid.h"
#include "widgets/DBLookupCombo.h"
#include "widgets/DBPickBox.h"
#include "widgets/DBTreeList.h"
#include "widgets/DataSetTableModel.h"
#include "widgets/DataSetTreeModel.h"
#include "widgets/DataSource.h"
#include "widgets/FooterBar.h"
#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace sd::db;
using namespace sd::widgets;

namespace {

// Goods lines: id, code, name, quantity, price.
void loadGoods(DataSet &ds)
{
    // Row order matters to later tests: records 0 to 2 carry codes A01, A02 and B01. QTY sums to
    // 10 + 4 + 1.5 = 15.5 and PRICE to 2.5 + 3 + 60 = 65.5, which the footer test checks. Calling
    // this again on an open dataset replaces its rows.
    ds.loadRows({QStringLiteral("GOODSID"), QStringLiteral("CODE"), QStringLiteral("NAME"), QStringLiteral("QTY"),
                  QStringLiteral("PRICE")},
                 {{1, QStringLiteral("A01"), QStringLiteral("大米"), 10.0, 2.5},
                  {2, QStringLiteral("A02"), QStringLiteral("面粉"), 4.0, 3.0},
                  {3, QStringLiteral("B01"), QStringLiteral("食用油"), 1.5, 60.0}});
}

// Category rows: code, name, parent code, quantity.
void loadTree(DataSet &ds, const QList<QVariantList> &rows)
{
    // Each row must give its values in this column order: code, name, parent code, quantity.
    ds.loadRows({QStringLiteral("LCODE"), QStringLiteral("NAME"), QStringLiteral("PREVNO"), QStringLiteral("QTY")}, rows);
}

// The tree as text: keys in display order, children in brackets.
QString shape(const DataSetTreeModel &m, const QModelIndex &parent = {})
{
    // Parts are gathered per level and joined by single spaces. A node with an empty key adds an
    // empty part, which shows as a trailing space, as in "0001[0004] 0003 ".
    QStringList parts;
    // Recursing through rowCount of each child index walks the whole tree depth-first, whether or
    // not a view has the branch collapsed.
    for (int r = 0; r < m.rowCount(parent); ++r) {
        const QModelIndex i = m.index(r, 0, parent);
        // The key is read through the record behind the index, so the text shows which dataset row
        // sits at each place, not what the display column holds.
        QString s = m.keyOf(m.recordOf(i));
        if (m.rowCount(i) > 0)
            s += QLatin1Char('[') + shape(m, i) + QLatin1Char(']');
        parts << s;
    }
    return parts.join(QLatin1Char(' '));
}

// Types text the way an input method delivers it (QTest::keyClicks takes Latin-1 only).
void typeText(QWidget *widget, const QString &text)
{
    // Each character goes as its own press and release pair.
    for (const QChar ch : text) {
        // Key code 0 with the character as event text makes the widget see only committed text, so
        // non-Latin-1 characters reach it as they would from an input method.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(widget, &release);
    }
}

// For its lifetime this installs a process-wide DataSource error handler that records each
// message's first argument. Declared first in a test, it is destroyed last, after the widgets that
// could still report through the captured pointer.
struct ErrorCatcher {
    QStringList messages;
    ErrorCatcher()
    {
        DataSource::setErrorHandler([this](const QString &m, const QString &) { messages << m; });
    }
    // Resetting to an empty handler keeps later tests from writing into a destroyed catcher.
    ~ErrorCatcher() { DataSource::setErrorHandler({}); }
};

} // namespace

// QTest runs each private slot as a test. A slot ending in _data supplies the rows for the slot of
// the same name, read there with QFETCH.
class TstWidgets : public QObject {
    Q_OBJECT

private slots:
    void tableModelTracksDataSet();
    void tableModelColumns();
    void setDataFollowsAutoEdit_data();
    void setDataFollowsAutoEdit();
    void viewAndCursorFollowEachOther();
    void failedPostKeepsViewOnRow();
    void treeModelPlacesRows_data();
    void treeModelPlacesRows();
    void treeModelFollowsChanges();
    void footersShowTextsAndSums();
    void editAcceptsInputOnlyWhenRowCanChange();
    void editWritesPendingTextOnPost();
    void lookupComboShowsAndWritesKey();
    void datePickerReadsAndWritesTextDates();
    void pickBoxRunsHandlerAndWritesThroughSource();
    void gridCellEditorsCommitOnPost();
};

void TstWidgets::tableModelTracksDataSet()
{
    DataSet ds;
    loadGoods(ds);
    DataSource source(&ds);
    DataSetTableModel model(&source);
    // With QtTest reporting, any insert, remove or reset signal the model sends out of order fails
    // the running test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    QCOMPARE(model.rowCount(), 3);
    // Appending and posting through the dataset alone must grow the model, with the new row last
    // (index 3).
    ds.append();
    ds.setValue(QStringLiteral("NAME"), QStringLiteral("白糖"));
    ds.post();
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.index(3, model.columnOf(QStringLiteral("NAME"))).data().toString(), QStringLiteral("白糖"));

    ds.moveTo(0);
    // An inserted row is visible before it is posted. Cancel must take it out again, leaving A01
    // back at row 0.
    ds.insert();
    QCOMPARE(model.rowCount(), 5);
    ds.cancel();
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("A01"));

    ds.moveTo(1);
    // Removing A02 (row 1) shifts B01 up into row 1.
    ds.remove();
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("B01"));

    ds.edit();
    ds.setValue(QStringLiteral("CODE"), QStringLiteral("B99"));
    // An unposted edit shows in the model at once, and cancel restores the stored value.
    QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("B99"));
    ds.cancel();
    QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("B01"));

    // Changes made with controls disabled arrive in one reset.
    ds.disableControls();
    // These changes come while controls are disabled, so the model only catches up when
    // enableControls is called.
    ds.append();
    ds.post();
    ds.enableControls();
    QCOMPARE(model.rowCount(), ds.recordCount());

    // A closed dataset yields no rows, and loading rows again refills the same model.
    ds.close();
    QCOMPARE(model.rowCount(), 0);
    loadGoods(ds);
    QCOMPARE(model.rowCount(), 3);

    DataSet other;
    other.loadRows({QStringLiteral("X")}, {{1}, {2}});
    // Switching the source's dataset rebuilds both rows and columns from the new dataset: two
    // rows, one field X.
    source.setDataSet(&other);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.columnCount(), 1);
}

void TstWidgets::tableModelColumns()
{
    DataSet ds;
    loadGoods(ds);
    // A hidden field is left out of the default column list, so CODE becomes column 0.
    ds.fieldByName(QStringLiteral("GOODSID")).visible = false;
    ds.fieldByName(QStringLiteral("NAME")).displayLabel = QStringLiteral("货品名称");
    ds.fieldByName(QStringLiteral("PRICE")).displayFormat = QStringLiteral("#,##0.00");
    ds.fieldByName(QStringLiteral("PRICE")).displayWidth = 9;
    DataSource source(&ds);
    DataSetTableModel model(&source);

    // No columns chosen: every visible field, captions from the display labels.
    QStringList captions;
    for (int c = 0; c < model.columnCount(); ++c)
        captions << model.headerData(c, Qt::Horizontal).toString();
    QCOMPARE(captions, QStringList({"CODE", "货品名称", "QTY", "PRICE"}));
    // The width role on the horizontal header returns the field's displayWidth when no column list
    // is set.
    QCOMPARE(model.headerData(3, Qt::Horizontal, WidthRole).toInt(), 9);
    // The display role applies displayFormat ("#,##0.00" turns 60 into "60.00"). The edit role
    // returns the raw double.
    QCOMPARE(model.index(2, 3).data().toString(), QStringLiteral("60.00"));
    QCOMPARE(model.index(2, 3).data(Qt::EditRole).toDouble(), 60.0);
    // Numeric columns ask for right alignment.
    QVERIFY(model.index(0, 3).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);

    // Chosen columns, in their order, with their own captions and widths; a field the dataset
    // lacks still gets its column, empty.
    model.setColumns({{QStringLiteral("name"), QStringLiteral("名称"), 30}, {QStringLiteral("CODE"), {}, 0},
                      {QStringLiteral("NOSUCH"), QStringLiteral("缺"), 0}});
    // Three specs give three columns. Fields are matched case-insensitively ("name" finds NAME),
    // and an empty caption falls back to the field name. NOSUCH gets a column that shows an empty
    // string.
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("名称"));
    QCOMPARE(model.headerData(0, Qt::Horizontal, WidthRole).toInt(), 30);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("CODE"));
    QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("面粉"));
    QCOMPARE(model.index(1, 2).data().toString(), QString());
    // columnOf matches case-insensitively and returns the position among the chosen columns, not
    // the field's index in the dataset.
    QCOMPARE(model.columnOf(QStringLiteral("code")), 1);

    // Chosen columns survive a re-open; the lookup column shows the list's names.
    DataSet units;
    units.loadRows({QStringLiteral("ID"), QStringLiteral("UNITNAME")}, {{1, QStringLiteral("袋")}, {3, QStringLiteral("桶")}});
    // Columns and lookup are set before the reload, so they must survive loadRows replacing the
    // dataset's contents.
    model.setColumns({{QStringLiteral("GOODSID"), QStringLiteral("单位"), 0}});
    model.setLookup(QStringLiteral("GOODSID"), &units, QStringLiteral("ID"), QStringLiteral("UNITNAME"));
    loadGoods(ds);
    QCOMPARE(model.columnCount(), 1);
    // GOODSID 1 is found in units by ID, so its UNITNAME is shown.
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("袋"));
    // GOODSID 2 has no match, so the raw value is shown as text.
    QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("2")); // not in the list
    // Reloading the lookup list updates the shown text with no change to the goods dataset.
    units.loadRows({QStringLiteral("ID"), QStringLiteral("UNITNAME")}, {{2, QStringLiteral("箱")}});
    QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("箱"));
}

void TstWidgets::setDataFollowsAutoEdit_data()
{
    QTest::addColumn<bool>("autoEdit");
    QTest::addColumn<int>("editingRow"); // -1: browsing
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("recNoAfter");

    // With auto edit, setData on browsed row 1 moves the cursor there and starts an edit. With
    // auto edit off, a refusal leaves the cursor on row 0.
    QTest::newRow("auto edit, browsing") << true << -1 << 1 << true << 1;
    QTest::newRow("no auto edit, browsing") << false << -1 << 1 << false << 0;
    // Without auto edit, only the row already in Edit takes the change.
    QTest::newRow("no auto edit, editing this row") << false << 1 << 1 << true << 1;
    QTest::newRow("no auto edit, editing another row") << false << 0 << 1 << false << 0;
    // With auto edit, the cursor leaves edited row 0 for row 1, which then takes the edit.
    QTest::newRow("auto edit, editing another row") << true << 0 << 1 << true << 1;
}

void TstWidgets::setDataFollowsAutoEdit()
{
    QFETCH(bool, autoEdit);
    QFETCH(int, editingRow);
    QFETCH(int, row);
    QFETCH(bool, accepted);
    QFETCH(int, recNoAfter);

    DataSet ds;
    loadGoods(ds);
    DataSource source(&ds);
    source.setAutoEdit(autoEdit);
    DataSetTableModel model(&source);
    const int name = model.columnOf(QStringLiteral("NAME"));
    // A row index of -1 leaves the dataset browsing. Otherwise that row is put into Edit before
    // the model is asked.
    if (editingRow >= 0) {
        ds.moveTo(editingRow);
        ds.edit();
    }
    // valueAt reads the row without moving the cursor, so the recNo check below sees only what
    // setData did.
    const QString before = ds.valueAt(row, ds.fieldIndex(QStringLiteral("NAME"))).toString();

    // The editable flag must agree with what setData then does, so views never open an editor that
    // will be refused.
    QCOMPARE(bool(model.flags(model.index(row, name)) & Qt::ItemIsEditable), accepted);
    QCOMPARE(model.setData(model.index(row, name), QStringLiteral("新名称")), accepted);
    QCOMPARE(ds.recNo(), recNoAfter);
    QCOMPARE(ds.valueAt(row, ds.fieldIndex(QStringLiteral("NAME"))).toString(),
             accepted ? QStringLiteral("新名称") : before);
    // A refused change leaves an existing edit in place, so the state is Edit whenever a row was
    // already being edited.
    QCOMPARE(ds.state(), accepted || editingRow >= 0 ? DataSetState::Edit : DataSetState::Browse);
}

void TstWidgets::viewAndCursorFollowEachOther()
{
    DataSet ds;
    loadGoods(ds);
    DataSource source(&ds);
    QTableView view;
    DataSetTableModel model(&source);
    view.setModel(&model);
    // Binding ties the view's current index to the dataset cursor in both directions and starts
    // the view on record 0.
    model.bindView(&view);
    QCOMPARE(view.currentIndex().row(), 0);

    view.setCurrentIndex(model.index(2, 1));
    QCOMPARE(ds.recNo(), 2);
    // When the dataset moves, the view changes only its row and keeps the column it had.
    ds.moveTo(1);
    QCOMPARE(view.currentIndex().row(), 1);
    QCOMPARE(view.currentIndex().column(), 1); // the column stays

    // Removing the current row must not let the view's own re-pointing move the dataset.
    ds.moveTo(2);
    // Removing the last row (2) puts the dataset on row 1. The view must follow that and not push
    // its own choice back into the dataset.
    ds.remove();
    QCOMPARE(ds.recNo(), 1);
    QCOMPARE(view.currentIndex().row(), 1);
    ds.moveTo(0);
    // Removing row 0 leaves A02 as the new row 0, and the cursor stays at 0.
    ds.remove();
    QCOMPARE(ds.recNo(), 0);
    QCOMPARE(ds.text(QStringLiteral("CODE")), QStringLiteral("A02"));
    QCOMPARE(view.currentIndex().row(), 0);

    // Insert puts the new row at the cursor (row 0), and after cancel the view stays at row 0.
    ds.insert();
    QCOMPARE(view.currentIndex().row(), 0);
    ds.cancel();
    QCOMPARE(view.currentIndex().row(), 0);

    // A reload sets the view back to row 0. last() then moves it to row 2.
    loadGoods(ds);
    QCOMPARE(view.currentIndex().row(), 0);
    ds.last();
    QCOMPARE(view.currentIndex().row(), 2);
}

void TstWidgets::failedPostKeepsViewOnRow()
{
    ErrorCatcher errors;
    DataSet ds;
    loadGoods(ds);
    // An empty NAME makes the hook throw a DbError, which makes the post fail.
    ds.beforePost = [](DataSet &d) {
        if (d.text(QStringLiteral("NAME")).isEmpty())
            throw DbError(ErrorKind::Constraint, QStringLiteral("货品名称不能为空"));
    };
    DataSource source(&ds);
    DBGrid grid(&source);
    ds.edit();
    ds.setValue(QStringLiteral("NAME"), QString());

    // Moving the grid to row 2 makes the dataset try to post the edited row 0. The failed post
    // must report the message exactly once, keep record 0 in Edit, and take the grid back to row
    // 0.
    grid.setCurrentIndex(grid.tableModel()->index(2, 0));
    QCOMPARE(errors.messages, QStringList{QStringLiteral("货品名称不能为空")});
    QCOMPARE(ds.recNo(), 0);
    QCOMPARE(ds.state(), DataSetState::Edit);
    // QTRY_COMPARE runs the event loop while it waits, so the grid's return to row 0 may come in a
    // later event.
    QTRY_COMPARE(grid.currentIndex().row(), 0);
}

void TstWidgets::treeModelPlacesRows_data()
{
    QTest::addColumn<QList<QVariantList>>("rows");
    QTest::addColumn<QVariant>("root");
    QTest::addColumn<QString>("expected");

    // Each row is code, "名" plus code as name, parent code, and quantity 1.0.
    auto row = [](const char *code, const char *parent) {
        return QVariantList{QString::fromLatin1(code), QStringLiteral("名") + QString::fromLatin1(code),
                            QString::fromLatin1(parent), 1.0};
    };
    // Children keep dataset order under their parent: 0002 before 0005 under 0001, and 0004 under
    // 0002.
    QTest::newRow("levels, dataset order")
        << QList<QVariantList>{row("0001", "0000"), row("0002", "0001"), row("0003", "0000"), row("0004", "0002"),
                               row("0005", "0001")}
        << QVariant(QStringLiteral("0000")) << QStringLiteral("0001[0002[0004] 0005] 0003");
    // Placement does not depend on a parent appearing before its children.
    QTest::newRow("child before its parent")
        << QList<QVariantList>{row("0002", "0001"), row("0001", "0000")} << QVariant(QStringLiteral("0000"))
        << QStringLiteral("0001[0002]");
    // A parent code that matches no key (0099) and a row that names itself as parent both put the
    // row at the top level.
    QTest::newRow("orphan and own parent go to the top")
        << QList<QVariantList>{row("0001", "0000"), row("0002", "0099"), row("0003", "0003")}
        << QVariant(QStringLiteral("0000")) << QStringLiteral("0001 0002 0003");
    // No row has the root as parent, so the cycle is broken at the first row in dataset order
    // (0001). Its cycle partner 0002 and that node's child 0003 hang below it.
    QTest::newRow("two-node cycle")
        << QList<QVariantList>{row("0001", "0002"), row("0002", "0001"), row("0003", "0002")}
        << QVariant(QStringLiteral("0000")) << QStringLiteral("0001[0002[0003]]");
    // The cycle 0005, 0006, 0007 is broken at 0005, which goes to the top. 0009 and 0007 are its
    // children in dataset order, and 0006 sits under 0007.
    QTest::newRow("cycle entered from outside")
        << QList<QVariantList>{row("0009", "0005"), row("0005", "0006"), row("0006", "0007"), row("0007", "0005")}
        << QVariant(QStringLiteral("0000")) << QStringLiteral("0005[0009 0007[0006]]");
    // With a null root, both an empty string and a null parent count as top-level parents.
    QTest::newRow("NULL root takes empty parents")
        << QList<QVariantList>{row("0001", ""), {QStringLiteral("0002"), QStringLiteral("x"), QVariant(), 1.0},
                               row("0003", "0001")}
        << QVariant() << QStringLiteral("0001[0003] 0002");
    // The root -1 matches the numeric parent of 0001. The integer 1 does not match the key text
    // 0001, so 0002 is placed at the top too.
    QTest::newRow("numeric parent, root -1")
        << QList<QVariantList>{{QStringLiteral("0001"), QStringLiteral("a"), -1, 1.0},
                               {QStringLiteral("0002"), QStringLiteral("b"), 1, 1.0}}
        << QVariant(-1) << QStringLiteral("0001 0002");
}

void TstWidgets::treeModelPlacesRows()
{
    QFETCH(QList<QVariantList>, rows);
    QFETCH(QVariant, root);
    QFETCH(QString, expected);

    DataSet ds;
    DataSource source(&ds);
    DataSetTreeModel model(&source);
    // Key, parent, root and columns are all set before any rows exist, so the tree is built by the
    // load itself while the tester checks its signals.
    model.setKeyField(QStringLiteral("LCODE"));
    model.setParentField(QStringLiteral("PREVNO"));
    model.setRootValue(root);
    model.setColumns({{QStringLiteral("LCODE"), QStringLiteral("类别编码"), 0}, {QStringLiteral("NAME"), QStringLiteral("类别名称"), 0}});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    loadTree(ds, rows);
    QCOMPARE(shape(model), expected);
    // Every record, cycle members included, gets a node, and the index for column 1 maps back to
    // the same record.
    for (int r = 0; r < ds.recordCount(); ++r)
        QCOMPARE(model.recordOf(model.indexOfRecord(r, 1)), r);
}

void TstWidgets::treeModelFollowsChanges()
{
    DataSet ds;
    loadTree(ds, {{QStringLiteral("0001"), QStringLiteral("食品"), QStringLiteral("0000"), 1.0},
                  {QStringLiteral("0002"), QStringLiteral("饮料"), QStringLiteral("0000"), 2.0},
                  {QStringLiteral("0003"), QStringLiteral("啤酒"), QStringLiteral("0002"), 3.0},
                  {QStringLiteral("0004"), QStringLiteral("茶叶"), QStringLiteral("0002"), 4.0}});
    DataSource source(&ds);
    DBTreeList tree(&source);
    tree.setKeyField(QStringLiteral("LCODE"));
    tree.setParentField(QStringLiteral("PREVNO"));
    tree.setRootValue(QStringLiteral("0000"));
    tree.setColumns({{QStringLiteral("LCODE"), QStringLiteral("类别编码"), 0}, {QStringLiteral("NAME"), QStringLiteral("类别名称"), 0}});
    DataSetTreeModel &model = *tree.treeModel();
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Unsorted siblings follow dataset order.
    QCOMPARE(shape(model), QStringLiteral("0001 0002[0003 0004]"));

    // Siblings sorted by name in Chinese (pinyin) order: 茶叶 cha before 啤酒 pi.
    tree.setSortField(QStringLiteral("NAME"));
    // Sorting reorders only within each sibling list. Ascending keeps 0001 before 0002, and
    // descending flips both levels.
    QCOMPARE(shape(model), QStringLiteral("0001 0002[0004 0003]"));
    tree.setSortField(QStringLiteral("NAME"), Qt::DescendingOrder);
    QCOMPARE(shape(model), QStringLiteral("0002[0003 0004] 0001"));
    // An empty sort field returns to dataset order.
    tree.setSortField({});

    // The cursor follows the tree and back, also into collapsed branches.
    tree.collapseAll();
    // Record 3 lies in the collapsed branch of 0002, yet the tree's current index must still
    // resolve to it.
    ds.moveTo(3);
    QCOMPARE(model.recordOf(tree.currentIndex()), 3);
    // Picking a node in the tree moves the dataset cursor to its record.
    tree.setCurrentIndex(model.indexOfRecord(0));
    QCOMPARE(ds.recNo(), 0);

    // A posted parent change moves the node; the collapsed state of others is kept.
    ds.moveTo(3);
    ds.edit();
    ds.setValue(QStringLiteral("PREVNO"), QStringLiteral("0001"));
    ds.post();
    // After the post, 0004 moves under 0001, and the current node stays on record 3.
    QCOMPARE(shape(model), QStringLiteral("0001[0004] 0002[0003]"));
    QCOMPARE(model.recordOf(tree.currentIndex()), 3);

    // Deleting a parent leaves its children at the top.
    ds.moveTo(1);
    // Removing 0002 leaves 0003 with a parent code that matches no key, so it moves to the top.
    ds.remove();
    QCOMPARE(shape(model), QStringLiteral("0001[0004] 0003"));

    // A node inserted without a parent shows at the top until it is given one.
    ds.append();
    // The appended row has no key or parent yet, so it sits at the top as an empty key, which
    // shape shows as a trailing space.
    QCOMPARE(shape(model), QStringLiteral("0001[0004] 0003 "));
    ds.setValue(QStringLiteral("LCODE"), QStringLiteral("0005"));
    ds.setValue(QStringLiteral("PREVNO"), QStringLiteral("0003"));
    ds.post();
    // Once posted, the new row sits under 0003, and the tree's current node still follows the
    // dataset cursor.
    QCOMPARE(shape(model), QStringLiteral("0001[0004] 0003[0005]"));
    QCOMPARE(model.recordOf(tree.currentIndex()), ds.recNo());
}

void TstWidgets::footersShowTextsAndSums()
{
    DataSet ds;
    loadGoods(ds);
    // No format is given for the QTY sum below, so its footer uses this field display format: 15.5
    // becomes "15.5000".
    ds.fieldByName(QStringLiteral("QTY")).displayFormat = QStringLiteral("0.0000");
    DataSource source(&ds);
    DBGrid grid(&source);
    grid.setColumns({{QStringLiteral("NAME"), QStringLiteral("货品名称"), 20}, {QStringLiteral("QTY"), QStringLiteral("数量"), 10},
                     {QStringLiteral("PRICE"), QStringLiteral("单价"), 10}});
    grid.setFooterVisible(true);
    grid.setFooterText(QStringLiteral("NAME"), QStringLiteral("合计"));
    grid.setFooterSum(QStringLiteral("QTY"));
    // An explicit format takes precedence: the PRICE sum 65.5 shows as "65.50".
    grid.setFooterSum(QStringLiteral("PRICE"), QStringLiteral("#,##0.00"));
    grid.resize(500, 200);
    grid.show();
    // Footer geometry is compared below, so the window must be laid out and exposed first.
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    // Footer cells are looked up by field name case-insensitively.
    QCOMPARE(grid.footerText(QStringLiteral("name")), QStringLiteral("合计"));
    QCOMPARE(grid.footerText(QStringLiteral("QTY")), QStringLiteral("15.5000"));
    QCOMPARE(grid.footerText(QStringLiteral("PRICE")), QStringLiteral("65.50"));

    // Sums include an unposted appended row: 15.5 + 0.25 = 15.75, and 65.5 + 1000 = 1065.5, shown
    // with a thousands separator.
    ds.append();
    ds.setValue(QStringLiteral("QTY"), 0.25);
    ds.setValue(QStringLiteral("PRICE"), 1000.0);
    QCOMPARE(grid.footerSum(QStringLiteral("QTY")), 15.75);
    QCOMPARE(grid.footerText(QStringLiteral("PRICE")), QStringLiteral("1,065.50"));
    // Cancel drops the new row. Removing row 0 takes away QTY 10, leaving 4 + 1.5 = 5.5.
    ds.cancel();
    ds.moveTo(0);
    ds.remove();
    QCOMPARE(grid.footerSum(QStringLiteral("QTY")), 5.5);

    // The cells sit under their columns, also after a resize, and the footer below the rows.
    grid.horizontalHeader()->resizeSection(0, 180);
    // After the first section is widened, footer cell 1 must still start where header section 1
    // starts in the viewport and be just as wide.
    FooterBar *footer = grid.footer();
    QCOMPARE(footer->cellRect(1).left(), grid.horizontalHeader()->sectionViewportPosition(1));
    QCOMPARE(footer->cellRect(1).width(), grid.horizontalHeader()->sectionSize(1));
    QVERIFY(footer->isVisible());
    // QRect::bottom() is the last pixel row, so +1 places the footer directly under the viewport.
    QCOMPARE(footer->geometry().top(), grid.viewport()->geometry().bottom() + 1);
    QCOMPARE(footer->x(), grid.viewport()->x());

    // The tree list sums every row, collapsed or not.
    DataSet cats;
    // The two QTY values give 1.5 + 2 = 3.5 while the child is collapsed. Posting 4.0 for the
    // child gives 1.5 + 4 = 5.5.
    loadTree(cats, {{QStringLiteral("0001"), QStringLiteral("食品"), QStringLiteral("0000"), 1.5},
                    {QStringLiteral("0002"), QStringLiteral("大米"), QStringLiteral("0001"), 2.0}});
    DataSource catSource(&cats);
    DBTreeList tree(&catSource);
    tree.setKeyField(QStringLiteral("LCODE"));
    tree.setParentField(QStringLiteral("PREVNO"));
    tree.setRootValue(QStringLiteral("0000"));
    tree.setFooterVisible(true);
    tree.setFooterSum(QStringLiteral("QTY"), QStringLiteral("0.00"));
    tree.collapseAll();
    QCOMPARE(tree.footerText(QStringLiteral("QTY")), QStringLiteral("3.50"));
    cats.moveTo(1);
    cats.edit();
    cats.setValue(QStringLiteral("QTY"), 4.0);
    cats.post();
    QCOMPARE(tree.footerText(QStringLiteral("QTY")), QStringLiteral("5.50"));
}

void TstWidgets::editAcceptsInputOnlyWhenRowCanChange()
{
    DataSet ds;
    loadGoods(ds);
    DataSource source(&ds);
    source.setAutoEdit(false);
    // Each DBEdit shows its field on the dataset's current row, here row 0.
    DBEdit name(&source, QStringLiteral("NAME"));
    DBEdit qty(&source, QStringLiteral("QTY"));
    QCOMPARE(name.text(), QStringLiteral("大米"));

    // Browsing without auto edit: typing changes nothing and starts nothing.
    QVERIFY(name.isReadOnly());
    // typeText sends text-only key events, so a read-only edit ignores them and the dataset stays
    // in Browse.
    typeText(&name, QStringLiteral("x"));
    QCOMPARE(name.text(), QStringLiteral("大米"));
    QCOMPARE(ds.state(), DataSetState::Browse);

    // "修改" puts the row into edit state: now the edit accepts input; Escape takes it back.
    ds.edit();
    // Once the dataset is in Edit, the widget becomes writable even with auto edit off.
    QVERIFY(!name.isReadOnly());
    typeText(&name, QStringLiteral("x"));
    // Typed text is held in the widget and not yet written to the field.
    QVERIFY(name.hasPendingEdit());
    // Escape throws the pending text away and shows the stored value again.
    QTest::keyClick(&name, Qt::Key_Escape);
    QCOMPARE(name.text(), QStringLiteral("大米"));
    ds.cancel();
    QVERIFY(name.isReadOnly());

    // With auto edit on, the first keystroke starts the edit; Enter writes the field.
    source.setAutoEdit(true);
    // Turning auto edit on makes the browsing edit writable at once, with no dataset state change.
    QVERIFY(!name.isReadOnly());
    // With the cursor at the end, the typed character appends: 大米 plus 粉 becomes 大米粉.
    name.setCursorPosition(name.text().size());
    typeText(&name, QStringLiteral("粉"));
    QCOMPARE(ds.state(), DataSetState::Edit);
    QTest::keyClick(&name, Qt::Key_Return);
    QCOMPARE(ds.text(QStringLiteral("NAME")), QStringLiteral("大米粉"));

    // Numeric fields take numbers only; an emptied number is NULL.
    qty.selectAll();
    // A numeric field rejects the letters, so only "1.5" remains.
    typeText(&qty, QStringLiteral("a1.5b"));
    QCOMPARE(qty.text(), QStringLiteral("1.5"));
    // commit returns whether the text was written to the field.
    QVERIFY(qty.commit());
    QCOMPARE(ds.value(QStringLiteral("QTY")).toDouble(), 1.5);
    qty.selectAll();
    // Deleting the selected text and committing stores a null value, not zero.
    QTest::keyClick(&qty, Qt::Key_Delete);
    QVERIFY(qty.commit());
    QVERIFY(ds.value(QStringLiteral("QTY")).isNull());

    // Moving to another row shows it; a read-only field stays read-only.
    ds.post();
    // The flag is set before this edit is built. The CODE edit stays read-only even though auto
    // edit is on.
    ds.fieldByName(QStringLiteral("CODE")).readOnly = true;
    DBEdit code(&source, QStringLiteral("CODE"));
    // Moving the cursor refreshes every bound edit to the new row.
    ds.moveTo(2);
    QCOMPARE(name.text(), QStringLiteral("食用油"));
    QCOMPARE(code.text(), QStringLiteral("B01"));
    QVERIFY(code.isReadOnly());
}

void TstWidgets::editWritesPendingTextOnPost()
{
    // The operator types and presses "保存" on a toolbar, which does not take the focus.
    DataSet ds;
    // Auto edit is off, so the explicit edit() is what makes both widgets writable.
    loadGoods(ds);
    DataSource source(&ds);
    source.setAutoEdit(false);
    DBEdit name(&source, QStringLiteral("NAME"));
    DBEdit price(&source, QStringLiteral("PRICE"));
    ds.edit();
    name.selectAll();
    typeText(&name, QStringLiteral("粳米"));
    price.selectAll();
    typeText(&price, QStringLiteral("3.75"));
    // Neither text has been committed yet, so the dataset still holds the old name.
    QCOMPARE(ds.text(QStringLiteral("NAME")), QStringLiteral("大米")); // not yet written
    // Posting collects the pending text of every bound edit, NAME and PRICE alike, before writing
    // the row.
    ds.post();
    QCOMPARE(ds.text(QStringLiteral("NAME")), QStringLiteral("粳米"));
    QCOMPARE(ds.value(QStringLiteral("PRICE")).toDouble(), 3.75);
    // After the post nothing is pending, and with auto edit off the browsing row is read-only
    // again.
    QVERIFY(!name.hasPendingEdit());
    QVERIFY(name.isReadOnly());

    // Moving to another row while editing posts, and so writes, too.
    ds.edit();
    name.selectAll();
    typeText(&name, QStringLiteral("籼米"));
    // next() posts row 0 first, so the typed name lands in record 0. The edit then shows row 1.
    ds.next();
    QCOMPARE(ds.valueAt(0, ds.fieldIndex(QStringLiteral("NAME"))).toString(), QStringLiteral("籼米"));
    QCOMPARE(name.text(), QStringLiteral("面粉"));
}

void TstWidgets::lookupComboShowsAndWritesKey()
{
    DataSet types;
    types.loadRows({QStringLiteral("LCODE"), QStringLiteral("NAME")},
                   {{QStringLiteral("0001"), QStringLiteral("食品")}, {QStringLiteral("0002"), QStringLiteral("饮料")}});
    DataSet ds;
    // Record 0 has parent 0002, which the list holds. Record 1 has parent 0000, which the list
    // lacks until it is reloaded below.
    loadTree(ds, {{QStringLiteral("0003"), QStringLiteral("茶叶"), QStringLiteral("0002"), 1.0},
                  {QStringLiteral("0004"), QStringLiteral("顶级"), QStringLiteral("0000"), 1.0}});
    DataSource source(&ds);
    source.setAutoEdit(false);
    DBLookupCombo box;
    // The list matches its LCODE against the data field and shows NAME. The last argument gives
    // the columns of the drop-down list.
    box.setListSource(&types, QStringLiteral("LCODE"), QStringLiteral("NAME"),
                      {{QStringLiteral("NAME"), QStringLiteral("类别名称"), 20}});
    box.setDataSource(&source);
    box.setDataField(QStringLiteral("PREVNO"));
    // PREVNO 0002 on the current row is looked up in the list and shown by name.
    QCOMPARE(box.currentText(), QStringLiteral("饮料"));
    QCOMPARE(box.count(), 2);

    // Browsing without auto edit: a choice is refused and nothing changes.
    QVERIFY(box.isReadOnly());
    // Emitting activated stands for a user choice. While read-only, the choice is refused and the
    // display goes back to the field's value.
    emit box.activated(0);
    QCOMPARE(ds.text(QStringLiteral("PREVNO")), QStringLiteral("0002"));
    QCOMPARE(box.currentText(), QStringLiteral("饮料"));
    QCOMPARE(ds.state(), DataSetState::Browse);

    // Editing: the chosen row's key goes into the field.
    ds.edit();
    QVERIFY(!box.isReadOnly());
    QSignalSpy chosen(&box, &DBLookupCombo::keyChosen);
    // Setting the index and then emitting activated is what a real selection does. The chosen
    // row's key 0001 is written to PREVNO, and keyChosen fires once.
    box.setCurrentIndex(0);
    emit box.activated(0);
    QCOMPARE(ds.text(QStringLiteral("PREVNO")), QStringLiteral("0001"));
    QCOMPARE(chosen.size(), 1);
    ds.post();

    // A value the list does not hold shows blank; a re-opened list is followed.
    ds.moveTo(1);
    // A key missing from the list leaves no current item.
    QCOMPARE(box.currentIndex(), -1);
    // Reloading the list dataset is picked up, so the key 0000 now finds its name.
    types.loadRows({QStringLiteral("LCODE"), QStringLiteral("NAME")}, {{QStringLiteral("0000"), QStringLiteral("顶层")}});
    QCOMPARE(box.currentText(), QStringLiteral("顶层"));
}

void TstWidgets::datePickerReadsAndWritesTextDates()
{
    DataSet ds;
    // The dates are stored as text: one with only a date, one with a time, and one null.
    ds.loadRows({QStringLiteral("BILLID"), QStringLiteral("BILLDATE")},
                {{1, QStringLiteral("2024-03-05")}, {2, QStringLiteral("2024-03-06 08:30:00")}, {3, QVariant()}});
    DataSource source(&ds);
    source.setAutoEdit(false);
    DBDatePicker picker;
    picker.setDataSource(&source);
    picker.setDataField(QStringLiteral("BILLDATE"));
    QCOMPARE(picker.value(), QDate(2024, 3, 5));
    QVERIFY(picker.isReadOnly());
    ds.moveTo(1);
    // Only the date part of a date-time string is read.
    QCOMPARE(picker.value(), QDate(2024, 3, 6));
    ds.moveTo(2);
    // A null field gives an invalid date and blank text.
    QVERIFY(!picker.value().isValid());
    QCOMPARE(picker.text().trimmed(), QString());

    ds.edit();
    QVERIFY(!picker.isReadOnly());
    // setDate writes back through the source as "yyyy-MM-dd" text, not as a date value.
    picker.setDate(QDate(2024, 12, 31)); // as the calendar does
    QCOMPARE(ds.value(QStringLiteral("BILLDATE")), QVariant(QStringLiteral("2024-12-31")));

    // The allowed range holds; a date outside it is not taken.
    picker.setAllowedRange(QDate(2003, 7, 1), QDate(2050, 7, 1));
    // A date past the upper bound is clamped, so the picker reads 2050-07-01.
    picker.setDate(QDate(2060, 1, 1));
    QCOMPARE(picker.value(), QDate(2050, 7, 1));
}

void TstWidgets::pickBoxRunsHandlerAndWritesThroughSource()
{
    DataSet ds;
    ds.loadRows({QStringLiteral("EMPID"), QStringLiteral("EMPNAME")}, {{1, QStringLiteral("张三")}});
    DataSource source(&ds);
    source.setAutoEdit(false);
    DBPickBox box;
    box.setDataSource(&source);
    box.setDataField(QStringLiteral("EMPNAME"));
    QCOMPARE(box.text(), QStringLiteral("张三"));

    bool accepted = true;
    // The handler runs when the button is clicked. setFieldValue returns whether the source took
    // the value. Starting from true makes the later false prove a refusal.
    box.setHandler([&] { accepted = box.setFieldValue(QStringLiteral("李四")); });
    QSignalSpy clicked(&box, &DBPickBox::buttonClicked);
    // A click both emits buttonClicked and runs the handler.
    box.button()->click();
    QCOMPARE(clicked.size(), 1);
    QVERIFY(!accepted); // browsing without auto edit
    QCOMPARE(ds.text(QStringLiteral("EMPNAME")), QStringLiteral("张三"));

    // With auto edit, setFieldValue starts the edit itself, writes the value, and the box then
    // shows it.
    source.setAutoEdit(true);
    box.button()->click();
    QVERIFY(accepted);
    QCOMPARE(ds.state(), DataSetState::Edit);
    QCOMPARE(ds.text(QStringLiteral("EMPNAME")), QStringLiteral("李四"));
    QCOMPARE(box.text(), QStringLiteral("李四"));
}

void TstWidgets::gridCellEditorsCommitOnPost()
{
    DataSet units;
    units.loadRows({QStringLiteral("ID"), QStringLiteral("UNITNAME")}, {{1, QStringLiteral("袋")}, {2, QStringLiteral("箱")}});
    DataSet ds;
    loadGoods(ds);
    DataSource source(&ds);
    DBGrid grid(&source);
    // Column 1 shows GOODSID under its own caption and becomes a lookup column below, so it shows
    // unit names and edits with a list.
    grid.setColumns({{QStringLiteral("NAME"), QStringLiteral("货品名称"), 20}, {QStringLiteral("GOODSID"), QStringLiteral("单位"), 8},
                     {QStringLiteral("QTY"), QStringLiteral("数量"), 10}});
    grid.setLookupColumn(QStringLiteral("GOODSID"), &units, QStringLiteral("ID"), QStringLiteral("UNITNAME"));
    grid.resize(500, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    DataSetTableModel *model = grid.tableModel();
    // GOODSID 2 on row 1 is shown as its unit name.
    QCOMPARE(model->index(1, 1).data().toString(), QStringLiteral("箱"));

    // A cell being typed into is written when the dataset posts, without leaving the cell.
    grid.setCurrentIndex(model->index(1, 2));
    // Opening the editor on the QTY cell of row 1 creates a QLineEdit child of the grid, which
    // findChild then finds.
    grid.edit(model->index(1, 2));
    auto *editor = grid.findChild<QLineEdit *>();
    QVERIFY(editor);
    // Only numeric columns get a validator on their editor.
    QVERIFY(editor->validator()); // a number column
    editor->selectAll();
    typeText(editor, QStringLiteral("7.25"));
    QCOMPARE(ds.state(), DataSetState::Edit); // the first keystroke started the edit
    // The typed text is still only in the editor, so the field keeps 4.0 until the post.
    QCOMPARE(ds.value(QStringLiteral("QTY")).toDouble(), 4.0);
    // post commits the open cell editor's text without the focus leaving the cell.
    ds.post();
    QCOMPARE(ds.value(QStringLiteral("QTY")).toDouble(), 7.25);

    // The lookup column edits with the list and stores the key.
    grid.setCurrentIndex(model->index(0, 1));
    // The lookup column's editor is a DBLookupCombo that starts on the name for the row's key (1).
    grid.edit(model->index(0, 1));
    auto *combo = grid.findChild<DBLookupCombo *>();
    QVERIFY(combo);
    QCOMPARE(combo->currentText(), QStringLiteral("袋"));
    // Choosing list row 1 writes its ID 2 into GOODSID. The cursor stays on row 0, and the cell
    // then shows the new name.
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    QCOMPARE(ds.recNo(), 0);
    QCOMPARE(ds.value(QStringLiteral("GOODSID")).toLongLong(), 2);
    QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("箱"));
}

// QTEST_MAIN supplies main, creating the application and running every slot. The class is declared
// in this .cpp, so its moc output must be included here.
QTEST_MAIN(TstWidgets)
#include "tst_widgets.moc"
