#pragma once

#include "shared/widgets/form_field.h"

#include <QComboBox>
#include <QList>
#include <optional>

// A drop-down of a form: labelled choices carrying a value, a hint while nothing is chosen, and, when
// required, "Champ obligatoire" without a choice. Long labels are cut with an ellipsis.
class DropdownFormField : public FormField
{
    Q_OBJECT
public:
    struct Choice
    {
        QString value;
        QString label;
    };

    explicit DropdownFormField(const QString& label, QWidget* parent = nullptr);

    QComboBox* comboBox() const { return m_combo; }
    void setChoices(const QList<Choice>& choices);
    void setHint(const QString& hint);
    void setRequired(bool required) { m_required = required; }
    // The chosen value, none when nothing is chosen.
    std::optional<QString> value() const;
    // Chooses the first choice with this value; nothing is chosen when none has it.
    void setValue(const std::optional<QString>& value);

signals:
    // Any change of the choice, the program's included.
    void changed(const std::optional<QString>& value);
    // A choice made by the user.
    void chosen(const QString& value);

protected:
    QString validationError() const override;

private:
    QComboBox* m_combo;
    bool m_required = false;
};
