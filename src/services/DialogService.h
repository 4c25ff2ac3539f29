#pragma once
#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

namespace sd::services {

// One message box as the program asks for it. Tests see exactly this.
struct MessageBoxRequest {
    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// The seam behind every message box of the program. The real one shows a QMessageBox; tests
// install a scripted double that records each box and answers from a script.
class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    virtual QMessageBox::StandardButton show(const MessageBoxRequest &request) = 0;
};

class QtMessageBoxService : public MessageBoxService {
public:
    QMessageBox::StandardButton show(const MessageBoxRequest &request) override;
};

// The seam behind the open and save file dialogs.
class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    virtual QString getSaveFileName(QWidget *parent, const QString &caption, const QString &proposed,
                                    const QString &filter) = 0;
    virtual QString getOpenFileName(QWidget *parent, const QString &caption, const QString &folder,
                                    const QString &filter) = 0;
};

class QtFileDialogService : public FileDialogService {
public:
    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &proposed,
                            const QString &filter) override;
    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &folder,
                            const QString &filter) override;
};

// The services in force; the real ones unless a test installed others. Ownership stays with
// the caller of the setter.
MessageBoxService &messageBoxes();
void setMessageBoxService(MessageBoxService *service); // nullptr restores the real one
FileDialogService &fileDialogs();
void setFileDialogService(FileDialogService *service);

} // namespace sd::services
