#pragma once
#include "forms/WindowRegistry.h"
#include "forms/Session.h"
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QUrl>
#include <functional>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QToolButton;

namespace sd::mainwindow {

using forms::WindowKind;
using forms::WindowRegistry;

// The warning shown by a command whose window is not in the program yet.
QString notAvailableText();

// The main window: the menu of every command, the start page with the four bill buttons, the
// status bar, and the one place that opens work windows. Commands pass the operator's rights
// (hidden or disabled menu items after ApplySecurity), the administrator test and, for the stock
// bills, the account-started test before a window opens.
class TFrmMain : public QMainWindow {
    Q_OBJECT
public:
    TFrmMain(forms::Session *context, const WindowRegistry *registry, QWidget *parent = nullptr);
    ~TFrmMain() override;

    forms::Session *context() const { return m_ctx; }
    QMdiArea *mdiArea() const { return m_mdi; }
    QAction *item(const QString &name) const; // a menu item by its object name

    // Opens a window by name, one instance at a time: an open window of that name is brought
    // up, otherwise the registered factory makes one. Returns the window, or nullptr when the
    // name has no factory (after telling the operator).
    QWidget *openWindow(const QString &name);
    // Creates a new instance without looking for an open one (operators, About).
    QWidget *openNewWindow(const QString &name);
    // The open work window of that name, nullptr when none.
    QWidget *findWindow(const QString &name) const;
    // Runs a registered command (backup, restore, stock alarm ...).
    void runCommand(const QString &name);

    // The period panel after the open period changed (month-end, account start ...).
    void updatePeriodPanel();
    static QString periodPanelText(const QString &period);
    static QString businessDatePanelText(const QDate &date);

    // Where help, website and mail are opened; tests replace it.
    static QString helpFilePath();
    static QString websiteAddress();
    static QString supportMailAddress();

    // The start-page buttons: SpeedButton8, SpeedButton6, SpeedButton7, SpeedButton1.
    QToolButton *startButton(const QString &name) const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void buildMenu();
    void buildStartPage();
    void buildStatusBar();
    void formShow();
    QWidget *present(const WindowRegistry::Entry &entry);

    // The gates.
    bool itemVisible(const QString &item);
    bool itemEnabled(const QString &item);
    bool accountStarted(bool *ok);
    bool tableEmpty(const QString &sql, bool *ok);

    void billCommand(const QString &item, const QString &window);
    void prerequisiteCommand(const QString &sql, const QString &warning, const QString &window);
    void operatorsCommand();
    void startAccountCommand();
    void helpCommand();
    void openUrl(const QUrl &url);

    forms::Session *m_ctx;
    const WindowRegistry *m_registry;
    QMdiArea *m_mdi = nullptr;
    QHash<QString, QAction *> m_items;
    QHash<QString, QToolButton *> m_buttons;
    QList<QPointer<QWidget>> m_topWindows;
    QLabel *m_panels[10] = {};
    bool m_shown = false;
};

// The About window: product texts and the program file's build date " [YYYYMMDDHH:MM]".
class TFrmAbout : public QWidget {
    Q_OBJECT
public:
    explicit TFrmAbout(QWidget *parent = nullptr);
    static QString buildDateText(const QDateTime &fileTime);
};

} // namespace sd::mainwindow
