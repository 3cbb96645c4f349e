#pragma once

#include "core/providers/provider_container.h"
#include "features/shop/domain/shop.h"
#include "features/supplier/data/supplier_repository.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class Form;
class FormActionBar;
class LoadingFilledButton;
class TextFormField;

// What the supplier form gathered: trimmed, the phone as digits, blank optional fields absent.
struct FicheFournisseur
{
    QString name;
    QString phone;
    std::optional<QString> address;
    std::optional<QString> notes;
};

// The supplier form shared by the creation and the change; checks run only when the button is pressed.
// Closes with the saved Supplier.
class SupplierFormScreen : public QWidget
{
    Q_OBJECT
public:
    bool isSaving() const { return m_saving; }

signals:
    void enregistrementTermine();

protected:
    SupplierFormScreen(ProviderContainer& container, Shop shop, const std::optional<Supplier>& existing, QString title,
        QString buttonLabel, QString failureText, QWidget* parent);

    virtual QCoro::Task<Supplier> save(SupplierRepository& suppliers, FicheFournisseur fiche) = 0;

    ProviderContainer& m_container;
    Shop m_shop;

private:
    QCoro::Task<> submit();

    QString m_failureText;
    Form* m_form;
    TextFormField* m_name;
    TextFormField* m_phone;
    TextFormField* m_address;
    TextFormField* m_notes;
    LoadingFilledButton* m_button;
    FormActionBar* m_actions;
    bool m_saving = false;
};
