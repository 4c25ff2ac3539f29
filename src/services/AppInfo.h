#pragma once
#include <QString>

namespace sd::services {

// The application title, the caption of every message box.
QString AppTitle();
// "AppName": the application title; "LoginUserName": the logged-in operator's name (empty
// before a login); any other key: empty.
QString AppInfo(const QString &key);
void SetLoginUserName(const QString &name);

// The maker's contact details from contact.ini beside the program ([Contact] Website=,
// Telephone=, Email=), filled in by an installer; empty when not filled in, and then shown
// nowhere. SetContactFile points the reading elsewhere (tests); empty restores the default.
QString ContactWebsite();
QString ContactTelephone();
QString ContactMail();
void SetContactFile(const QString &path);

// The fixed message texts by number; "未知的信息号！" for any other number.
QString MessageText(int n);

// Appends one entry to the error log, "errorlog.txt" in the user's writable application-data
// folder (the program's folder is read-only once installed and shared by every user).
// Failures are swallowed: the log must never stop the program.
void WriteErrorLog(const QString &text);
QString ErrorLogPath();
// The same to another file, for tests.
void WriteErrorLogTo(const QString &path, const QString &text);

} // namespace sd::services
