#pragma once

#include <QWidget>

class FormField;

// A form: the fields placed anywhere inside it are validated together.
class Form : public QWidget
{
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);

    // Validates every field (each shows its own error); true when all are valid.
    bool validate();
    // The first field in error, depth first with children in order.
    FormField* firstFieldInError() const;
    QList<FormField*> fields() const;
};

// Validates the form; when a field is wrong, brings the first one into view (at 15 % of its scroll view's
// height, over 250 ms) once the current frame is drawn. No form counts as not valid.
bool validerEtMontrer(Form* form);
