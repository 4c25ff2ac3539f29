#include "setup/AboutBox.h"
#include "setup/SetupServices.h"

#include <QApplication>
#include <QFont>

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

    sd::setup::SystemProcessLauncher launcher;
    sd::setup::SystemMessageBoxes messages;
    auto *window = new sd::setup::TAboutBox(launcher, messages);
    window->show();
    return app.exec();
}
