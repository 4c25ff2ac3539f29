#pragma once
#include <QString>
#include <QStringList>

class QWidget;

namespace sd::setup {

// How a started program shows its first window (Windows' SW_HIDE / SW_SHOWNORMAL; other
// systems ignore it).
enum class ShowWindow { Hidden, Normal };

// Starts programs without waiting for them. Tests install a recorder instead.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // Returns false when the program could not be started.
    virtual bool startDetached(const QString &program, const QString &workingFolder,
                               ShowWindow show, const QStringList &arguments = {}) = 0;
};

class SystemProcessLauncher final : public ProcessLauncher {
public:
    bool startDetached(const QString &program, const QString &workingFolder,
                       ShowWindow show, const QStringList &arguments = {}) override;
};

// The launcher's message boxes. Tests install a recorder to read the texts.
class MessageBoxes {
public:
    enum class Icon { Information, Warning };
    virtual ~MessageBoxes() = default;
    virtual void show(QWidget *parent, Icon icon, const QString &caption, const QString &text) = 0;
};

class SystemMessageBoxes final : public MessageBoxes {
public:
    void show(QWidget *parent, Icon icon, const QString &caption, const QString &text) override;
};

} // namespace sd::setup
