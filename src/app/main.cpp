// StockDesk: the warehouse client.
#include "DMSystem.h"
#include "Startup.h"
#include <QFont>

int main(int argc, char *argv[])
{
    sd::app::TStockDeskApplication app(argc, argv);
    // The program's 9-point face; named explicitly so Chinese text never falls back to a
    // Japanese variant of the CJK font.
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC")});
    font.setPointSize(9);
    QApplication::setFont(font);
    // Qt's own dialogs and menus ("另存为", the edit menu's 撤销/复制/粘贴) in Chinese.
    sd::app::LoadQtTranslation();
    return sd::app::RunStockDesk(app);
}
