/*
 * Holds one printing window's template, data and label settings, and sends user-facing output
 * through one shared set of replaceable hooks. A template comes from load() or setTemplate().
 * Label text and visibility are recorded by name and applied only to a copy at layout time, so the
 * stored template stays as loaded. print() first checks that every name the window filled is a
 * label in the template, then passes the laid-out document to the preview hook. design() gives the
 * designer hook a copy of the template and keeps it only when the hook reports a save.
 */
#include "report/Report.h"
#include "report/DesignerWindow.h"
#include "report/PreviewWindow.h"
#include "report/ReportPaths.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>

namespace sd::report {

namespace {

// Modal message boxes, preview and designer used until the application replaces them; each box
// takes whatever window is active at the moment it is shown as its parent.
Hooks defaultHooks()
{
    Hooks h;
    h.showError = [](const QString &text) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("报表"), text, QMessageBox::Ok,
                        QApplication::activeWindow());
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        box.exec();
    };
    h.askYesNoCancel = [](const QString &text) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("报表"), text,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QApplication::activeWindow());
        box.setDefaultButton(QMessageBox::Yes);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
        const int answer = box.exec();
        // Yes gives 1 and No gives 0; any other result, such as Cancel, gives -1.
        return answer == QMessageBox::Yes ? 1 : answer == QMessageBox::No ? 0 : -1;
    };
    h.preview = [](const Document &doc, QWidget *parent) {
        PreviewWindow w(doc, parent);
        w.exec();
    };
    h.design = [](const QString &path, Template &t, const ReportData &data, QWidget *parent) {
        DesignerWindow w(path, t, data, parent);
        w.exec();
        // The edited template is copied back only when the designer saved it, and the same flag
        // tells the caller whether to adopt the copy.
        if (w.savedOnce())
            t = w.savedTemplate();
        return w.savedOnce();
    };
    return h;
}

} // namespace

Hooks &hooks()
{
    // A function-local static, built on first use and shared by every Report, so replacing a
    // member changes all later calls.
    static Hooks h = defaultHooks();
    return h;
}

void resetHooks()
{
    // Assigns into the shared instance itself, so tests can undo their replacements.
    hooks() = defaultHooks();
}

void showError(const QString &text)
{
    // A hook set to an empty function is skipped, and nothing is shown.
    if (hooks().showError)
        hooks().showError(text);
}

int askYesNoCancel(const QString &text)
{
    // With no question hook, the answer is -1, the same as Cancel.
    return hooks().askYesNoCancel ? hooks().askYesNoCancel(text) : -1;
}

Report::Report(QWidget *window) : QObject(window), m_window(window) {}

void Report::setData(const db::DataSet *rows)
{
    // Clears the whole ReportData, including master, link field and row order, so call setRowOrder
    // after setData; setBillData keeps the row order already set.
    m_data = ReportData{};
    m_data.detail = rows;
}

void Report::setBillData(const db::DataSet *header, const db::DataSet *lines, const QString &linkField)
{
    m_data.master = header;
    m_data.detail = lines;
    m_data.linkField = linkField;
}

bool Report::load(const QString &path)
{
    // The path is resolved before loading, so m_path holds the case-matched path even when loading
    // fails. The old overrides are dropped so names filled for the previous template are not
    // reported as missing.
    m_path = resolvePath(path);
    m_texts.clear();
    m_visible.clear();
    m_filled.clear();
    try {
        m_template = loadTemplateFile(m_path);
        m_loaded = true;
    } catch (const TemplateError &e) {
        // A failed load empties the template instead of keeping the previous one.
        m_template = Template();
        m_loaded = false;
        showError(e.message());
    }
    return m_loaded;
}

void Report::setTemplate(const Template &t)
{
    m_template = t;
    m_loaded = true;
    m_texts.clear();
    m_visible.clear();
    m_filled.clear();
}

namespace {
bool isLabel(const Template &t, const QString &name)
{
    const Element *e = t.element(name);
    return e && e->kind == ElementKind::Label;
}
} // namespace

bool Report::setLabelText(const QString &name, const QString &text)
{
    if (!m_loaded)
        return false;
    // The name is recorded even when the template has no such label; print() later refuses because
    // of it.
    m_texts.insert(name, text);
    if (!m_filled.contains(name))
        m_filled << name;
    // Also false when the name exists but is not a label, for example a field, and such a name
    // counts as missing.
    return isLabel(m_template, name);
}

bool Report::setLabelVisible(const QString &name, bool visible)
{
    if (!m_loaded)
        return false;
    m_visible.insert(name, visible);
    if (!m_filled.contains(name))
        m_filled << name;
    return isLabel(m_template, name);
}

QStringList Report::missingLabels() const
{
    QStringList missing;
    // Checked against the current template, so a label that the designer removed after it was
    // filled shows up here.
    for (const QString &n : m_filled)
        if (!isLabel(m_template, n))
            missing << n;
    return missing;
}

Template Report::filledTemplate() const
{
    // Works on a copy. Names that are not labels are skipped, and text is applied before
    // visibility.
    Template t = m_template;
    for (auto it = m_texts.begin(); it != m_texts.end(); ++it)
        if (Element *e = t.element(it.key()); e && e->kind == ElementKind::Label)
            e->text = it.value();
    for (auto it = m_visible.begin(); it != m_visible.end(); ++it)
        if (Element *e = t.element(it.key()); e && e->kind == ElementKind::Label)
            e->visible = it.value();
    return t;
}

Document Report::layout() const
{
    LayoutOptions options;
    options.linesPerPage = m_linesPerPage;
    return layoutReport(filledTemplate(), m_data, options);
}

bool Report::print()
{
    if (!m_loaded)
        return false;
    const QStringList missing = missingLabels();
    // Example: with ppLabel8 and ppLabel99 filled and only ppLabel8 in the template, the message
    // names ppLabel99 and nothing is previewed.
    if (!missing.isEmpty()) {
        showError(QStringLiteral("报表模板 %1 中没有标签 %2，不能打印。\n请用“打印格式”在模板中加上这些标签。")
                      .arg(QDir::toNativeSeparators(m_path), missing.join(QStringLiteral("、"))));
        return false;
    }
    // Returns true even when no preview hook is set.
    if (hooks().preview)
        hooks().preview(layout(), m_window);
    return true;
}

bool Report::design()
{
    if (!m_loaded)
        return false;
    // The designer edits the layout as stored in the file: the values this window fills in are
    // not written into the template, so a later print never shows stale filter values.
    Template edited = m_template;
    // The template is replaced only when the hook reports a save; design() returns true either
    // way.
    if (hooks().design && hooks().design(m_path, edited, m_data, m_window))
        m_template = edited;
    return true;
}

} // namespace sd::report
