#pragma once
#include "report/Layout.h"
#include "report/Template.h"
#include <QObject>
#include <QPointer>
#include <QHash>
#include <functional>

class QWidget;

namespace sd::report {

// How the report engine talks to the user. The application may replace these; tests replace
// them to record what would have been shown.
struct Hooks {
    // Shows an error or notice text. Start-up points it at the program's dialog service (the
    // application title, Chinese buttons); the default is a critical box with a Chinese button.
    std::function<void(const QString &text)> showError;
    // Asks a question with Yes, No and Cancel: 1 for Yes, 0 for No, -1 for Cancel. Start-up
    // points it at the dialog service too.
    std::function<int(const QString &text)> askYesNoCancel;
    // Shows the pages on screen. Default: the modal preview window.
    std::function<void(const Document &doc, QWidget *parent)> preview;
    // Opens the designer on a template file. Default: the modal designer window. Returns whether
    // the template was saved.
    std::function<bool(const QString &path, Template &t, const ReportData &data, QWidget *parent)> design;
};
Hooks &hooks();
void resetHooks();
void showError(const QString &text);
int askYesNoCancel(const QString &text);

// One printing window's report: the template it loads, the data it prints and the labels it
// fills. Typical use:
//     report.setData(&rows);
//     if (report.load(templatePath("FrmRKBILLCX.rtm"))) {
//         report.setLabelText("ppLabel8", from);
//         report.setLabelVisible("ppLabel25", false);
//         report.print();
//     }
class Report : public QObject {
    Q_OBJECT
public:
    explicit Report(QWidget *window = nullptr);

    // The rows to print (list reports), or the bill lines with their header rows.
    void setData(const db::DataSet *rows);
    // Prints the rows in this order (record numbers), the order the window's list shows.
    void setRowOrder(const QVector<int> &order) { m_data.detailOrder = order; }
    void setBillData(const db::DataSet *header, const db::DataSet *lines, const QString &linkField = QStringLiteral("BILLID"));
    const ReportData &data() const { return m_data; }

    // Loads a template, replacing the whole layout. A relative path is taken under the program
    // folder; folder and file names are matched without regard to case. On failure the error
    // display shows why ("File not found: <path>" for a missing file), and print() and design()
    // do nothing until a template has been loaded.
    bool load(const QString &path);
    bool isLoaded() const { return m_loaded; }
    QString fileName() const { return m_path; }
    Template &layoutTemplate() { return m_template; }
    const Template &layoutTemplate() const { return m_template; }
    void setTemplate(const Template &t); // an embedded layout; counts as loaded

    // Named labels the window fills. A label the template lacks is remembered: print() then
    // refuses and names it. Returns whether the label exists.
    bool setLabelText(const QString &name, const QString &text);
    bool setLabelVisible(const QString &name, bool visible);
    QStringList missingLabels() const;

    // A bill's print line count; 0 keeps the template's.
    void setLinesPerPage(int n) { m_linesPerPage = n; }
    int linesPerPage() const { return m_linesPerPage; }

    // The pages as they would print now.
    Document layout() const;

    // Shows the preview, from which the user prints or saves a PDF. Returns false (after telling
    // the user) when nothing can be printed: no template loaded, or labels missing.
    bool print();
    // Opens the designer on the loaded template; a saved layout is loaded again so the next
    // print uses it. Returns false when no template is loaded.
    bool design();

private:
    QPointer<QWidget> m_window;
    ReportData m_data;
    Template m_template;
    QString m_path;
    bool m_loaded = false;
    QHash<QString, QString> m_texts; // labels filled by the window
    QHash<QString, bool> m_visible;  // labels shown or hidden by the window
    QStringList m_filled;            // the names above, in the order the window used them
    int m_linesPerPage = 0;

    Template filledTemplate() const;
};

} // namespace sd::report
