/*
 * Builds SQL where-conditions for the master-data lists through a dialog. Each window has a fixed
 * list of filter items, and each item has a caption, a column and an input kind. The dialog shows
 * the items on the left, one input page per item in a stack, and a table of condition rows.
 * Leaving a page turns its input into a row keyed by the item caption; this happens on switching
 * items, on focus leaving the page, on Enter, or on Find. find parses the rows with
 * BuildConditionText into one "and"-joined text, and BuildFilterWhere runs the dialog and returns
 * that text, empty when cancelled.
 */
#include "FilterDialog.h"
#include "forms/Conditions.h"
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace sd::masterdata {

namespace {

// These helpers build items with the caption read as UTF-8, the column as Latin-1 and no choice
// keys. Only combo items may carry fixed choices.
FilterItem text(const char *caption, const char *column)
{
    return FilterItem{QString::fromUtf8(caption), QString::fromLatin1(column), FilterItem::Text, {}, {}};
}
FilterItem combo(const char *caption, const char *column, QStringList choices = {})
{
    return FilterItem{QString::fromUtf8(caption), QString::fromLatin1(column), FilterItem::Combo, choices, {}};
}
FilterItem dates(const char *caption, const char *column)
{
    return FilterItem{QString::fromUtf8(caption), QString::fromLatin1(column), FilterItem::DateRange, {}, {}};
}

// Clients and vendors share one item list; only the captions of the code and name items differ.
QList<FilterItem> partnerItems(const char *code, const char *name)
{
    return {text(code, "CODE"),          text(name, "name"),          combo("所属区域", "AREAID"),
            text("联系人", "contator"),   text("联系电话", "phone"),    text("手机号码", "mobilephone"),
            text("传真", "fax"),          text("邮政编码", "zip"),      text("地址", "address"),
            text("EAMIL", "EMAIL"),       text("网址", "URL"),          text("开户银行", "BANK"),
            text("银行帐号", "BANKID"),   text("纳税号", "TAXID")};
}

// Comparisons a condition value may start with, longest first so ">=" is not read as ">".
const char *const kComparisons[] = {"not like", "like", ">=", "<=", "<>", "!=", "=", ">", "<"};

} // namespace

// Each settings object is a function-local static, built on first use and kept for the program's
// lifetime.
const FilterSettings &goodsFilterSettings()
{
    static const FilterSettings s{QStringLiteral("TformGOODsfilter"), QStringLiteral("货品资料过滤"),
                                  {text("货品编码", "CODE"), text("货品名称", "name"), combo("单位", "unit"),
                                   combo("货品类别", "LCODE"), text("货品规格", "SPECname"), text("货品条码", "code"),
                                   text("最高库存", "topqty"), text("最底库存", "DOWNQTY"),
                                   text("成本核算方法", "INF_COSTINGTYPEID")},
                                  false, false};
    return s;
}

const FilterSettings &clientFilterSettings()
{
    static const FilterSettings s{QStringLiteral("FormClientFilter"), QStringLiteral("客户资料过滤"),
                                  partnerItems("客户编码", "客户名称"), false, true};
    return s;
}

const FilterSettings &vendorFilterSettings()
{
    static const FilterSettings s{QStringLiteral("FormVENDORFilter"), QStringLiteral("供应商资料过滤"),
                                  partnerItems("供应商编码", "供应商名称"), false, true};
    return s;
}

const FilterSettings &employFilterSettings()
{
    static const FilterSettings s = [] {
        FilterSettings f{QStringLiteral("uformfilterEMPLOY1"), QStringLiteral("员工资料过滤"), {}, true, true};
        // Choice items are shown as radio buttons, with the first one checked.
        FilterItem sex{QStringLiteral("性别"), {}, FilterItem::Choice, {QStringLiteral("男"), QStringLiteral("女")}, {}};
        // The employee-type list is filled from the employee types when the dialog opens.
        f.items = {text("员工编码", "CODE"),        text("员工名称", "name"),
                   dates("出生日期", "BIRTHDAY"),    sex,
                   text("籍贯", "rootADDRESS"),      combo("学历", "CULTURE", {QStringLiteral("小学"), QStringLiteral("小学大班")}),
                   combo("员工类型", "EMPTYPEID"),   dates("入职日期", "joIndate"),
                   text("身份证号码", "IDCARD"),      text("职务", "duty"),
                   text("家庭电话", "homephone"),     text("常用电话", "tel1"),
                   text("备用电话", "tel2"),          text("邮编", "zip"),
                   text("住址", "ADDRESS"),           text("EMAIL", "EMAIL"),
                   FilterItem{QString(), {}, FilterItem::None, {}, {}}};
        return f;
    }();
    return s;
}

// For example, "abc" gives "like '%abc%'", and empty text gives "like '%%'".
QString containsValueText(const QString &t)
{
    return QStringLiteral("like '%") + t + QStringLiteral("%'");
}

// Returns false and leaves *where untouched when there are no rows. It also returns false when any
// row has no column, does not start with a known comparison, or has a value that is neither quoted
// nor a number. One bad row rejects the whole set.
bool BuildConditionText(const QList<FilterRow> &rows, QString *where)
{
    forms::Condition c;
    bool first = true;
    for (const FilterRow &row : rows) {
        if (row.column.isEmpty())
            return false;
        const QString value = row.value.trimmed();
        QString comparison;
        // The prefix match ignores case, and the first hit in the table's order wins.
        for (const char *op : kComparisons) {
            const QString o = QLatin1String(op);
            if (value.startsWith(o, Qt::CaseInsensitive)) {
                comparison = o;
                break;
            }
        }
        if (comparison.isEmpty())
            return false;
        // For example, with column CODE and value "LIKE '%A1%'", the comparison is "LIKE", rest is
        // "'%A1%'" and the literal is "%A1%". The row is emitted as "(CODE like " plus the literal
        // plus ")".
        const QString rest = value.mid(comparison.size()).trimmed();
        QVariant literal;
        // Quoted text becomes a string without its quotes. Anything else must parse wholly as a
        // number: "> 10" gives the double 10, while "> 10x" fails.
        if (rest.size() >= 2 && rest.startsWith(QLatin1Char('\'')) && rest.endsWith(QLatin1Char('\''))) {
            literal = rest.mid(1, rest.size() - 2);
        } else {
            bool number = false;
            const double d = rest.toDouble(&number);
            if (!number)
                return false;
            literal = d;
        }
        if (!first)
            c.piece(QStringLiteral(" and "));
        first = false;
        c.value(QStringLiteral("(") + row.column + QLatin1Char(' ') + comparison.toLower() + QLatin1Char(' '), literal,
                QStringLiteral(")"));
    }
    if (first)
        return false;
    *where = c.text();
    return true;
}

TFormFilter::TFormFilter(const FilterSettings &settings, QWidget *parent) : QDialog(parent), m_settings(settings)
{
    setObjectName(settings.objectName);
    setWindowTitle(settings.caption);
    // The dialog stays on top of the window that opened it.
    setWindowFlag(Qt::WindowStaysOnTopHint);

    auto *outer = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    outer->addLayout(body, 1);

    auto *itemBox = new QGroupBox(QStringLiteral("条件项目"), this);
    auto *itemLayout = new QVBoxLayout(itemBox);
    m_items = new QListWidget(itemBox);
    m_items->setObjectName(QStringLiteral("ListBoxItems"));
    itemLayout->addWidget(m_items);
    body->addWidget(itemBox, 2);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->setMinimumWidth(240);
    body->addWidget(m_pages, 3);
    // There is one list entry and one page per item, in the same order. So a list row, a stacked
    // page index, an m_inputs index and an items index all coincide; selectItem, commitPage and
    // setChoices rely on this.
    for (const FilterItem &item : settings.items) {
        m_items->addItem(item.text);
        buildPage(item);
    }

    auto *rowBox = new QGroupBox(QStringLiteral("已定义数据过滤条件"), this);
    auto *rowLayout = new QVBoxLayout(rowBox);
    m_rows = new QTableWidget(0, 2, rowBox);
    m_rows->setObjectName(QStringLiteral("ValueListEditor1"));
    m_rows->setHorizontalHeaderLabels({QStringLiteral("条件项目"), QStringLiteral("条件符号及条件值")});
    m_rows->horizontalHeader()->setStretchLastSection(true);
    m_rows->verticalHeader()->hide();
    m_rows->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_rows->setColumnWidth(0, 110);
    // Double click is left out of the edit triggers, so it removes the row instead of starting an
    // edit.
    if (settings.doubleClickRemoves) {
        // A double click removes the row; F2 or a click on the selected cell edits it.
        m_rows->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked
                                | QAbstractItemView::AnyKeyPressed);
        connect(m_rows, &QTableWidget::cellDoubleClicked, this, [this] { removeCurrentRow(); });
    }
    // The event filter on the table handles the Insert and Delete keys.
    m_rows->installEventFilter(this);
    rowLayout->addWidget(m_rows);
    auto *rowHint = new QLabel(QStringLiteral("Insert 键增加一行，Delete 键删除当前行"), rowBox);
    rowLayout->addWidget(rowHint);
    // The item list, the pages and the row table share the width as 2:3:4.
    body->addWidget(rowBox, 4);

    auto *buttons = new QHBoxLayout;
    auto addButton = [&](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        // Auto-default is turned off so Enter in an input is not taken as a button click;
        // eventFilter handles Enter instead.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton *imp = addButton("ButtonImport", "导入. . .");
    QPushButton *exp = addButton("ButtonExport", "导出. . .");
    imp->setVisible(settings.importExportShown);
    exp->setVisible(settings.importExportShown);
    buttons->addStretch();
    QPushButton *clear = addButton("ButtonClear", "清除");
    QPushButton *cancel = addButton("ButtonCancel", "取消");
    QPushButton *ok = addButton("ButtonFind", "查找");
    outer->addLayout(buttons);
    connect(clear, &QPushButton::clicked, this, [this] { clearRows(); });
    // Cancel also empties the rows and the stored condition, so nothing from this run is kept.
    connect(cancel, &QPushButton::clicked, this, [this] {
        clearRows();
        m_where.clear();
        reject();
    });
    connect(ok, &QPushButton::clicked, this, [this] { find(); });

    // Connected before row 0 is set, so the first page is shown through selectItem.
    connect(m_items, &QListWidget::currentRowChanged, this, [this](int row) { selectItem(row); });
    if (m_items->count() > 0)
        m_items->setCurrentRow(0);
    resize(760, 380);
}

QPushButton *TFormFilter::button(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

void TFormFilter::buildPage(const FilterItem &item)
{
    auto *page = new QWidget(m_pages);
    auto *layout = new QGridLayout(page);
    // Every input kind except None gets a bold caption.
    if (item.input != FilterItem::None) {
        auto *caption = new QLabel(item.text, page);
        QFont f = caption->font();
        f.setBold(true);
        caption->setFont(f);
        layout->addWidget(caption, 0, 0, 1, 2);
    }
    switch (item.input) {
    case FilterItem::Text: {
        auto *e = new QLineEdit(page);
        e->setObjectName(QStringLiteral("EditValue"));
        e->installEventFilter(this);
        layout->addWidget(e, 1, 0, 1, 2);
        break;
    }
    case FilterItem::Combo: {
        auto *c = new QComboBox(page);
        c->setObjectName(QStringLiteral("ComboValue"));
        c->setEditable(true);
        // The combo is editable so a value can be typed, and NoInsert keeps typed text out of the
        // list.
        c->setInsertPolicy(QComboBox::NoInsert);
        for (int i = 0; i < item.choices.size(); ++i)
            c->addItem(item.choices.at(i), i < item.choiceKeys.size() ? item.choiceKeys.at(i) : item.choices.at(i));
        // The combo starts with nothing chosen.
        c->setCurrentIndex(-1);
        c->installEventFilter(this);
        // The editable combo's line edit is watched too, since it is the widget holding focus
        // while typing.
        if (c->lineEdit())
            c->lineEdit()->installEventFilter(this);
        layout->addWidget(c, 1, 0, 1, 2);
        break;
    }
    case FilterItem::DateRange: {
        const QDate today = QDate::currentDate();
        auto make = [&](const char *label, const char *name, int row, const QDate &d) {
            layout->addWidget(new QLabel(QString::fromUtf8(label), page), row, 0);
            auto *e = new QDateEdit(d, page);
            e->setObjectName(QLatin1String(name));
            e->setCalendarPopup(true);
            e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            e->installEventFilter(this);
            layout->addWidget(e, row, 1);
        };
        // The range defaults to the first day of the current year through today.
        make("起始日期：", "DateFrom", 1, QDate(today.year(), 1, 1));
        make("终止日期", "DateTo", 2, today);
        break;
    }
    case FilterItem::Choice: {
        int row = 1;
        for (const QString &choice : item.choices) {
            auto *r = new QRadioButton(choice, page);
            if (row == 1)
                r->setChecked(true);
            layout->addWidget(r, row++, 0, 1, 2);
        }
        break;
    }
    case FilterItem::None:
        break;
    }
    // Row 4 stretches to keep the inputs at the top, and column 1 widens the inputs.
    layout->setRowStretch(4, 1);
    layout->setColumnStretch(1, 1);
    m_pages->addWidget(page);
    // The page is appended at the same index as its item.
    m_inputs.append(page);
}

// Matches items by caption and updates every match. The change goes into this dialog's own copy of
// the settings, not the shared static. The page's combo is refilled with nothing chosen; a page
// without a combo only gets the stored choices.
void TFormFilter::setChoices(const QString &itemText, const QStringList &texts, const QStringList &keys)
{
    for (int i = 0; i < m_settings.items.size(); ++i) {
        if (m_settings.items.at(i).text != itemText)
            continue;
        m_settings.items[i].choices = texts;
        m_settings.items[i].choiceKeys = keys;
        if (auto *c = m_inputs.at(i)->findChild<QComboBox *>()) {
            c->clear();
            for (int k = 0; k < texts.size(); ++k)
                c->addItem(texts.at(k), k < keys.size() ? keys.at(k) : texts.at(k));
            c->setCurrentIndex(-1);
        }
    }
}

void TFormFilter::selectItem(int index)
{
    if (index == m_shown)
        return;
    // The page being left is committed first, so switching items keeps its input as a row.
    commitPage();
    m_shown = index;
    if (index >= 0 && index < m_pages->count())
        m_pages->setCurrentIndex(index);
    if (m_items->currentRow() != index) {
        // The signal blocker stops the list's currentRowChanged from calling back into selectItem.
        const QSignalBlocker block(m_items);
        m_items->setCurrentRow(index);
    }
}

void TFormFilter::setPageText(int index, const QString &t)
{
    // selectItem commits the page shown before, before this page is filled.
    selectItem(index);
    QWidget *page = m_inputs.value(index);
    if (!page)
        return;
    if (auto *e = page->findChild<QLineEdit *>(QStringLiteral("EditValue")))
        e->setText(t);
    else if (auto *c = page->findChild<QComboBox *>())
        c->setEditText(t);
}

void TFormFilter::setPageDates(int index, const QDate &from, const QDate &to)
{
    selectItem(index);
    QWidget *page = m_inputs.value(index);
    if (!page)
        return;
    if (auto *e = page->findChild<QDateEdit *>(QStringLiteral("DateFrom")))
        e->setDate(from);
    if (auto *e = page->findChild<QDateEdit *>(QStringLiteral("DateTo")))
        e->setDate(to);
}

void TFormFilter::commitPage()
{
    // The m_committing flag stops a second commit from starting while one is running.
    if (m_shown < 0 || m_shown >= m_settings.items.size() || m_committing)
        return;
    m_committing = true;
    const FilterItem &item = m_settings.items.at(m_shown);
    QWidget *page = m_inputs.at(m_shown);
    switch (item.input) {
    case FilterItem::Text:
        // A text page always adds a contains-row, even when empty.
        if (auto *e = page->findChild<QLineEdit *>(QStringLiteral("EditValue")))
            addRow({item.text, containsValueText(e->text()), item.column});
        break;
    case FilterItem::Combo:
        if (auto *c = page->findChild<QComboBox *>()) {
            // A chosen entry compares its key (a type's code); typed text compares itself.
            QString value = c->currentText();
            // For example, if the types map code "02" to a name, choosing that name gives the
            // value "02" and the row "like '%02%'". Typed text that matches no chosen entry is
            // used as it is.
            if (c->currentIndex() >= 0 && c->itemText(c->currentIndex()) == value)
                value = c->itemData(c->currentIndex()).toString();
            addRow({item.text, containsValueText(value), item.column});
        }
        break;
    case FilterItem::DateRange: {
        auto *from = page->findChild<QDateEdit *>(QStringLiteral("DateFrom"));
        auto *to = page->findChild<QDateEdit *>(QStringLiteral("DateTo"));
        if (from && to) {
            addRow({item.text, QStringLiteral(">= '") + from->date().toString(Qt::ISODate) + QLatin1Char('\''), item.column});
            // The upper bound's key is the caption plus a space, so addRow does not merge both
            // bounds into one row.
            addRow({item.text + QLatin1Char(' '), QStringLiteral("<= '") + to->date().toString(Qt::ISODate) + QLatin1Char('\''),
                    item.column});
        }
        break;
    }
    case FilterItem::Choice:
    case FilterItem::None:
        break;
    }
    m_committing = false;
}

// Rows added with Insert have no stored key, so their column stays empty. Rows whose cells are
// both empty are dropped.
QList<FilterRow> TFormFilter::rows() const
{
    QList<FilterRow> list;
    for (int r = 0; r < m_rows->rowCount(); ++r) {
        QTableWidgetItem *k = m_rows->item(r, 0);
        QTableWidgetItem *v = m_rows->item(r, 1);
        FilterRow row;
        row.key = k ? k->text() : QString();
        row.value = v ? v->text() : QString();
        // A key the operator changed by hand no longer names the program's item.
        if (k && k->text() == k->data(Qt::UserRole + 1).toString())
            row.column = k->data(Qt::UserRole).toString();
        if (row.key.isEmpty() && row.value.isEmpty())
            continue;
        list << row;
    }
    return list;
}

void TFormFilter::addRow(const FilterRow &row)
{
    // If a row already has this key, only its value is replaced. Committing a page again therefore
    // updates its row instead of adding a second one.
    for (int r = 0; r < m_rows->rowCount(); ++r) {
        QTableWidgetItem *k = m_rows->item(r, 0);
        if (k && k->text() == row.key) {
            m_rows->item(r, 1)->setText(row.value);
            return;
        }
    }
    const int r = m_rows->rowCount();
    m_rows->insertRow(r);
    auto *k = new QTableWidgetItem(row.key);
    // UserRole holds the column and UserRole+1 the key as written, so rows() can tell whether the
    // operator renamed the key.
    k->setData(Qt::UserRole, row.column);
    k->setData(Qt::UserRole + 1, row.key);
    m_rows->setItem(r, 0, k);
    m_rows->setItem(r, 1, new QTableWidgetItem(row.value));
}

void TFormFilter::removeCurrentRow()
{
    const int r = m_rows->currentRow();
    // With one row or none, the table is emptied whatever row is current; otherwise only the
    // selected row is removed.
    if (m_rows->rowCount() <= 1)
        m_rows->setRowCount(0);
    else if (r >= 0)
        m_rows->removeRow(r);
}

void TFormFilter::clearRows()
{
    m_rows->setRowCount(0);
}

void TFormFilter::find()
{
    // The shown page is committed first, so input that has not been left yet still counts.
    commitPage();
    QString where;
    // If the rows do not parse, the stored condition is empty, but the dialog is still accepted.
    m_where = BuildConditionText(rows(), &where) ? where : QString();
    accept();
}

bool TFormFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_rows && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Insert appends a blank row and puts the cursor on its key cell. Both Insert and Delete
        // are consumed here.
        if (key->key() == Qt::Key_Insert) {
            const int r = m_rows->rowCount();
            m_rows->insertRow(r);
            m_rows->setItem(r, 0, new QTableWidgetItem);
            m_rows->setItem(r, 1, new QTableWidgetItem);
            m_rows->setCurrentCell(r, 0);
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            if (m_rows->currentRow() >= 0)
                m_rows->removeRow(m_rows->currentRow());
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        // Leaving the page's input adds its condition, unless the focus stays on the page.
        auto *w = qobject_cast<QWidget *>(watched);
        QWidget *now = QApplication::focusWidget();
        // For example, moving from DateFrom to DateTo stays on the page and adds nothing, while
        // moving to the item list adds the range.
        if (w && !(now && m_pages->currentWidget() && m_pages->currentWidget()->isAncestorOf(now)))
            commitPage();
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter in an input commits the page and moves focus on. Returning true keeps the dialog
        // from handling the key. The table is left out so Enter works there as usual.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && watched != m_rows) {
            commitPage();
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::function<int(TFormFilter &)> &TFormFilter::runHook()
{
    // One hook is shared by all filter dialogs. When it is set, it replaces exec, and its result
    // is compared with QDialog::Accepted.
    static std::function<int(TFormFilter &)> hook;
    return hook;
}

QString TFormFilter::BuildFilterWhere(const FilterSettings &settings, QWidget *parent,
                                      const std::function<void(TFormFilter &)> &prepare)
{
    TFormFilter dialog(settings, parent);
    // prepare runs before the dialog is shown, for example to set item choices through setChoices.
    if (prepare)
        prepare(dialog);
    const int result = runHook() ? runHook()(dialog) : dialog.exec();
    // A rejected run returns an empty string; an accepted run returns whereText().
    if (result != QDialog::Accepted)
        return {};
    return dialog.whereText();
}

} // namespace sd::masterdata
