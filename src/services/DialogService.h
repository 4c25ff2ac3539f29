#pragma once
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>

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

// The one seam behind files: the open and save dialogs, the few file operations the program
// makes on a user's behalf (an export replacing a file) and the opening of help pages and
// addresses in the desktop's viewer. The real one uses Qt; tests install a double that answers
// from a script or makes an operation fail (root deletes anything on a test machine).
class FileService {
public:
    virtual ~FileService() = default;
    virtual QString getSaveFileName(QWidget *parent, const QString &caption, const QString &proposed,
                                    const QString &filter);
    virtual QString getOpenFileName(QWidget *parent, const QString &caption, const QString &folder,
                                    const QString &filter);
    virtual bool exists(const QString &path);
    virtual bool remove(const QString &path);
    // Writes the whole file; false when it cannot.
    virtual bool write(const QString &path, const QByteArray &data);
    // Opens a page or address in the desktop's viewer; false when none could open it.
    virtual bool openUrl(const QUrl &url);
};

// The services in force; the real ones unless a test installed others. Ownership stays with
// the caller of the setter.
MessageBoxService &messageBoxes();
void setMessageBoxService(MessageBoxService *service); // nullptr restores the real one
FileService &files();
void setFileService(FileService *service); // nullptr restores the real one

} // namespace sd::services
