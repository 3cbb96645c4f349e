#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

// A field of a `Form`: a label, the input, and the error text shown when validation fails.
class FormField : public QWidget
{
    Q_OBJECT
public:
    explicit FormField(const QString& label, QWidget* parent = nullptr);

    // Checks the value and shows the error text; true when valid.
    bool validate();
    QString errorText() const { return m_errorText; }
    bool hasError() const { return !m_errorText.isEmpty(); }
    void setErrorText(const QString& text);
    QLabel* labelWidget() const { return m_label; }

protected:
    // The error of the current value, empty when valid.
    virtual QString validationError() const = 0;
    // Places the input under the label; it shows the error state.
    void setInput(QWidget* input);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVBoxLayout* m_layout;
    QLabel* m_label;
    QLabel* m_error;
    QWidget* m_input = nullptr;
    QString m_errorText;
};
