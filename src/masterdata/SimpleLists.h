#pragma once
#include "FormSingleTable.h"

namespace sd::masterdata {

// The five simple lists (units, departments, employee types, inbound and outbound types): one
// window class, driven by a table of settings.
const QList<SingleTableSettings> &simpleListSettings();
// The settings of one list by window name ("FormUNIT" ...), nullptr when there is none.
const SingleTableSettings *simpleListSettingsFor(const QString &objectName);

class TFormSimpleList : public TFormSingleTable {
    Q_OBJECT
public:
    TFormSimpleList(AppContext *context, const SingleTableSettings &settings, QWidget *parent = nullptr)
        : TFormSingleTable(context, settings, parent)
    {
    }
};

} // namespace sd::masterdata
