#pragma once

#include "features/customer/domain/customer.h"

#include <QString>
#include <QWidget>
#include <optional>

class DropdownFormField;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TextFormField;

// The optional values of a customer form, as typed, and how they are handed over.
class CustomerOptionalFieldsController
{
public:
    explicit CustomerOptionalFieldsController(const std::optional<Customer>& existing = std::nullopt);

    QString nickname;
    QString secondaryPhone;
    QString addressLandmark;
    QString notes;
    QString taxId;
    QString type = QString::fromLatin1(particulier);

    std::optional<QString> nicknameValue() const;
    std::optional<QString> secondaryPhoneValue() const;
    std::optional<QString> addressLandmarkValue() const;
    std::optional<QString> notesValue() const;
    // Without any white space, in upper case.
    std::optional<QString> taxIdValue() const;
    bool showsTaxId() const;
    bool hasAnyValue() const;
};

// "Informations complémentaires": an expandable card editing a controller the screen owns.
class CustomerOptionalFields : public QWidget
{
    Q_OBJECT
public:
    explicit CustomerOptionalFields(CustomerOptionalFieldsController* controller, QWidget* parent = nullptr);

    bool isExpanded() const;
    void setExpanded(bool expanded);
    QWidget* taxIdField() const;

private:
    void refreshTaxId();

    CustomerOptionalFieldsController* m_controller;
    QPushButton* m_header;
    QWidget* m_body;
    TextFormField* m_taxId;
};
