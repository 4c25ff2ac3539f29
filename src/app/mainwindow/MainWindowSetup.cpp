/*
 * Fills a window registry with one factory per work window and hands it to a new main window. Each
 * factory captures the session pointer and builds its window only when asked, ignoring the parent
 * it is given. The kind decides whether the window lives in the MDI area or stays on top. Bills,
 * stock, period and maintenance windows are added by those modules' own registration functions.
 * ShowMainWindow refills the registry before it creates the main window, which reads its factories
 * from there.
 */
#include "MainWindowSetup.h"
#include "bills/FormDoubleTable.h"
#include "maintenance/MaintenanceWindows.h"
#include "masterdata/CategoryForms.h"
#include "masterdata/ClientGongGoods.h"
#include "masterdata/Employ.h"
#include "masterdata/StoreShelf.h"
#include "masterdata/SimpleLists.h"
#include "period/PeriodWindows.h"
#include "reports/BillReports.h"
#include "security/admin/SecurityAdmin.h"
#include "stock/StockWindows.h"

namespace sd::mainwindow {

using forms::Session;

void registerWorkWindows(WindowRegistry &registry, forms::Session *ctx)
{
    for (const forms::SingleTableSettings &settings : masterdata::simpleListSettings()) {
        // The copy s is captured by value, so each factory keeps its own settings and does not
        // depend on the element that settings refers to staying alive.
        const forms::SingleTableSettings s = settings;
        registry.addWindow(s.objectName, WindowKind::MdiChild,
                           [ctx, s](QWidget *) { return new masterdata::TFormSimpleList(ctx, s); });
    }
    // The bill queries are children of the main window, the detail lists and summaries stay on top.
    for (const reports::Member &m : reports::billReportMembers())
        registry.addWindow(m.window, m.family == reports::Family::Query ? WindowKind::MdiChild : WindowKind::StayOnTop,
                           [ctx, &m](QWidget *) { return new reports::TFormBillReport(ctx, m); });
    // Hand-written windows, each under a fixed name.
    registry.addWindow(QStringLiteral("FormGoodsType"), WindowKind::MdiChild,
                       [ctx](QWidget *) { return new masterdata::TFormGoodsType(ctx); });
    registry.addWindow(QStringLiteral("formAREA"), WindowKind::MdiChild,
                       [ctx](QWidget *) { return new masterdata::TFormAREA(ctx); });
    registry.addWindow(QStringLiteral("FormGOODS"), WindowKind::MdiChild,
                       [ctx](QWidget *) { return new masterdata::TFormGOODS(ctx); });
    registry.addWindow(QStringLiteral("FormClient"), WindowKind::MdiChild,
                       [ctx](QWidget *) { return new masterdata::TFormClient(ctx); });
    registry.addWindow(QStringLiteral("FormVENDOR"), WindowKind::MdiChild,
                       [ctx](QWidget *) { return new masterdata::TFormVENDOR(ctx); });
    registry.addWindow(QStringLiteral("FormSTORE"), WindowKind::MdiChild,
                       [ctx](QWidget *) { return new masterdata::TFormSTORE(ctx); });
    registry.addWindow(QStringLiteral("FormHUOJIA"), WindowKind::MdiChild,
                       [ctx](QWidget *) { return new masterdata::TFormHUOJIA(ctx); });
    // Of the hand-written windows here, only this one stays on top instead of opening as an MDI
    // child.
    registry.addWindow(QStringLiteral("FormSTOREHUOJIA"), WindowKind::StayOnTop,
                       [ctx](QWidget *) { return new masterdata::TFormSTOREHUOJIA(ctx); });
    registry.addWindow(QStringLiteral("FormEMPLOY"), WindowKind::MdiChild,
                       [ctx](QWidget *) { return new masterdata::TFormEMPLOY(ctx); });
    registry.addWindow(QStringLiteral("FormUSERS"), WindowKind::MdiChild,
                       [ctx](QWidget *) { return new securityadmin::TFormUSERS(ctx); });
    registry.addWindow(QStringLiteral("FormUSERSSecurity"), WindowKind::MdiChild,
                       [ctx](QWidget *) { return new securityadmin::TFormUSERSSecurity(ctx); });
    registry.addWindow(QStringLiteral("FORMFunction00"), WindowKind::MdiChild,
                       [ctx](QWidget *) { return new securityadmin::TFORMFunction00(ctx); });
    // The remaining windows come from their modules, which register into the same registry with
    // the same session.
    bills::RegisterBillWindows(registry, ctx);
    stock::registerStockWindows(registry, ctx);
    period::registerPeriodWindows(registry, ctx);
    maintenance::registerMaintenance(registry, ctx);
}

TFrmMain *ShowMainWindow(forms::Session *context)
{
    // Static, so the registry whose address the main window keeps stays valid after this function
    // returns.
    static WindowRegistry registry;
    // Reset to empty before registering, so a repeated call starts from no entries instead of
    // adding to those of the previous call.
    registry = WindowRegistry();
    registerWorkWindows(registry, context);
    auto *w = new TFrmMain(context, &registry);
    // The window deletes itself on close, so the returned pointer must not be used after the
    // window is closed.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->showMaximized();
    return w;
}

} // namespace sd::mainwindow
