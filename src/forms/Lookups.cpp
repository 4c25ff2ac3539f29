/*
 * Keeps the registered pick-dialog factory in a function-local static; before registration,
 * makePickDialog yields nullptr.
 */
#include "Lookups.h"

namespace sd::forms {

namespace {
PickDialogFactory &factory()
{
    static PickDialogFactory f;
    return f;
}
} // namespace

void setPickDialogFactory(PickDialogFactory f)
{
    factory() = std::move(f);
}

std::unique_ptr<PickDialog> makePickDialog(const QString &kind)
{
    return factory() ? factory()(kind) : nullptr;
}

} // namespace sd::forms
