#include "setup/AboutBox.h"
#include "setup/SetupServices.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Setup"));

    // Name the Chinese family explicitly; left to itself Qt may pick the Japanese variant.
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Microsoft YaHei"),
                      QStringLiteral("SimSun")});
    font.setPointSize(9);
    QApplication::setFont(font);
    // Qt's own texts in Chinese, as in StockDesk.
    QTranslator qt;
    if (qt.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qt);

    sd::setup::SystemProcessLauncher launcher;
    sd::setup::SystemMessageBoxes messages;
    auto *window = new sd::setup::TAboutBox(launcher, messages);
    window->show();
    return app.exec();
}
