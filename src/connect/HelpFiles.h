#pragma once
#include <QString>
#include <functional>

namespace sd::connect {

// Opens a help file shipped beside the program. The program names its help by the old file
// names ("QLT6400HV.chm"); the pages ship as HTML under help/ with the same base name.
// Returns false when the page is missing.
bool openHelp(const QString &chmName);
QString helpPath(const QString &chmName);
// Tests see the address instead of a browser.
void setHelpOpener(std::function<void(const QString &path)> opener);

} // namespace sd::connect
