#pragma once
#include <QString>

namespace sd::services {

// The help pages ship as HTML beside the program under help/, named after the old help files
// ("QLT6400HV.chm" is help/QLT6400HV.html).
QString helpPath(const QString &chmName);

// Opens a help page in the desktop's viewer through the file service. A missing page or a
// desktop without a viewer gets one clear message; returns whether the page was opened.
bool openHelp(const QString &chmName);

} // namespace sd::services
