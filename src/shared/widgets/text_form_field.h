#pragma once

#include "shared/widgets/form_field.h"

#include <functional>

class QLineEdit;

// A one-line text field of a form, checked by its validator (which returns the error, or nothing).
class TextFormField : public FormField
{
    Q_OBJECT
public:
    explicit TextFormField(const QString& label, QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    QString text() const;
    void setText(const QString& text);
    void setValidator(std::function<QString(const QString&)> validator) { m_validator = std::move(validator); }

protected:
    QString validationError() const override;

private:
    QLineEdit* m_edit;
    std::function<QString(const QString&)> m_validator;
};
