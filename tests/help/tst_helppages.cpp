// The help pages as shipped beside the program: the pages the program opens exist, every link
// and picture of every page resolves, and every window the program can open has its picture on
// some page (so a window that is added later needs its page before the manual passes).
#include "forms/Session.h"
#include "forms/WindowRegistry.h"
#include "mainwindow/MainWindowSetup.h"
#include "services/Help.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QtTest>

namespace {

// Bill windows and the import wizard that other work adds to the program. Their pages are
// written; their pictures (images/<window name in lower case>.png) may be missing only while the
// window is not registered, since the build takes pictures of registered windows only. Once a
// window is registered its picture must be there like every other.
const QStringList kPicturesOfWindowsStillToCome = {
    QStringLiteral("FormQTCKBILL"), // 出库单
    QStringLiteral("FormCKDBBILL"), // 仓库调拨单
    QStringLiteral("FormCKPDBILL"), // 仓库盘点单
    QStringLiteral("FormCSHBILL"),  // 库存初始化
    QStringLiteral("FormDatainto"), // 基础资料导入
};

QString helpFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help"));
}

QStringList registeredWindows()
{
    static sd::forms::Session session;
    sd::forms::WindowRegistry registry;
    sd::mainwindow::registerWorkWindows(registry, &session);
    return registry.windowNames();
}

struct Page {
    QString path;
    QString text;
};

QList<Page> pages()
{
    QList<Page> list;
    const QDir dir(helpFolder());
    for (const QString &name : dir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            list.append({f.fileName(), QString::fromUtf8(f.readAll())});
    }
    return list;
}

// The href and src values of a page, with the kind of attribute.
QList<QPair<QString, QString>> references(const QString &html)
{
    static const QRegularExpression re(QStringLiteral(R"re((href|src)\s*=\s*"([^"]*)")re"),
                                       QRegularExpression::CaseInsensitiveOption);
    QList<QPair<QString, QString>> refs;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        refs.append({m.captured(1).toLower(), m.captured(2)});
    }
    return refs;
}

QSet<QString> anchors(const QString &html)
{
    static const QRegularExpression re(QStringLiteral(R"re(\b(?:id|name)\s*=\s*"([^"]+)")re"));
    QSet<QString> ids;
    for (auto it = re.globalMatch(html); it.hasNext();)
        ids.insert(it.next().captured(1));
    return ids;
}

} // namespace

class TstHelpPages : public QObject {
    Q_OBJECT

private slots:
    // The names the main window, the login window and the server dialog open.
    void openedPagesExist_data()
    {
        QTest::addColumn<QString>("chm");
        QTest::newRow("main window and login window") << "QLT6400HV.chm";
        QTest::newRow("server dialog") << "DIZOVORIHELP.chm";
    }
    void openedPagesExist()
    {
        QFETCH(QString, chm);
        const QString path = sd::services::helpPath(chm);
        QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
        QVERIFY2(QFileInfo(path).size() > 2000, qPrintable(path + " is only a stub"));
    }

    void linksAndPicturesResolve()
    {
        const QList<Page> all = pages();
        QVERIFY2(all.size() > 2, "the help folder holds no manual");
        const QSet<QString> registered = [] {
            QSet<QString> s;
            for (const QString &n : registeredWindows())
                s.insert(n.toLower());
            return s;
        }();
        QStringList broken;
        for (const Page &page : all) {
            const QDir here = QFileInfo(page.path).dir();
            const QString pageName = QFileInfo(page.path).fileName();
            QVERIFY2(page.text.contains(QStringLiteral("<meta charset=\"utf-8\">")), qPrintable(pageName));
            for (const auto &[attr, value] : references(page.text)) {
                const QUrl url(value);
                if (!url.scheme().isEmpty())
                    continue; // mailto: and web addresses are not files of the manual
                const QString file = url.path();
                const QString target = file.isEmpty() ? page.path : here.absoluteFilePath(file);
                if (!file.isEmpty() && !QFileInfo(target).isFile()) {
                    const QString base = QFileInfo(file).completeBaseName();
                    const bool stillToCome = file.startsWith(QStringLiteral("images/"))
                                             && kPicturesOfWindowsStillToCome.contains(base, Qt::CaseInsensitive)
                                             && !registered.contains(base.toLower());
                    if (!stillToCome)
                        broken << pageName + ": " + attr + "=\"" + value + "\"";
                    continue;
                }
                if (url.hasFragment()) {
                    QFile f(target);
                    QVERIFY(f.open(QIODevice::ReadOnly));
                    if (!anchors(QString::fromUtf8(f.readAll())).contains(url.fragment()))
                        broken << pageName + ": no anchor for " + value;
                }
            }
        }
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join('\n')));
    }

    // Every registered window has a picture made by the build and shown on a page.
    void everyWindowIsInTheManual()
    {
        QString all;
        for (const Page &page : pages())
            all += page.text;
        QStringList missing;
        for (const QString &name : registeredWindows()) {
            const QString picture = QStringLiteral("images/") + name.toLower() + QStringLiteral(".png");
            if (!QFileInfo::exists(QDir(helpFolder()).filePath(picture)))
                missing << name + " (no picture was taken)";
            else if (!all.contains(QStringLiteral("\"") + picture + QStringLiteral("\"")))
                missing << name + " (no page shows it)";
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join('\n')));
    }
};

QTEST_MAIN(TstHelpPages)
#include "tst_helppages.moc"
