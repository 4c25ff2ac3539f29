/*
 * Builds the main MDI window: a coloured MDI area in the centre and a status bar of ten framed
 * labels that pair a glyph cell with a text cell. RefreshStatus fills the operator, period and
 * business-date cells from SystemInfo at construction and on every show, and the first show while
 * DmData exists applies the security component to the window once.
 */
#include "MainFrame.h"
#include "DmData.h"
#include "SystemInfo.h"
#include "services/AppInfo.h"
#include <QSysInfo>
#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>

namespace sd::app {

TFrmMain::TFrmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(services::AppTitle());
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MDIArea"));
    m_mdi->setBackground(QColor(0x3a, 0x6e, 0xa5));
    setCentralWidget(m_mdi);

    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("fcStatusBar1"));
    setStatusBar(bar);
    // Index, name, glyph (empty for a text panel), width, hint.
    struct P { const char *name; const char *glyph; int width; const char *hint; };
    // Panels are stored in this order, so m_panels[1] is the hint text, [3] the operator, [5] the
    // host, [7] the period and [9] the date; reordering breaks the fixed indexes below.
    const P panels[] = {{"Panel0", "※", 20, "提示区域："}, {"Panel1", "", 120, ""},
                        {"Panel2", "●", 20, "操作员："},     {"Panel3", "", 80, ""},
                        {"Panel6", "■", 23, "服务器"},       {"Panel7", "", 100, ""},
                        {"Panel8", "◆", 22, "登陆部门"},     {"Panel9", "", 160, ""},
                        {"Panel4", "◷", 25, "日期/时间："},  {"Panel5", "", 150, ""}};
    for (const P &p : panels) {
        auto *l = new QLabel(QString::fromUtf8(p.glyph), bar);
        l->setObjectName(QLatin1String(p.name));
        l->setToolTip(QString::fromUtf8(p.hint));
        l->setMinimumWidth(p.width);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        if (*p.glyph)
            l->setAlignment(Qt::AlignCenter);
        // Glyph cells get stretch 0 and text cells stretch 1, so the text cells share the spare
        // width.
        bar->addWidget(l, *p.glyph ? 0 : 1);
        m_panels << l;
    }
    m_panels[1]->setWordWrap(true);
    m_panels[5]->setText(QSysInfo::machineHostName());
    // Each status-bar message is also copied into the hint panel.
    connect(bar, &QStatusBar::messageChanged, m_panels[1], &QLabel::setText);
    RefreshStatus();
    resize(1024, 700);
}

QLabel *TFrmMain::panel(int index) const
{
    // value() gives nullptr for an index outside 0 to 9.
    return m_panels.value(index);
}

QString TFrmMain::PeriodText(const QString &period)
{
    // For a YYYYMM text the first four characters become the year and the next two the month; a
    // shorter text leaves those parts empty.
    return QStringLiteral("会计期间：") + period.left(4) + QStringLiteral("年") + period.mid(4, 2) + QStringLiteral("月");
}

QString TFrmMain::BusinessDateText(const QDate &date)
{
    const QString d = date.toString(QStringLiteral("yyyyMMdd"));
    return QStringLiteral("业务日期：") + d.left(4) + QStringLiteral("年") + d.mid(4, 2) + QStringLiteral("月") + d.mid(6, 2)
           + QStringLiteral("日");
}

void TFrmMain::RefreshStatus()
{
    m_panels[3]->setText(SystemInfo.UserName);
    m_panels[7]->setText(PeriodText(SystemInfo.CurrentPeriod));
    m_panels[9]->setText(BusinessDateText(SystemInfo.LoginDate));
}

void TFrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    RefreshStatus();
    // m_secured limits ApplySecurity to the first show while DmData exists; later shows only
    // refresh the status.
    if (!m_secured && DmData) {
        m_secured = true;
        DmData->VeltroADOSecurity1.ApplySecurity(this);
    }
}

} // namespace sd::app
