#pragma once

#include <QList>
#include <QWidget>

class DropdownFormField;
class QLabel;
class TextFormField;

// The time zone of a shop: one of the usual African zones and Paris, or an IANA identifier typed in.
class TimeZoneField : public QWidget
{
    Q_OBJECT
public:
    struct Option
    {
        QString key;
        QString ianaId;
        QString label;
    };
    // The offered zones, in order; several towns may share one identifier.
    static const QList<Option>& options();

    // Opens on the first option with this identifier, else on "Autre…" with the identifier typed in.
    explicit TimeZoneField(const QString& initialIanaId, QWidget* parent = nullptr);

    // An option's key, or "OTHER".
    QString selection() const;
    // The chosen option's identifier; with "OTHER", the typed identifier trimmed.
    QString value() const;

    DropdownFormField* dropdown() const { return m_dropdown; }
    TextFormField* identifierField() const { return m_identifier; }

private:
    void refresh();

    DropdownFormField* m_dropdown;
    TextFormField* m_identifier;
    QLabel* m_help;
};
