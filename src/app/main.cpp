// StockDesk: the warehouse client.
#include "DMSystem.h"
#include "Startup.h"

// The font and Qt's translation are set before RunStockDesk creates any window.
int main(int argc, char *argv[])
{
    sd::app::TStockDeskApplication app(argc, argv);
    sd::app::ApplyProgramLook();
    return sd::app::RunStockDesk(app);
}
