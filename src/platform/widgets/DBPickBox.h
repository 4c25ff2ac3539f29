#pragma once
#include "widgets/DBEdit.h"
#include <QWidget>
#include <functional>

class QToolButton;

namespace sd::widgets {

// A bound edit with a "..." button beside it, for values chosen in a pick dialog. The button
// (and, for windows that want it, a click or double click on the edit) runs the handler and
// emits a signal; the handler writes its choice with setFieldValue(). Typing follows DBEdit.
class DBPickBox : public QWidget {
    Q_OBJECT
public:
    explicit DBPickBox(QWidget *parent = nullptr);

    void setDataSource(DataSource *source) { m_edit->setDataSource(source); }
    DataSource *dataSource() const { return m_edit->dataSource(); }
    void setDataField(const QString &field) { m_edit->setDataField(field); }
    QString dataField() const { return m_edit->dataField(); }

    DBEdit *lineEdit() const { return m_edit; }
    QToolButton *button() const { return m_button; }

    // Runs when the button is pressed (before buttonClicked is emitted).
    void setHandler(std::function<void()> handler) { m_handler = std::move(handler); }
    // Writes a chosen value into the field, starting an edit when the data source allows it;
    // without a data source it only shows the value. False when nothing was written.
    bool setFieldValue(const QVariant &value);

    QString text() const;
    void setText(const QString &text);
    void setAlwaysReadOnly(bool on) { m_edit->setAlwaysReadOnly(on); }

signals:
    void buttonClicked();
    void clicked();
    void doubleClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pick();

    DBEdit *m_edit;
    QToolButton *m_button;
    std::function<void()> m_handler;
};

} // namespace sd::widgets
