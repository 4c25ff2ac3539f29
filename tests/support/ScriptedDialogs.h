#pragma once
#include "services/DialogService.h"
#include <QList>
#include <QTest>

namespace sdtest {

// Records every message box the program shows and answers from a script. A box that nobody
// expected fails the running test. Installs itself for its lifetime.
class ScriptedMessageBoxes : public sd::services::MessageBoxService {
public:
    struct Step {
        QString text;
        QMessageBox::StandardButton answer;
        bool suffixOnly = false;
    };

    ScriptedMessageBoxes() { sd::services::setMessageBoxService(this); }
    ~ScriptedMessageBoxes() override { sd::services::setMessageBoxService(nullptr); }

    // The next box must show exactly this text; it is answered with answer.
    void expect(const QString &text, QMessageBox::StandardButton answer = QMessageBox::Ok)
    {
        m_script.append({text, answer});
    }
    // The next box's text must end with suffix (engine messages vary, their class name does not).
    void expectEnding(const QString &suffix, QMessageBox::StandardButton answer = QMessageBox::Ok)
    {
        m_script.append({suffix, answer, true});
    }
    bool allShown() const { return m_script.isEmpty(); }

    QList<sd::services::MessageBoxRequest> shown;

    QMessageBox::StandardButton show(const sd::services::MessageBoxRequest &r) override
    {
        shown.append(r);
        if (m_script.isEmpty()) {
            QTest::qFail(qPrintable(QStringLiteral("unexpected message box: ") + r.text), __FILE__, __LINE__);
            return r.buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel
                 : r.buttons.testFlag(QMessageBox::No)     ? QMessageBox::No
                                                           : QMessageBox::Ok;
        }
        const Step step = m_script.takeFirst();
        if (step.suffixOnly ? !r.text.endsWith(step.text) : step.text != r.text)
            QTest::qFail(qPrintable(QStringLiteral("message box text: expected \"%1\", shown \"%2\"").arg(step.text, r.text)),
                         __FILE__, __LINE__);
        return step.answer;
    }

private:
    QList<Step> m_script;
};

// Answers the file dialogs from a script of file names ("" = cancelled).
class ScriptedFileDialogs : public sd::services::FileService {
public:
    ScriptedFileDialogs() { sd::services::setFileService(this); }
    ~ScriptedFileDialogs() override { sd::services::setFileService(nullptr); }
    QStringList answers;
    QStringList proposed; // what the program proposed each time
    QString getSaveFileName(QWidget *, const QString &, const QString &p, const QString &) override
    {
        proposed << p;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    QString getOpenFileName(QWidget *, const QString &, const QString &p, const QString &) override
    {
        proposed << p;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
};

} // namespace sdtest
