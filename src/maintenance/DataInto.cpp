/*
 * A three-page wizard that imports vendors, clients, goods or employees from the sheet named
 * sheet1 of a workbook. Page 1 fixes the target from importTargets and reads the sheet. Page 2
 * pairs the target's fields with the sheet's columns, keeping each pair as a row of the temporary
 * table TemTable that m_pairs shows. Page 3 creates the typed table TemTable1 and loads the sheet
 * rows, with fresh keys, into the editable m_rows for review. On "确定" it lists every problem and,
 * only when none is left, copies the rows through TemTable1 into the target inside one
 * transaction. Going back, closing and destruction all drop both tables.
 */
#include "DataInto.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/Gbk.h"
#include "forms/ExportGrid.h"
#include "schema/procedures/Common.h"
#include "forms/PrintingWindows.h"
#include "forms/WaitBox.h"
#include "report/Report.h"
#include "services/Global.h"
#include "widgets/DBGrid.h"
#include "widgets/DataSource.h"
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace sd::maintenance {

using services::Dialog;

namespace {

// Rows sent to the staging table per statement: fewer round trips than one row at a time, while
// binding stays cheap (binding by name grows faster than the number of values).
constexpr int kBatchRows = 10;

// TemTable holds the pairs and TemTable1 the staged rows; each is created when its page is reached
// and dropped by dropTemporaryTables.
const QString kTemPairs = QStringLiteral("TemTable");
const QString kTemRows = QStringLiteral("TemTable1");

// The vendor and client fields differ only in the word put before the code and name captions, e.g.
// "供应商编码". importTargets names that same caption as required, so the two must stay spelt alike.
QList<ImportField> partnerFields(const QString &who)
{
    return {{QStringLiteral("code"), who + QStringLiteral("编码")},
            {QStringLiteral("name"), who + QStringLiteral("名称")},
            {QStringLiteral("areaid"), QStringLiteral("地区")},
            {QStringLiteral("contator"), QStringLiteral("联系人")},
            {QStringLiteral("phone"), QStringLiteral("联系电话")},
            {QStringLiteral("mobilephone"), QStringLiteral("手机")},
            {QStringLiteral("fax"), QStringLiteral("传真")},
            {QStringLiteral("zip"), QStringLiteral("邮政编码")},
            {QStringLiteral("url"), QStringLiteral("网址")},
            {QStringLiteral("email"), QStringLiteral("Email")},
            {QStringLiteral("address"), QStringLiteral("地址")},
            {QStringLiteral("bank"), QStringLiteral("开户银行")},
            {QStringLiteral("bankid"), QStringLiteral("银行帐号")},
            {QStringLiteral("taxid"), QStringLiteral("纳税号")}};
}

// The area cell must hold the lcode of an existing AREA row; "地区编号" starts the message checkRows
// writes when it does not.
const ImportReference kArea{QStringLiteral("areaid"), QStringLiteral("AREA"), QStringLiteral("lcode"),
                            QStringLiteral("地区编号")};

// Used only for the operator's messages; values reach SQL as bound parameters.
QString quoted(const QString &text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// A sheet value as the target column takes it; invalid when it does not read as one.
QVariant converted(const QString &text, ImportField::Kind kind)
{
    // Text keeps the cell as it is, untrimmed; the other kinds read the trimmed text.
    const QString t = text.trimmed();
    bool ok = false;
    switch (kind) {
    case ImportField::Text:
        return text;
    // A whole number written with a decimal part also passes: "12" and "12.0" both give 12, while
    // "12.5" gives an invalid value.
    case ImportField::Integer: {
        const qlonglong n = t.toLongLong(&ok);
        if (ok)
            return n;
        const double d = t.toDouble(&ok);
        return ok && d == qlonglong(d) ? QVariant(qlonglong(d)) : QVariant();
    }
    case ImportField::Number: {
        const double d = t.toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    case ImportField::Date: {
        // Only the first ten characters are read, so a time written after a ten-character date is
        // ignored; the first format that gives a valid date wins.
        for (const char *format : {"yyyy-MM-dd", "yyyy/M/d", "yyyy-M-d", "yyyy.M.d", "yyyyMMdd"}) {
            const QDate d = QDate::fromString(t.left(10).trimmed(), QLatin1String(format));
            if (d.isValid())
                return d;
        }
        return QVariant();
    }
    }
    // Reached only by a kind value outside the four cases.
    return QVariant();
}

} // namespace

const QList<ImportTarget> &importTargets()
{
    // A target's position in this list is its index in the combo and in m_targetIndex. The
    // required entries are matched by caption text against the unpaired fields, so each must equal
    // a field's caption exactly. The fourth value is the staging key column, which for employees
    // differs from the table's key (EMPID). Employees have no references, so their department and
    // type cells are not checked against other tables.
    static const QList<ImportTarget> targets = {
        {QStringLiteral("供应商"), QStringLiteral("vendor"), QStringLiteral("vendorid"), QStringLiteral("vendorid"),
         partnerFields(QStringLiteral("供应商")), {QStringLiteral("供应商编码"), QStringLiteral("地区")}, {kArea}},
        {QStringLiteral("客户"), QStringLiteral("client"), QStringLiteral("clientid"), QStringLiteral("clientid"),
         partnerFields(QStringLiteral("客户")), {QStringLiteral("客户编码"), QStringLiteral("地区")}, {kArea}},
        {QStringLiteral("货品"), QStringLiteral("goods"), QStringLiteral("goodsid"), QStringLiteral("goodsid"),
         {{QStringLiteral("code"), QStringLiteral("货品编码")},
          {QStringLiteral("NAME"), QStringLiteral("货品名称")},
          {QStringLiteral("lcode"), QStringLiteral("货品类别")},
          {QStringLiteral("SPECname"), QStringLiteral("货品规格")},
          {QStringLiteral("UNIT"), QStringLiteral("计量单位")},
          {QStringLiteral("INF_COSTINGTYPEID"), QStringLiteral("成本核算方法"), ImportField::Integer}},
         {QStringLiteral("货品编码"), QStringLiteral("货品类别")},
         {{QStringLiteral("lcode"), QStringLiteral("GOODSTYPE"), QStringLiteral("lcode"), QStringLiteral("货品类别编号")},
          {QStringLiteral("UNIT"), QStringLiteral("UNIT"), QStringLiteral("UNITNAME"), QStringLiteral("计量单位")}}},
        {QStringLiteral("员工"), QStringLiteral("employ"), QStringLiteral("EMPID"), QStringLiteral("employid"),
         {{QStringLiteral("code"), QStringLiteral("编码")},
          {QStringLiteral("name"), QStringLiteral("名称")},
          {QStringLiteral("sex"), QStringLiteral("性别")},
          {QStringLiteral("departmentid"), QStringLiteral("部门")},
          {QStringLiteral("EMPTYPEID"), QStringLiteral("员工类型")},
          {QStringLiteral("joindate"), QStringLiteral("入职日期"), ImportField::Date},
          {QStringLiteral("HOMEPHONE"), QStringLiteral("家庭电话")},
          {QStringLiteral("duty"), QStringLiteral("职务")},
          {QStringLiteral("BIRTHDAY"), QStringLiteral("出生日期"), ImportField::Date},
          {QStringLiteral("IDCARD"), QStringLiteral("身份证号码")},
          {QStringLiteral("CULTURE"), QStringLiteral("学历")},
          {QStringLiteral("ADDRESS"), QStringLiteral("住址")},
          {QStringLiteral("tel1"), QStringLiteral("常用电话")},
          {QStringLiteral("tel2"), QStringLiteral("备用电话")},
          {QStringLiteral("zip"), QStringLiteral("邮政编码")},
          {QStringLiteral("rootADDRESS"), QStringLiteral("籍贯")},
          {QStringLiteral("remark"), QStringLiteral("备注")}},
         {QStringLiteral("编码"), QStringLiteral("名称")},
         {}},
    };
    return targets;
}

TformDatainto::TformDatainto(forms::Session *ctx, QWidget *parent) : forms::TFormRoot(ctx, parent)
{
    setObjectName(QStringLiteral("formDatainto"));
    setWindowTitle(QStringLiteral("数据的导入"));
    resize(1000, 640);

    // The pairs grid only shows TemTable. m_rows is what the review grid edits, and what the
    // checks, export, print and import read.
    m_pairs = new db::DataSet(connection(), this);
    m_pairs->setReadOnly(true);
    m_rows = new db::DataSet(connection(), this);
    m_pairSource = new widgets::DataSource(m_pairs, this);
    m_rowSource = new widgets::DataSource(m_rows, this);
    m_rowSource->setAutoEdit(true);

    m_pages = new QStackedWidget(this);

    // Page 1: the table and the workbook.
    auto *p1 = new QWidget;
    auto *g1 = new QGridLayout(p1);
    g1->addWidget(new QLabel(QStringLiteral("选择要导入的数据库名称：")), 0, 0);
    m_target = new QComboBox;
    m_target->setObjectName(QStringLiteral("ComboBoxTable"));
    // The combo follows the order of importTargets, so its current index picks the target
    // directly.
    for (const ImportTarget &t : importTargets())
        m_target->addItem(t.item);
    g1->addWidget(m_target, 0, 1);
    g1->addWidget(new QLabel(QStringLiteral("请选择EXCEL表文件：")), 1, 0);
    m_file = new QLineEdit;
    m_file->setObjectName(QStringLiteral("EditFile"));
    g1->addWidget(m_file, 1, 1);
    m_browse = new QPushButton(QStringLiteral("..."));
    m_browse->setObjectName(QStringLiteral("BitBtnFile"));
    m_browse->setFixedWidth(40);
    g1->addWidget(m_browse, 1, 2);
    auto *hint = new QLabel(QStringLiteral(
        "说明：导入的数据放在EXCEL表中名为sheet1的工作表里，第一行为列名，其下每行一条记录。\n"
        "地区、货品类别填写已有的地区编码、货品类别编码；计量单位填写已有的计量单位名称；日期写成年-月-日。\n"
        "可以选择 .xls 或 .xlsx 文件。"));
    hint->setWordWrap(true);
    g1->addWidget(hint, 2, 0, 1, 3);
    g1->setColumnStretch(1, 1);
    g1->setRowStretch(3, 1);
    m_pages->addWidget(p1);

    // Page 2: pairing the table's fields with the sheet's columns.
    auto *p2 = new QWidget;
    auto *g2 = new QGridLayout(p2);
    g2->addWidget(new QLabel(QStringLiteral("数据库字段")), 0, 0);
    g2->addWidget(new QLabel(QStringLiteral("EXCEL表字段")), 0, 2);
    m_fields = new QListWidget;
    m_fields->setObjectName(QStringLiteral("ListBoxFields"));
    m_columns = new QListWidget;
    m_columns->setObjectName(QStringLiteral("ListBoxExcel"));
    g2->addWidget(m_fields, 1, 0);
    m_pair = new QPushButton(QStringLiteral("匹配"));
    m_pair->setObjectName(QStringLiteral("BitBtnPair"));
    m_pair->setToolTip(QStringLiteral("把选中的数据库字段与选中的EXCEL表字段配成一对（也可双击EXCEL表字段）"));
    g2->addWidget(m_pair, 1, 1, Qt::AlignVCenter);
    g2->addWidget(m_columns, 1, 2);
    g2->addWidget(new QLabel(QStringLiteral("匹配表达式：")), 2, 0);
    m_pairGrid = new widgets::DBGrid(m_pairSource);
    m_pairGrid->setObjectName(QStringLiteral("GridPairs"));
    m_pairGrid->setReadOnly(true);
    m_pairGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    g2->addWidget(m_pairGrid, 3, 0, 1, 3);
    g2->setRowStretch(1, 1);
    g2->setRowStretch(3, 1);
    m_pages->addWidget(p2);
    m_pairMenu = new QMenu(this);
    QAction *removePairAction = m_pairMenu->addAction(QStringLiteral("删除"));
    removePairAction->setObjectName(QStringLiteral("MenuPairDelete"));

    // Page 3: the staged rows for review, and the problems found.
    auto *p3 = new QWidget;
    auto *v3 = new QVBoxLayout(p3);
    auto *labels = new QHBoxLayout;
    m_tableLabel = new QLabel;
    m_fileLabel = new QLabel;
    labels->addWidget(m_tableLabel);
    labels->addSpacing(30);
    labels->addWidget(m_fileLabel, 1);
    v3->addLayout(labels);
    m_rowGrid = new widgets::DBGrid(m_rowSource);
    m_rowGrid->setObjectName(QStringLiteral("GridRows"));
    m_rowGrid->setFooterVisible(true);
    m_rowGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    v3->addWidget(m_rowGrid, 3);
    v3->addWidget(new QLabel(QStringLiteral("检查结果（单击一项转到该条记录）：")));
    m_problems = new QListWidget;
    m_problems->setObjectName(QStringLiteral("ListBoxProblems"));
    v3->addWidget(m_problems, 1);
    m_pages->addWidget(p3);
    m_rowMenu = new QMenu(this);
    auto addRowAction = [this](const char *name, const QString &text, void (TformDatainto::*slot)()) {
        QAction *a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        m_rowMenu->addAction(a);
        return a;
    };
    addRowAction("MenuDelete", QStringLiteral("删除"), &TformDatainto::deleteRow);
    addRowAction("MenuSave", QStringLiteral("保存"), &TformDatainto::saveRow);
    addRowAction("MenuSaveExcel", QStringLiteral("保存为EXCEL"), &TformDatainto::saveAsExcel);
    addRowAction("MenuCheck", QStringLiteral("检查内部重复"), &TformDatainto::checkInside);
    addRowAction("MenuPrint", QStringLiteral("打印"), &TformDatainto::printRows);

    // The buttons and the progress of long work.
    m_progressText = new QLabel;
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->setMinimumWidth(260);
    m_back = new QPushButton(QStringLiteral("上一步"));
    m_back->setObjectName(QStringLiteral("BitBtnPrior"));
    m_next = new QPushButton(QStringLiteral("下一步"));
    m_next->setObjectName(QStringLiteral("BitBtnNext"));
    m_cancel = new QPushButton(QStringLiteral("取消"));
    m_cancel->setObjectName(QStringLiteral("BitBtnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_progressText);
    buttons->addWidget(m_progress);
    buttons->addStretch(1);
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    buttons->addWidget(m_cancel);
    // The bar and its text are shown only while long work runs.
    hideProgress();

    auto *root = new QVBoxLayout(this);
    root->addWidget(m_pages, 1);
    root->addLayout(buttons);

    connect(m_browse, &QPushButton::clicked, this, [this] {
        // The dialog opens in the folder of the file already chosen, if there is one.
        const QString folder = m_file->text().isEmpty() ? QString() : QFileInfo(m_file->text()).absolutePath();
        const QString path = services::files().getOpenFileName(this, QStringLiteral("选择EXCEL表文件"), folder,
                                                                QStringLiteral("EXCEL表文件 (*.xls *.xlsx);;所有文件 (*)"));
        if (!path.isEmpty())
            m_file->setText(path);
    });
    connect(m_pair, &QPushButton::clicked, this, &TformDatainto::pairCurrent);
    // Double-clicking makes the column current; a field must still be selected in the left list,
    // or pairCurrent warns.
    connect(m_columns, &QListWidget::itemDoubleClicked, this, [this] { pairCurrent(); });
    connect(m_pairGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_pairMenu->popup(m_pairGrid->viewport()->mapToGlobal(pos)); });
    connect(removePairAction, &QAction::triggered, this, &TformDatainto::removePair);
    connect(m_rowGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_rowMenu->popup(m_rowGrid->viewport()->mapToGlobal(pos)); });
    // The footer names the current row's number, so it follows every move.
    connect(m_rows, &db::DataSet::currentChanged, this, [this] { updateFooter(); });
    connect(m_problems, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int row = item->data(Qt::UserRole).toInt();
        // The problem list may be older than the rows (a row deleted since), so a row number out
        // of range does nothing.
        if (row >= 0 && row < m_rows->recordCount()) {
            m_rows->moveTo(row);
            m_rowGrid->setFocus();
        }
    });
    connect(m_back, &QPushButton::clicked, this, &TformDatainto::back);
    connect(m_next, &QPushButton::clicked, this, &TformDatainto::next);
    connect(m_cancel, &QPushButton::clicked, this, [this] { closeWindow(); });
    // Keyboard: Alt+N next, Alt+B back, Ctrl+M pairs, Delete removes the current pair or row.
    auto *nextKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_N), this);
    // The shortcuts obey the buttons: a button that the rights hide or disable also ignores its
    // key.
    connect(nextKey, &QShortcut::activated, this, [this] {
        if (m_next->isVisible() && m_next->isEnabled())
            m_next->click();
    });
    auto *backKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_B), this);
    connect(backKey, &QShortcut::activated, this, [this] {
        if (m_back->isVisible() && m_back->isEnabled())
            m_back->click();
    });
    auto *pairKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), this);
    connect(pairKey, &QShortcut::activated, this, [this] {
        // Pairing by key works only on the pairing page, index 1.
        if (page() == 1 && m_pair->isVisible() && m_pair->isEnabled())
            pairCurrent();
    });
    m_back->setToolTip(QStringLiteral("上一步 (Alt+B)"));
    m_next->setToolTip(QStringLiteral("下一步 (Alt+N)"));
    // "上一步" is enabled by the pages once the rights have been applied (formShow).
}

TformDatainto::~TformDatainto()
{
    // The tables are also dropped here, for a window destroyed without a close event.
    dropTemporaryTables();
}

int TformDatainto::page() const
{
    return m_pages->currentIndex();
}

const ImportTarget &TformDatainto::target() const
{
    // m_targetIndex is fixed when the workbook is read, so changing the combo later has no effect
    // until page 1's "下一步" succeeds again.
    return importTargets().at(m_targetIndex);
}

QStringList TformDatainto::problems() const
{
    QStringList out;
    for (int i = 0; i < m_problems->count(); ++i)
        out << m_problems->item(i)->text();
    return out;
}

// Paired items are deleted from the lists, so what is left is exactly the fields not yet paired.
QStringList TformDatainto::unpairedFields() const
{
    QStringList out;
    for (int i = 0; i < m_fields->count(); ++i)
        out << m_fields->item(i)->text();
    return out;
}

QStringList TformDatainto::unpairedColumns() const
{
    QStringList out;
    for (int i = 0; i < m_columns->count(); ++i)
        out << m_columns->item(i)->text();
    return out;
}

void TformDatainto::updateButtons()
{
    const int p = page();
    // A button the operator's rights hide stays hidden; the pages only enable and disable.
    m_back->setEnabled(p > 0 && !m_backDenied);
    m_next->setText(p == 2 ? QStringLiteral("确定") : QStringLiteral("下一步"));
    m_next->setToolTip(p == 2 ? QStringLiteral("检查并导入 (Alt+N)") : QStringLiteral("下一步 (Alt+N)"));
}

// A call is skipped when the text is the same, the work is not finished and less than 150 ms have
// passed since the last paint. A new text, or done reaching total, always paints; so checkRows'
// calls every 500 rows paint at most a few times a second.
void TformDatainto::showProgress(const QString &what, int done, int total)
{
    // Repainting the window costs more than a batch of rows: a few times a second is enough.
    if (m_progress->isVisible() && m_progressText->text() == what && done < total && m_progressClock.isValid()
        && m_progressClock.elapsed() < 150)
        return;
    m_progressClock.start();
    m_progressText->setText(what);
    m_progressText->show();
    // With a total of 0 the range becomes 0..1 and done is clamped into it, so the bar never has
    // an empty range or a value past its end.
    m_progress->setMaximum(std::max(total, 1));
    m_progress->setValue(std::min(done, std::max(total, 1)));
    m_progress->show();
    // Paint the bar without letting the operator act in the middle of the work.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TformDatainto::hideProgress()
{
    m_progress->hide();
    m_progressText->hide();
}

void TformDatainto::next()
{
    // On page 2, "确定" imports only when checkRows finds no problem.
    switch (page()) {
    case 0:
        openWorkbook();
        break;
    case 1:
        showReview();
        break;
    case 2:
        if (checkRows())
            importRows();
        break;
    }
}

void TformDatainto::back()
{
    const int p = page();
    if (p == 0)
        return;
    // The pairs are made again on the way forward; from the review the staged rows go too.
    if (m_rows->isEditing())
        m_rows->cancel();
    // Going back from the review drops the staged rows with any edits; going back from the pairing
    // page drops the pairs.
    m_rows->close();
    m_pairs->close();
    m_problems->clear();
    dropTemporaryTables();
    m_pages->setCurrentIndex(p - 1);
    // showPairing makes a new, empty pair table and refills both lists, so every pair is made
    // again. Arriving at page 0 leaves the lists as they were until the workbook is read again.
    if (p - 1 == 1)
        showPairing();
    updateButtons();
}

// Page 1 "下一步": reads the sheet and shows the pairing page; any failure leaves page 1.
void TformDatainto::openWorkbook()
{
    const QString path = m_file->text().trimmed();
    if (path.isEmpty()) {
        Dialog().ShowError(QStringLiteral("没有选择Excel表！"));
        return;
    }
    try {
        // The guard restores the cursor when the try block ends, also when reading throws.
        forms::WaitCursor cursor;
        // The progress callback always returns true.
        m_sheet = sheet::readSheet(path, {QStringLiteral("sheet1")}, [this](int done, int total) {
            showProgress(QStringLiteral("正在读取EXCEL表..."), done, total);
            return true;
        });
        hideProgress();
    } catch (const sheet::SheetError &e) {
        hideProgress();
        Dialog().ShowError(e.message());
        return;
    }
    // Without a header row the wizard stays on page 1.
    if (m_sheet.columns.isEmpty()) {
        Dialog().ShowError(QStringLiteral("EXCEL表的sheet1中没有数据！第一行应为列名。"));
        return;
    }
    m_sheetPath = path;
    m_targetIndex = m_target->currentIndex();
    m_pages->setCurrentIndex(1);
    showPairing();
    updateButtons();
}

// Page 2 when shown: a new pairing table and both lists full.
void TformDatainto::showPairing()
{
    db::Connection *c = connection();
    try {
        dropTemporaryTables();
        // s is the field's index in the target, e the column's index in the sheet, data and EXCEL
        // their texts, and n the order of pairing.
        c->execute(QStringLiteral("CREATE TEMPORARY TABLE ") + kTemPairs
                   + QStringLiteral(" (s int, e int, data varchar(30), EXCEL varchar(100), n int)"));
        m_pairTable = true;
    } catch (const db::DbError &e) {
        // On failure the lists keep their old content, and with m_pairTable false refreshPairs
        // does nothing.
        Dialog().ShowError(e.message(), QString());
        return;
    }
    m_fields->clear();
    m_columns->clear();
    const ImportTarget &t = target();
    for (int i = 0; i < t.fields.size(); ++i) {
        auto *item = new QListWidgetItem(t.fields.at(i).caption, m_fields);
        // The original index kept in UserRole survives pairing: pair stores it as s or e, and
        // removePair uses it to put the item back in its place.
        item->setData(Qt::UserRole, i);
    }
    for (int i = 0; i < m_sheet.columns.size(); ++i) {
        auto *item = new QListWidgetItem(m_sheet.columns.at(i), m_columns);
        item->setData(Qt::UserRole, i);
    }
    if (m_fields->count())
        m_fields->setCurrentRow(0);
    if (m_columns->count())
        m_columns->setCurrentRow(0);
    refreshPairs();
    m_fields->setFocus();
}

void TformDatainto::refreshPairs()
{
    if (!m_pairTable)
        return;
    // Ordered by n, so the pairs, and everything built from pairList, follow the order in which
    // they were made.
    m_pairs->setSql(QStringLiteral("select s, e, data, EXCEL from ") + kTemPairs + QStringLiteral(" order by n"));
    m_pairs->open();
    m_pairGrid->setColumns({});
    m_pairGrid->addColumn(QStringLiteral("data"), QStringLiteral("数据库字段"), 30);
    m_pairGrid->addColumn(QStringLiteral("EXCEL"), QStringLiteral("EXCEL表字段"), 30);
}

bool TformDatainto::pair(const QString &fieldCaption, const QString &columnName)
{
    // Items are found by their text; when two sheet columns have the same name, the later one is
    // taken.
    QListWidgetItem *field = nullptr;
    QListWidgetItem *column = nullptr;
    for (int i = 0; i < m_fields->count(); ++i)
        if (m_fields->item(i)->text() == fieldCaption)
            field = m_fields->item(i);
    for (int i = 0; i < m_columns->count(); ++i)
        if (m_columns->item(i)->text() == columnName)
            column = m_columns->item(i);
    if (!field) {
        Dialog().ShowWarning(QStringLiteral("请选择数据库字段"));
        return false;
    }
    if (!column) {
        Dialog().ShowWarning(QStringLiteral("请选择EXCEL表字段"));
        return false;
    }
    try {
        // n is one more than the number of pairs stored now, so a new pair sorts after those made
        // before it.
        const int n = connection()->scalar(QStringLiteral("select count(*) from ") + kTemPairs).toInt();
        connection()->execute(QStringLiteral("insert into ") + kTemPairs
                                  + QStringLiteral(" (s, e, data, EXCEL, n) values (:S, :E, :D, :X, :N)"),
                              {{QStringLiteral("S"), field->data(Qt::UserRole)},
                               {QStringLiteral("E"), column->data(Qt::UserRole)},
                               {QStringLiteral("D"), field->text()},
                               {QStringLiteral("X"), column->text()},
                               {QStringLiteral("N"), n + 1}});
    } catch (const db::DbError &e) {
        Dialog().ShowError(e.message());
        return false;
    }
    // Deleting the items takes them out of their lists, so neither can be paired twice and
    // unpairedFields no longer names the field.
    delete field;
    delete column;
    refreshPairs();
    return true;
}

void TformDatainto::pairCurrent()
{
    QListWidgetItem *field = m_fields->currentItem();
    QListWidgetItem *column = m_columns->currentItem();
    // Both lists need a current item that is also selected; after a pair, both selections go back
    // to the first rows.
    if (!field || !field->isSelected()) {
        Dialog().ShowWarning(QStringLiteral("请选择数据库字段"));
        return;
    }
    if (!column || !column->isSelected()) {
        Dialog().ShowWarning(QStringLiteral("请选择EXCEL表字段"));
        return;
    }
    if (pair(field->text(), column->text())) {
        if (m_fields->count())
            m_fields->setCurrentRow(0);
        if (m_columns->count())
            m_columns->setCurrentRow(0);
    }
}

// Puts the field and the column of the current pair back at their earlier places.
void TformDatainto::removePair()
{
    if (!m_pairs->isOpen() || m_pairs->isEmpty())
        return;
    // s identifies the pair because each field can be paired only once, so the delete removes just
    // this row.
    const int s = m_pairs->value(QStringLiteral("s")).toInt();
    const int e = m_pairs->value(QStringLiteral("e")).toInt();
    auto putBack = [](QListWidget *list, int position, const QString &text) {
        int at = 0;
        // The item goes before the first item with a larger original index: with fields 0, 2 and 5
        // left, putting back 3 inserts it at position 2, before 5.
        while (at < list->count() && list->item(at)->data(Qt::UserRole).toInt() < position)
            ++at;
        auto *item = new QListWidgetItem(text);
        item->setData(Qt::UserRole, position);
        list->insertItem(at, item);
    };
    try {
        connection()->execute(QStringLiteral("delete from ") + kTemPairs + QStringLiteral(" where s = :S"),
                              {{QStringLiteral("S"), s}});
    } catch (const db::DbError &err) {
        Dialog().ShowError(err.message());
        return;
    }
    // The texts are taken again from the target and the sheet by index, so the restored items read
    // as before.
    putBack(m_fields, s, target().fields.at(s).caption);
    putBack(m_columns, e, m_sheet.columns.at(e));
    refreshPairs();
}

QList<QPair<int, int>> TformDatainto::pairList() const
{
    // Each pair is given as (field index, column index) in m_pairs order. This order fixes the
    // staging columns, the review grid's columns, the export and print columns and the footer
    // column.
    QList<QPair<int, int>> out;
    if (!m_pairs->isOpen())
        return out;
    for (int r = 0; r < m_pairs->recordCount(); ++r)
        out << qMakePair(m_pairs->valueAt(r, m_pairs->fieldIndex(QStringLiteral("s"))).toInt(),
                         m_pairs->valueAt(r, m_pairs->fieldIndex(QStringLiteral("e"))).toInt());
    return out;
}

// Page 2 "下一步": required fields and at least one pair, then the review page.
void TformDatainto::showReview()
{
    const ImportTarget &t = target();
    const QStringList open = unpairedFields();
    // A required caption that is still in the left list was never paired.
    for (const QString &caption : t.required) {
        if (open.contains(caption)) {
            Dialog().ShowWarning(QStringLiteral("[") + caption + QStringLiteral("]为必选字段，请选择！"));
            return;
        }
    }
    if (pairList().isEmpty()) {
        Dialog().ShowError(QStringLiteral("没有选择匹配的项目！"));
        return;
    }
    m_pages->setCurrentIndex(2);
    m_tableLabel->setText(QStringLiteral("表名：") + t.item);
    m_fileLabel->setText(QStringLiteral("EXCEL文件名:") + m_sheetPath);
    updateButtons();
    // stageRows returns to page 1 by itself when staging fails.
    stageRows();
}

// The staging table (its columns typed as the target's, so one statement inserts on every
// engine) and the review grid over the sheet's rows, each with a new key of the target table.
void TformDatainto::stageRows()
{
    const ImportTarget &t = target();
    const auto pairs = pairList();
    db::Connection *c = connection();
    QString ddl = QStringLiteral("CREATE TEMPORARY TABLE ") + kTemRows + QStringLiteral(" (") + t.stagingId
                  + QStringLiteral(" varchar(100), ROWNO int");
    for (const auto &p : pairs) {
        const ImportField &f = t.fields.at(p.first);
        // Indexed by the field's kind, so the four names must follow the order of ImportField's
        // kinds.
        static const char *const types[] = {" TEXT", " INTEGER", " DOUBLE PRECISION", " DATE"};
        // For goods with code, UNIT and the costing type paired, the statement reads "(goodsid
        // varchar(100), ROWNO int,code TEXT,UNIT TEXT,INF_COSTINGTYPEID INTEGER)".
        ddl += QStringLiteral(",") + f.column + QLatin1String(types[f.kind]);
    }
    ddl += QStringLiteral(")");

    // The review dataset's columns are the staging key, ROWNO, then one upper-case column per
    // pair; the grid, footer and export name fields by these upper-case names.
    QStringList columns{t.stagingId.toUpper(), QStringLiteral("ROWNO")};
    for (const auto &p : pairs)
        columns << t.fields.at(p.first).column.toUpper();
    QList<QVariantList> rows;
    rows.reserve(m_sheet.rows.size());
    const int total = int(m_sheet.rows.size());
    try {
        c->execute(ddl);
        m_stagingTable = true;
        // One block of keys from the table's key counter (the counter GETKEYVALUE counts, in
        // its eight-digit form): one statement instead of one procedure call per row, and no
        // row left with the fallback key when the counter cannot be read.
        qint64 first = 0;
        if (total > 0) {
            // A transaction is begun here only when none is open, and only that one is committed
            // or rolled back.
            const bool own = c->beginTrans();
            try {
                // first = returned − total + 1, so the returned value is the block's last key:
                // with 3 rows and a return of 123 the keys are 00000121, 00000122 and 00000123.
                first = schema::proc::bumpCounter(*c, t.table.toUpper(), total) - total + 1;
                if (own)
                    c->commit();
            } catch (...) {
                if (own)
                    c->rollback();
                throw;
            }
        }
        for (int r = 0; r < total; ++r) {
            QVariantList row;
            // ROWNO is the 1-based sheet row, which the final copy into the target is ordered by.
            row << QStringLiteral("%1").arg(first + r, 8, 10, QLatin1Char('0')) << r + 1;
            const QStringList &src = m_sheet.rows.at(r);
            for (const auto &p : pairs)
                row << (p.second < src.size() ? QVariant(src.at(p.second)) : QVariant(QString()));
            rows << row;
            // Progress is reported every 2000 rows and at the last one.
            if (r % 2000 == 0 || r + 1 == total)
                showProgress(QStringLiteral("正在读入记录..."), r + 1, total);
        }
    } catch (const std::exception &e) {
        // Nothing staged: back to the pairs, which stay as they were.
        hideProgress();
        try {
            // IF EXISTS is needed because the error may come before the table was created.
            c->execute(QStringLiteral("DROP TABLE IF EXISTS ") + kTemRows);
        } catch (...) {
        }
        m_stagingTable = false;
        m_pages->setCurrentIndex(1);
        updateButtons();
        Dialog().ShowError(QString::fromUtf8(e.what()));
        return;
    }
    hideProgress();
    // The rows reach the dataset only after the keys and the table have both succeeded.
    m_rows->loadRows(columns, rows);
    m_rowGrid->setColumns({});
    for (const auto &p : pairs) {
        const ImportField &f = t.fields.at(p.first);
        m_rowGrid->addColumn(f.column.toUpper(), f.caption, 20);
    }
    m_problems->clear();
    updateFooter();
    m_rowGrid->setFocus();
}

void TformDatainto::updateFooter()
{
    const auto pairs = pairList();
    if (pairs.isEmpty() || !m_rows->isOpen())
        return;
    // The record number is shown under the first paired column.
    const QString first = target().fields.at(pairs.first().first).column.toUpper();
    m_rowGrid->setFooterText(first, m_rows->isEmpty() ? QString()
                                                      : QStringLiteral("第") + QString::number(m_rows->recNo() + 1)
                                                            + QStringLiteral("条记录"));
}

void TformDatainto::addProblem(int row, const QString &text)
{
    // Rows are kept 0-based in UserRole and shown 1-based in the text.
    auto *item = new QListWidgetItem(QStringLiteral("第%1条：").arg(row + 1) + text, m_problems);
    item->setData(Qt::UserRole, row);
}

void TformDatainto::saveRow()
{
    if (!m_rows->isOpen())
        return;
    // The open cell editor is written into the row and the row is posted first, so every later
    // reading of m_rows sees the operator's last edit.
    m_rowGrid->commitEditor();
    if (m_rows->isEditing())
        m_rows->post();
}

void TformDatainto::deleteRow()
{
    if (!m_rows->isOpen() || m_rows->isEmpty())
        return;
    if (m_rows->isEditing())
        m_rows->cancel();
    // Only the review dataset loses the row; nothing reaches the database before the import.
    m_rows->remove();
    updateFooter();
}

// Every pair of rows with the same code, listed at the first row of the pair.
void TformDatainto::checkInside()
{
    if (!m_rows->isOpen())
        return;
    saveRow();
    m_problems->clear();
    // Only the CODE column is checked; when it is not paired the list stays empty.
    const int code = m_rows->fieldIndex(QStringLiteral("CODE"));
    if (code < 0)
        return;
    QHash<QString, QList<int>> rowsOf;
    for (int r = 0; r < m_rows->recordCount(); ++r) {
        const QString v = m_rows->valueAt(r, code).toString().trimmed();
        if (!v.isEmpty())
            rowsOf[v] << r;
    }
    for (int r = 0; r < m_rows->recordCount(); ++r) {
        const QString v = m_rows->valueAt(r, code).toString().trimmed();
        const QList<int> &same = rowsOf.value(v);
        // Each pair of equal codes is listed once, at its earlier row: a code on rows 1, 4 and 8
        // gives two lines at row 1 (naming 4 and 8) and one at row 4 (naming 8).
        for (int later : same)
            if (later > r)
                addProblem(r, QStringLiteral("编号[") + v + QStringLiteral("]与第") + QString::number(later + 1)
                                  + QStringLiteral("条数据有重复！"));
    }
    if (m_problems->count() == 0)
        new QListWidgetItem(QStringLiteral("没有发现内部重复的编号。"), m_problems);
}

void TformDatainto::saveAsExcel()
{
    if (!m_rows->isOpen())
        return;
    saveRow();
    QList<forms::ExportColumn> columns;
    const ImportTarget &t = target();
    for (const auto &p : pairList())
        columns << forms::ExportColumn{t.fields.at(p.first).column.toUpper(), t.fields.at(p.first).caption};
    // The export carries the paired columns under their captions, with the rows as edited.
    forms::ExportGrid(this, m_rows, columns, QStringLiteral("导入资料"));
}

void TformDatainto::printRows()
{
    if (!m_rows->isOpen())
        return;
    saveRow();
    // The layout is made on the spot, with no template file, the target in the title and one
    // 14-character column per pair.
    templates::PrintingWindow w;
    w.window = objectName();
    w.title = QStringLiteral("导入资料（") + target().item + QStringLiteral("）");
    for (const auto &p : pairList()) {
        templates::Column col;
        col.field = target().fields.at(p.first).column.toUpper();
        col.title = target().fields.at(p.first).caption;
        col.width = 14;
        w.columns << col;
    }
    report::Report r(this);
    r.setData(m_rows);
    r.setTemplate(templates::defaultTemplate(w));
    r.print();
}

// Page 3 "确定", first half: every problem of every row, listed; true when there is none.
bool TformDatainto::checkRows()
{
    if (!m_rows->isOpen())
        return false;
    saveRow();
    m_problems->clear();
    const ImportTarget &t = target();
    db::Connection *c = connection();
    const auto pairs = pairList();
    const int total = m_rows->recordCount();
    try {
        // What the table and the referenced tables hold, read once.
        QSet<QString> codes;
        {
            // The target's existing codes, its column sizes and the referenced keys are read once,
            // before the row loop, instead of per row.
            QSqlQuery q = c->exec(QStringLiteral("select code from ") + t.table);
            while (q.next())
                codes.insert(q.value(0).toString().trimmed());
        }
        QHash<QString, int> sizes;
        // Sizes are keyed by upper-case column name for the length check below.
        for (const db::ColumnInfo &col : c->columns(t.table))
            sizes.insert(col.name.toUpper(), col.size);
        struct Ref {
            int field;
            QString message;
            QSet<QString> keys;
        };
        QList<Ref> refs;
        for (const ImportReference &ref : t.references) {
            const int f = m_rows->fieldIndex(ref.column);
            // A reference whose column is not paired is not checked.
            if (f < 0)
                continue;
            Ref r{f, ref.message, {}};
            QSqlQuery q = c->exec(QStringLiteral("select ") + ref.keyColumn + QStringLiteral(" from ") + ref.table);
            // Keys are kept untrimmed and compared with the cell's exact text.
            while (q.next())
                r.keys.insert(q.value(0).toString());
            refs << r;
        }
        // The optional references (the unit) allow an empty cell; the area and the category do not.
        const int codeField = m_rows->fieldIndex(QStringLiteral("CODE"));
        QHash<QString, int> firstRow;
        for (int r = 0; r < total; ++r) {
            // Progress is reported every 500 rows.
            if (r % 500 == 0)
                showProgress(QStringLiteral("正在检查记录..."), r, total);
            if (codeField >= 0) {
                const QString code = m_rows->valueAt(r, codeField).toString().trimmed();
                if (code.isEmpty()) {
                    addProblem(r, QStringLiteral("编号为空，请填写！"));
                } else {
                    // Codes are compared trimmed, both against the target's codes and against
                    // earlier rows of the sheet.
                    if (codes.contains(code))
                        addProblem(r, quoted(code) + QStringLiteral("编号与目的表的编号有重复请修改!"));
                    const auto seen = firstRow.constFind(code);
                    // A repeat is listed at the row where the code first appeared and names the
                    // later row: equal codes on 0-based rows 2 and 9 give "第3条：编号[…]与第10条数据有重复！".
                    if (seen != firstRow.constEnd())
                        addProblem(*seen, QStringLiteral("编号[") + code + QStringLiteral("]与第") + QString::number(r + 1)
                                              + QStringLiteral("条数据有重复！"));
                    else
                        firstRow.insert(code, r);
                }
            }
            for (const Ref &ref : std::as_const(refs)) {
                const QString v = m_rows->valueAt(r, ref.field).toString();
                // The unit is told apart by its message text. Its empty cell passes, while an
                // empty area or category fails as not found.
                const bool optional = ref.message == QStringLiteral("计量单位");
                if ((optional && v.isEmpty()) || ref.keys.contains(v))
                    continue;
                addProblem(r, ref.message + quoted(v) + QStringLiteral("没有找到！请修正。"));
            }
            for (const auto &p : pairs) {
                const ImportField &f = t.fields.at(p.first);
                const QString v = m_rows->valueAt(r, m_rows->fieldIndex(f.column)).toString();
                if (v.isEmpty())
                    continue;
                if (f.kind != ImportField::Text) {
                    if (!converted(v, f.kind).isValid())
                        addProblem(r, QStringLiteral("[") + f.caption + QStringLiteral("]的值") + quoted(v)
                                          + (f.kind == ImportField::Date ? QStringLiteral("不是有效的日期（年-月-日）！请修正。")
                                                                         : QStringLiteral("不是有效的数字！请修正。")));
                    // Numbers and dates are only checked for conversion, never for length.
                    continue;
                }
                const int size = sizes.value(f.column.toUpper());
                // The length is counted in GBK bytes: with a size of 10, five Chinese characters
                // (10 bytes) pass and six (12 bytes) fail. A size of 0 skips the check.
                if (size > 0 && db::gbk::byteLength(v) > size)
                    addProblem(r, QStringLiteral("[") + f.caption + QStringLiteral("]的值") + quoted(v) + QStringLiteral("超过")
                                      + QString::number(size) + QStringLiteral("个字节（一个汉字占两个字节），请修正。"));
            }
        }
    } catch (const std::exception &e) {
        hideProgress();
        Dialog().ShowError(QString::fromUtf8(e.what()));
        return false;
    }
    hideProgress();
    if (m_problems->count() == 0)
        return true;
    // By row, and within a row in the order found.
    QList<QListWidgetItem *> items;
    // Duplicate lines are added at earlier rows while later rows are being scanned, so the list is
    // re-sorted by row; the stable sort keeps each row's lines in the order they were found.
    while (m_problems->count())
        items << m_problems->takeItem(0);
    std::stable_sort(items.begin(), items.end(), [](QListWidgetItem *a, QListWidgetItem *b) {
        return a->data(Qt::UserRole).toInt() < b->data(Qt::UserRole).toInt();
    });
    for (QListWidgetItem *item : items)
        m_problems->addItem(item);
    m_problems->setCurrentRow(0);
    Dialog().ShowWarning(QStringLiteral("发现") + QString::number(items.size())
                         + QStringLiteral("处问题，没有导入任何记录。请按检查结果修正后再按“确定”。"));
    return false;
}

// Page 3 "确定", second half: the reviewed rows go into the staging table and from there into
// the target in one statement, all inside one transaction.
void TformDatainto::importRows()
{
    // Runs only after checkRows passed, over the rows as the operator reviewed and edited them.
    const ImportTarget &t = target();
    db::Connection *c = connection();
    const auto pairs = pairList();
    const int total = m_rows->recordCount();
    // The two lists run in the same order, so the final INSERT … SELECT matches columns by
    // position; for employees, the staging employid fills EMPID.
    QStringList targetColumns{t.idColumn};
    QStringList stagingColumns{t.stagingId};
    for (const auto &p : pairs) {
        targetColumns << t.fields.at(p.first).column;
        stagingColumns << t.fields.at(p.first).column;
    }
    QList<int> fieldOf;
    for (const QString &col : stagingColumns)
        fieldOf << m_rows->fieldIndex(col);
    const int rowNo = m_rows->fieldIndex(QStringLiteral("ROWNO"));
    // The staging key is text; each pair takes its field's kind, in the same order as the columns.
    QList<ImportField::Kind> kinds{ImportField::Text};
    for (const auto &p : pairs)
        kinds << t.fields.at(p.first).kind;

    int inserted = 0;
    const bool own = c->beginTrans();
    try {
        // The staging table is emptied first so that only this run's rows are copied.
        c->execute(QStringLiteral("delete from ") + kTemRows);
        // Rows go in batches of kBatchRows: 23 rows become statements of 10, 10 and 3 rows.
        for (int start = 0; start < total; start += kBatchRows) {
            const int end = std::min(total, start + kBatchRows);
            QString sql = QStringLiteral("insert into ") + kTemRows + QStringLiteral(" (") + stagingColumns.join(QLatin1Char(','))
                          + QStringLiteral(",ROWNO) values ");
            QVariantMap params;
            for (int r = start; r < end; ++r) {
                sql += r == start ? QStringLiteral("(") : QStringLiteral(",(");
                for (int i = 0; i < stagingColumns.size(); ++i) {
                    // Parameter names are P<row in batch>_<column> and R<row in batch>; they are
                    // unique within one statement and reused by the next.
                    const QString name = QStringLiteral("P%1_%2").arg(r - start).arg(i);
                    sql += QLatin1Char(':') + name + QLatin1Char(',');
                    const QString v = m_rows->valueAt(r, fieldOf.at(i)).toString();
                    QVariant value;
                    // Empty cells, and values that do not convert, are bound as nulls typed as
                    // their column.
                    if (v.isEmpty())
                        value = kinds.at(i) == ImportField::Text ? QVariant(QMetaType::fromType<QString>()) : QVariant();
                    else
                        value = converted(v, kinds.at(i));
                    if (kinds.at(i) == ImportField::Integer && !value.isValid())
                        value = QVariant(QMetaType::fromType<qlonglong>());
                    else if (kinds.at(i) == ImportField::Number && !value.isValid())
                        value = QVariant(QMetaType::fromType<double>());
                    else if (kinds.at(i) == ImportField::Date && !value.isValid())
                        value = QVariant(QMetaType::fromType<QDate>());
                    params.insert(name, value);
                }
                const QString rn = QStringLiteral("R%1").arg(r - start);
                sql += QLatin1Char(':') + rn + QLatin1Char(')');
                params.insert(rn, m_rows->valueAt(r, rowNo));
            }
            // Any failing batch throws and sends the whole run to the rollback below.
            c->execute(sql, params);
            showProgress(QStringLiteral("正在导入记录..."), end, total);
        }
        // One statement copies the staged rows into the target in ROWNO order; its affected-row
        // count is the number reported to the operator.
        inserted = c->execute(QStringLiteral("insert into ") + t.table + QStringLiteral("(") + targetColumns.join(QLatin1Char(','))
                              + QStringLiteral(") select ") + stagingColumns.join(QLatin1Char(',')) + QStringLiteral(" from ")
                              + kTemRows + QStringLiteral(" order by ROWNO"));
        if (own)
            c->commit();
    } catch (const std::exception &e) {
        // The rollback also undoes the staging batches, so nothing reaches the target; it happens
        // only when this call began the transaction.
        if (own)
            c->rollback();
        hideProgress();
        Dialog().ShowError(QStringLiteral("导入失败！不明错误。\n") + QString::fromUtf8(e.what()));
        return;
    }
    hideProgress();
    // The lookups are refreshed after the commit; a failure here is shown, but the import stays.
    if (context() && context()->refreshLookups) {
        try {
            context()->refreshLookups();
        } catch (const std::exception &e) {
            Dialog().ShowError(QString::fromUtf8(e.what()));
        }
    }
    Dialog().ShowInfo(QStringLiteral("成功添加") + QString::number(inserted) + QStringLiteral("条记录！"));
}

void TformDatainto::dropTemporaryTables()
{
    db::Connection *c = connection();
    if (!c)
        return;
    // Closing drops both tables whatever happens; an error here changes nothing for the operator.
    for (const QString &t : {kTemRows, kTemPairs}) {
        try {
            // Nothing is dropped while a transaction is open or the connection is closed; both
            // flags are cleared in every case.
            if (c->isOpen() && !c->inTransaction())
                c->execute(QStringLiteral("DROP TABLE IF EXISTS ") + t);
        } catch (...) {
        }
    }
    m_pairTable = false;
    m_stagingTable = false;
}

void TformDatainto::formShow()
{
    // The rights were applied just before: a button they disabled stays so on every page.
    m_backDenied = !m_back->isEnabled();
    updateButtons();
}

void TformDatainto::closeEvent(QCloseEvent *event)
{
    // Edits are cancelled and both datasets closed before their tables are dropped; the close is
    // always accepted.
    if (m_rows->isEditing())
        m_rows->cancel();
    m_rows->close();
    m_pairs->close();
    dropTemporaryTables();
    event->accept();
}

} // namespace sd::maintenance
