#include "Common.h"

namespace sd::schema::proc {

void registerReportProcedures()
{
}

} // namespace sd::schema::proc
