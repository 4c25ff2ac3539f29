#pragma once
#include <QString>

namespace sd::report {

// The folder of the program file; the report templates live below it.
QString programFolder();

// A path to an existing file or folder where one exists under another letter case: every part of
// the path is matched against the folder entries without regard to case (the program is spread
// with folders spelt "Nimbrel3000", "NIMBREL3000" and "nimbrel3000"). Backslashes count as
// separators and doubled separators are harmless. A relative path, or one whose first part is
// not found at the root, is taken under `base`. Parts that exist nowhere are kept as written.
QString resolvePath(const QString &path, const QString &base = programFolder());

// The template file of a printing window: <base>/Nimbrel3000/Report/<fileName>, resolved as above.
QString templatePath(const QString &fileName, const QString &base = programFolder());

} // namespace sd::report
