// Writes the default report templates of the printing windows into a folder:
//     sd_make_report_templates <folder>
// A file whose content is already the same is left alone.
#include "forms/PrintingWindows.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    QSet<QString> done;
    for (const sd::templates::PrintingWindow &w : sd::templates::printingWindows()) {
        if (w.file.isEmpty() || done.contains(w.file.toLower()))
            continue; // built-in layout, or a file another window shares
        done.insert(w.file.toLower());
        const QString path = QDir(folder).filePath(w.file);
        const QByteArray json = sd::report::toJson(sd::templates::defaultTemplate(w));
        QFile old(path);
        if (old.open(QIODevice::ReadOnly) && old.readAll() == json)
            continue;
        old.close();
        try {
            sd::report::saveTemplateFile(sd::templates::defaultTemplate(w), path);
        } catch (const sd::report::TemplateError &e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
    return 0;
}
