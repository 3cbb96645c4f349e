#pragma once

#include "core/providers/provider_container.h"
#include "features/shop/domain/shop.h"
#include "features/supplier/data/supplier_repository.h"

#include "shared/widgets/formulaire_de_fiche.h"

#include <optional>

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
class SupplierFormScreen : public FormulaireDeFiche
{
    Q_OBJECT
protected:
    SupplierFormScreen(ProviderContainer& container, Shop shop, const std::optional<Supplier>& existing, QString title,
        QString buttonLabel, QString failureText, QWidget* parent);

    virtual QCoro::Task<Supplier> save(SupplierRepository& suppliers, FicheFournisseur fiche) = 0;

    ProviderContainer& m_container;
    Shop m_shop;

private:
    QCoro::Task<QVariant> enregistrer() override;

    TextFormField* m_address;
    TextFormField* m_notes;
};
