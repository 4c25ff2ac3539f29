#pragma once
#include "forms/FormSingleTable.h"

namespace sd::masterdata {

using forms::KeyGenerator;
using forms::SingleTableSettings;
using forms::ExportColumn;

// The five simple lists (units, departments, employee types, inbound and outbound types): one
// window class, driven by a table of settings.
const QList<SingleTableSettings> &simpleListSettings();
// The settings of one list by window name ("FormUNIT" ...), nullptr when there is none.
const SingleTableSettings *simpleListSettingsFor(const QString &objectName);

class TFormSimpleList : public forms::TFormSingleTable {
    Q_OBJECT
public:
    TFormSimpleList(forms::Session *context, const SingleTableSettings &settings, QWidget *parent = nullptr)
        : TFormSingleTable(context, settings, parent)
    {
    }
};

} // namespace sd::masterdata
