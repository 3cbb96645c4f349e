#pragma once

#include "shared/widgets/text_form_field.h"

class QAction;

// A password of a form: hidden at first, with a button at its end that shows or hides it.
class PasswordField : public TextFormField
{
    Q_OBJECT
public:
    explicit PasswordField(
        const QString& label, std::function<QString(const QString&)> validator = {}, QWidget* parent = nullptr);

    bool textHidden() const { return m_hidden; }
    void setTextHidden(bool hidden);
    QAction* toggleAction() const { return m_toggle; }

private:
    QAction* m_toggle;
    bool m_hidden = true;
};
