/*
 * Returns Global's dialog service, or a static fallback while Global is null.
 */
#include "Global.h"

namespace sd::services {

TGlobal *Global = nullptr;

TAccessDialog &Dialog()
{
    static TAccessDialog fallback;
    return Global ? Global->Dialog : fallback;
}

} // namespace sd::services
