#pragma once
#include <QString>
#include <span>

// The five kinds of stock bill: each has its own header and lines tables of one layout, a
// two-letter code for its bill numbers, the BILLTYPE its header rows carry, a stock direction,
// the views the reports read, and the window, menu item, caption and print template of its bill
// window. Every part of the program that needs one of these facts reads it here.
namespace sd::schema {

struct BillKind {
    const char *code;         // bill-number type code passed to GET_BILL_NO ("QR", "QC", "DB", "PD", "CS")
    int billType;             // BILLTYPE of the header rows (the header table's default)
    int inout;                // stock direction of the bill engine: +1 inbound, -1 outbound
    const char *header;       // header table, also the @TABLENAME of the tally procedures
    const char *lines;        // lines table
    const char *priceColumn;  // lines column the line amount multiplies (the stocktaking bill keeps its book quantity in PRICE)
    const char *queryView;    // header-with-lines view of the bill query window; "" when there is none
    const char *goodsView;    // view of the detail list and the summaries by goods and category; "" when there is none
    const char *window;       // object name of the bill window
    const char *menuItem;     // main-menu item that opens the window
    const char *caption;      // window caption and menu text (UTF-8)
    const char *templateFile; // print template, a file of the report folder
    bool needsStartedAccount; // its menu command opens it only in a started account set (not the initial stock)

    QString headerTable() const { return QString::fromLatin1(header); }
    QString linesTable() const { return QString::fromLatin1(lines); }
    QString typeCode() const { return QString::fromLatin1(code); }
    QString windowName() const { return QString::fromLatin1(window); }
    QString menuItemName() const { return QString::fromLatin1(menuItem); }
    QString captionText() const { return QString::fromUtf8(caption); }
    QString templateFileName() const { return QString::fromLatin1(templateFile); }
};

// All five, in menu order: other inbound, other outbound, transfer, stocktaking, initial stock.
std::span<const BillKind> billKinds();

// Look-ups; nullptr when nothing matches. Codes, tables and window names match without regard
// to case and surrounding blanks; a header table may carry the owner prefix "dbo.".
const BillKind *billKindByCode(const QString &code);
const BillKind *billKindByBillType(int billType);
const BillKind *billKindByHeader(const QString &table);
const BillKind *billKindByWindow(const QString &windowName);

} // namespace sd::schema
