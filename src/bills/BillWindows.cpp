// The bill windows and pick dialogs of this family, as the program registers them.
#include "FormDoubleTable.h"
#include "OwnBills.h"
#include "PickDialogs.h"
#include "forms/Lookups.h"
#include "forms/Session.h"
#include "forms/WindowRegistry.h"
#include "schema/BillKinds.h"

namespace sd::bills {

namespace {

// The bill a window of that name is to show when the registry creates it next.
QHash<QString, QString> g_pendingBill;

// The data module's pick operations show these dialogs.
class PickDialogAdapter : public forms::PickDialog {
public:
    PickDialogAdapter(const QString &kind, db::Connection *connection) : m_kind(kind), m_connection(connection) {}
    bool exec(const QString &caption, const QString &) override
    {
        m_dialog = MakePickDialog(m_kind, m_connection);
        if (!m_dialog)
            return false;
        if (!caption.isEmpty())
            m_dialog->setWindowTitle(caption);
        return ExecModal(*m_dialog) == QDialog::Accepted;
    }
    QVariant currentValue(const QString &field) const override
    {
        if (!m_dialog)
            return {};
        db::DataSet *list = m_dialog->list();
        if (!list->isOpen() || list->isEmpty() || !list->hasField(field))
            return {};
        return list->value(field);
    }

private:
    QString m_kind;
    db::Connection *m_connection;
    std::unique_ptr<TPickDialog> m_dialog;
};

} // namespace

void RegisterBillWindows(forms::WindowRegistry &registry, forms::Session *session)
{
    for (const schema::BillKind &k : schema::billKinds()) {
        const BillWindowSettings *settings = billWindowSettings(k.windowName());
        if (!settings)
            continue;
        const QString name = k.windowName();
        registry.addWindow(name, forms::WindowKind::MdiChild, [session, settings, name](QWidget *parent) {
            TFormDoubleTable *w = createBillWindow(*settings, session, parent);
            const QString bill = g_pendingBill.take(name.toLower());
            if (!bill.isEmpty())
                w->openBills(bill);
            return w;
        });
    }
    forms::setPickDialogFactory([session](const QString &kind) -> std::unique_ptr<forms::PickDialog> {
        return std::make_unique<PickDialogAdapter>(kind, session ? session->connection : nullptr);
    });
    forms::setBillOpener([](const QString &billId, int billType) { return openBillWindow(billId, billType); });
}

QWidget *openBillWindow(const QString &billId, int billType)
{
    if (billType != 5 && billType != 6 && billType != 9 && billType != 10)
        return nullptr;
    const schema::BillKind *k = schema::billKindByBillType(billType);
    if (!k)
        return nullptr;
    const QString key = k->windowName().toLower();
    g_pendingBill.insert(key, billId);
    QWidget *w = forms::openWindow(k->windowName());
    g_pendingBill.remove(key); // a window already open keeps what it shows
    return w;
}

void OpenBillWindow(const QString &billId, int billType)
{
    openBillWindow(billId, billType);
}

} // namespace sd::bills
