// StockDesk: the warehouse client.
#include "services/Global.h"
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QStatusBar>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("StockDesk"));
    // The program's 9-point face; named explicitly so Chinese text never falls back to a
    // Japanese variant of the CJK font.
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC")});
    font.setPointSize(9);
    QApplication::setFont(font);

    sd::services::TGlobal global;
    sd::services::Global = &global;

    QMainWindow main;
    main.setObjectName(QStringLiteral("FrmMain"));
    main.setWindowTitle(sd::services::AppTitle());
    auto *mdi = new QMdiArea(&main);
    main.setCentralWidget(mdi);
    main.statusBar()->addWidget(new QLabel(QStringLiteral("就绪")));
    main.resize(1024, 700);
    main.show();
    const int rc = app.exec();
    sd::services::Global = nullptr;
    return rc;
}
