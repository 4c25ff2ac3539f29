#pragma once
#include <QString>

namespace sd::setup {

// The maker's contact details, read from contact.ini beside the launcher ([Contact] Website=,
// Telephone=). An installer fills them in; empty values are shown nowhere.
QString contactWebsite();
QString contactTelephone();
// The file read; empty restores contact.ini beside the launcher (tests point it elsewhere).
void setContactFile(const QString &path);

// The launcher's title: the caption of its window and of every box it shows.
QString setupTitle();

} // namespace sd::setup
