#pragma once
#include "AccessDB.h"
#include "AccessDialog.h"
#include "AppInfo.h"

namespace sd::services {

// The holder of the shared services, created with the system data module at start-up and
// freed with it. Windows use its dialog service.
class TGlobal {
public:
    TAccessDB DB;
    TAccessDialog Dialog;
};

extern TGlobal *Global;

// The dialog service of Global; usable also before Global exists (start-up, tests).
TAccessDialog &Dialog();

} // namespace sd::services
