#pragma once
#include <QString>

namespace sd::setup {

// The maker's contact details, shown in the launcher's labels and in its messages.
// Placeholders until the real ones are known; change them here only.
inline QString contactWebsite() { return QStringLiteral("www.stockdesk.example.com"); }
inline QString contactTelephone() { return QStringLiteral("400-000-0000"); }

} // namespace sd::setup
