#pragma once
#include "db/Connection.h"
#include "db/DataSet.h"
#include <QDialog>
#include <memory>

class QLineEdit;

namespace sd::security {

class TVeltroCustomSecurity;

// 更改密码: the operator changes their own password.
class TFrmPassword : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPassword(TVeltroCustomSecurity *security, QWidget *parent = nullptr);
    ~TFrmPassword() override;

    int exec() override;
    // Prepares the window as its show does; false (after the notice) when the component is
    // not set up. exec() calls it; tests call it and then press the buttons.
    bool prepare();
    int attempts() const { return m_attempts; }

public slots:
    void confirm(); // "确定"

private:
    TVeltroCustomSecurity *m_security;
    std::unique_ptr<db::Connection> m_conn;
    std::unique_ptr<db::DataSet> m_users;
    db::Connection *m_previousConnection = nullptr;
    int m_attempts = 3;
    QLineEdit *m_old, *m_new, *m_confirm;
};

} // namespace sd::security
