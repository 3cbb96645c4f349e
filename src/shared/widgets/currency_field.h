#pragma once

#include <QWidget>

class DropdownFormField;
class TextFormField;

// The currency of a shop: XAF, XOF, EUR, or another ISO 4217 code typed in a field shown below.
class CurrencyField : public QWidget
{
    Q_OBJECT
public:
    // A code other than the three offered opens on "Autre…" with that code typed in.
    explicit CurrencyField(const QString& initialCode, QWidget* parent = nullptr);

    // "XAF", "XOF", "EUR" or "OTHER".
    QString selection() const;
    // The chosen code; with "OTHER", the typed code trimmed, as typed.
    QString value() const;

    DropdownFormField* dropdown() const { return m_dropdown; }
    TextFormField* codeField() const { return m_code; }

private:
    void refresh();

    DropdownFormField* m_dropdown;
    TextFormField* m_code;
};
