#include "Common.h"

namespace sd::schema::proc {

void registerCostingProcedures()
{
}

} // namespace sd::schema::proc
