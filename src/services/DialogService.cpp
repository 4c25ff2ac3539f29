/*
 * Implements the Qt-backed message box and file services, and the global accessors that hand out a
 * test-installed service or fall back to a function-local real one. The setters store raw pointers
 * without taking ownership, so an installed service must outlive every call made while it is set.
 */
#include "DialogService.h"
#include <QApplication>
#include <QAbstractButton>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>

namespace sd::services {

namespace {
// Null means the real service is in force; the accessors read these on every call, so a setter
// takes effect immediately.
MessageBoxService *g_boxes = nullptr;
FileService *g_files = nullptr;
} // namespace

QMessageBox::StandardButton QtMessageBoxService::show(const MessageBoxRequest &r)
{
    // The active window may be null, in which case the box has no parent.
    QMessageBox box(r.icon, r.caption, r.text, r.buttons, QApplication::activeWindow());
    if (r.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(r.defaultButton);
    // Gives the standard buttons localized captions; button() returns null for buttons the box
    // does not hold, and those are skipped.
    const std::pair<QMessageBox::StandardButton, const char *> captions[] = {
        {QMessageBox::Yes, "是(&Y)"}, {QMessageBox::No, "否(&N)"}, {QMessageBox::Ok, "确定"},
        {QMessageBox::Cancel, "取消"}, {QMessageBox::Retry, "重试(&R)"}};
    for (const auto &[which, text] : captions)
        if (QAbstractButton *b = box.button(which))
            b->setText(QString::fromUtf8(text));
    return QMessageBox::StandardButton(box.exec());
}

QString FileService::getSaveFileName(QWidget *parent, const QString &caption, const QString &proposed,
                                             const QString &filter)
{
    // The program asks its own overwrite question, so the dialog does not.
    return QFileDialog::getSaveFileName(parent, caption, proposed, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString FileService::getOpenFileName(QWidget *parent, const QString &caption, const QString &folder,
                                             const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

MessageBoxService &messageBoxes()
{
    static QtMessageBoxService real;
    // The real service is built on first use and lives for the rest of the program.
    return g_boxes ? *g_boxes : real;
}

void setMessageBoxService(MessageBoxService *service)
{
    g_boxes = service;
}

bool FileService::exists(const QString &path)
{
    return QFileInfo::exists(path);
}

bool FileService::remove(const QString &path)
{
    return QFile::remove(path);
}

bool FileService::write(const QString &path, const QByteArray &data)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file untouched.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // A short write is cancelled so that no partial file is committed.
    if (f.write(data) != data.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

bool FileService::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

FileService &files()
{
    static FileService real;
    return g_files ? *g_files : real;
}

void setFileService(FileService *service)
{
    g_files = service;
}

} // namespace sd::services
