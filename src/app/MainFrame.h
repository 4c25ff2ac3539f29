#pragma once
#include <QMainWindow>

class QLabel;
class QMdiArea;

namespace sd::app {

// The main window's frame: the multi-document area and the ten-panel status bar. Its menus and
// start page come with the window's own commands.
class TFrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmMain(QWidget *parent = nullptr);
    QMdiArea *mdiArea() const { return m_mdi; }
    QLabel *panel(int index) const;
    // "会计期间：2004年05月" and "业务日期：2004年05月09日".
    static QString PeriodText(const QString &period);
    static QString BusinessDateText(const QDate &date);
    void RefreshStatus();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QMdiArea *m_mdi;
    QList<QLabel *> m_panels;
    bool m_secured = false;
};

} // namespace sd::app
