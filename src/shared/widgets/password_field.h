#pragma once

#include "shared/widgets/text_form_field.h"

class QToolButton;

// A password of a form: hidden at first, with a button at its end that shows or hides it.
class PasswordField : public TextFormField
{
    Q_OBJECT
public:
    explicit PasswordField(
        const QString& label, std::function<QString(const QString&)> validator = {}, QWidget* parent = nullptr);

    bool textHidden() const { return m_hidden; }
    void setTextHidden(bool hidden);
    QToolButton* toggleButton() const { return m_toggle; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* m_toggle;
    bool m_hidden = true;
};
