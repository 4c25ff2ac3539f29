#pragma once
#include "forms/FormRoot.h"
#include "forms/WindowRegistry.h"
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace sd::db {
class DataSet;
}
namespace sd::widgets {
class DataSource;
class DBGrid;
class DBEdit;
} // namespace sd::widgets

// The period windows: month-end closing and its cancellation, cost recalculation, account start
// and the account options. Each is a small stay-on-top window without system buttons that works
// on the session's open period; after a procedure succeeds it re-reads the stored period into
// the session, which the status bar and every open window follow.
namespace sd::period {

// "2004年05月" for "200405".
QString periodText(const QString &period);
// The first period of an account start from the two spin boxes: 2004 and 5 give "200405".
QString startPeriod(int year, int month);

// Registers the period windows (all stay on top) under their names.
void registerPeriodWindows(forms::WindowRegistry &registry, forms::Session *context);

// What the period windows share: the frame without system buttons, the notice lines, the period
// label that follows the session, and the account values read through the data module.
class TPeriodWindow : public forms::TFormRoot {
    Q_OBJECT
public:
    TPeriodWindow(forms::Session *context, const QString &name, const QString &caption, QWidget *parent = nullptr);

    // The label showing the open period; nullptr in windows without one.
    QLabel *periodLabel() const { return m_period; }

protected:
    bool event(QEvent *event) override;
    // A bold heading ("一、操作须知：").
    QLabel *heading(const QString &text);
    // A notice line in red and bold.
    QLabel *notice(const QString &text);
    // The "二、当前会计期间：" line with its period label.
    QWidget *periodLine(const QString &title);
    QPushButton *button(const QString &name, const QString &caption);
    // Called when the session's open period changes; shows it in the period label.
    virtual void periodChanged();

    // Account values, read afresh through the data module; they throw on a database error.
    int accountStatus();
    QString storedPeriod();
    // After a procedure moved (or confirmed) the period: the stored period into the session.
    void rereadPeriod();
    // Shows an error the way the program's own handler does.
    static void showError(const std::exception &e);

private:
    QLabel *m_period = nullptr;
    bool m_framing = false;
};

// FrmYueJie: closes the open period after checking that the set is started and every bill of
// the period is tallied; the grid lists the untallied bills.
class TFrmYueJie : public TPeriodWindow {
    Q_OBJECT
public:
    explicit TFrmYueJie(forms::Session *context, QWidget *parent = nullptr);
    ~TFrmYueJie() override;

    db::DataSet *unpostedBills() const { return m_bills.get(); }
    void closePeriod(); // "本月结帐"

protected:
    void formShow() override;
    void periodChanged() override;

private:
    void loadBills();

    std::unique_ptr<db::DataSet> m_bills;
    widgets::DataSource *m_source;
    widgets::DBGrid *m_grid;
};

// FrmYueJieDel: moves the account set back to the previous period; the procedure decides
// whether that is allowed and says why not.
class TFrmYueJieDel : public TPeriodWindow {
    Q_OBJECT
public:
    explicit TFrmYueJieDel(forms::Session *context, QWidget *parent = nullptr);
    void cancelClosing(); // "取消结帐"

protected:
    void formShow() override;
};

// FrmSTORE_Calculate_Aprice: recalculates the cost prices of the open period's bills.
class TFrmSTORE_Calculate_Aprice : public TPeriodWindow {
    Q_OBJECT
public:
    explicit TFrmSTORE_Calculate_Aprice(forms::Session *context, QWidget *parent = nullptr);
    void recalculate(); // "执行重算"

protected:
    void formShow() override;
};

// FORMSTART: starts the account set in the period chosen with the year and month spin boxes.
class TFORMSTART : public TPeriodWindow {
    Q_OBJECT
public:
    explicit TFORMSTART(forms::Session *context, QWidget *parent = nullptr);
    QSpinBox *yearBox() const { return m_year; }
    QSpinBox *monthBox() const { return m_month; }
    void startAccount(); // "启用帐套"

protected:
    void formShow() override;

private:
    QSpinBox *m_year;
    QSpinBox *m_month;
};

// FORMQLTSET: the company details and options of the account set; they take effect at the
// program's next start.
class TFORMQLTSET : public TPeriodWindow {
    Q_OBJECT
public:
    explicit TFORMQLTSET(forms::Session *context, QWidget *parent = nullptr);
    ~TFORMQLTSET() override;

    db::DataSet *accInfo() const { return m_info.get(); }
    db::DataSet *billNames() const { return m_names.get(); }
    bool save(); // "确定"; true when everything was stored

protected:
    void formShow() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void openBillNames();
    void applyClosingDayRule();
    void loadOptionControls();

    std::unique_ptr<db::DataSet> m_info;
    std::unique_ptr<db::DataSet> m_names;
    widgets::DataSource *m_infoSource;
    widgets::DataSource *m_namesSource;
    QTabWidget *m_pages;
    QLabel *m_status;
    QRadioButton *m_yearMonth, *m_yearMonthDay;
    QRadioButton *m_perStore, *m_allStores;
    QRadioButton *m_wholeMonth, *m_fixedDay;
    QSpinBox *m_closingDay;
    QCheckBox *m_negative, *m_remind;
    bool m_loading = false;
};

} // namespace sd::period
