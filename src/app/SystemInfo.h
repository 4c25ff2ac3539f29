#pragma once
#include <QDate>
#include <QString>

namespace sd::app {

// Who is logged in, on which business date, in which period and for which company. Filled once
// after the login; only CurrentPeriod changes afterwards (month-end, account start, cost
// recalculation re-read it).
struct TSystemInfo {
    QString UserID;          // "0001" is the administrator
    QString UserName;
    QDate LoginDate;         // the business date chosen at login
    QString CurrentPeriod;   // YYYYMM
    QString AccountFullName; // catalogue fullname
    QString CompanyName;     // ACCINFO.DANWEINAME
    QString AddressPhone;    // ACCINFO.ADDRESSPHONE
};

extern TSystemInfo SystemInfo;

} // namespace sd::app
