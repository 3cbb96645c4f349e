/*
 * Fills in the shared supplier form for creating a supplier: the constructor hands the base form
 * its title, button text and failure message, and save() turns the entered fields into a
 * createSupplier call for the current shop, returning the resulting Supplier.
 */
#include "features/supplier/presentation/new_supplier_screen.h"

#include "shared/widgets/screen_guard.h"

NewSupplierScreen::NewSupplierScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : SupplierFormScreen(container, std::move(shop), std::nullopt, QStringLiteral("Nouveau fournisseur"),
        QStringLiteral("Créer"),
        QStringLiteral("Impossible de créer le fournisseur. Vérifiez votre connexion et réessayez."), parent)
{
    setObjectName(QStringLiteral("new-supplier-screen"));
}

QCoro::Task<Supplier> NewSupplierScreen::save(SupplierRepository& suppliers, FicheFournisseur fiche)
{
    const ScreenGuard guard(this);
    auto creating = suppliers.createSupplier(m_shop.id, fiche.name, fiche.phone, fiche.address, fiche.notes);
    co_return co_await guard(creating);
}

#include "moc_new_supplier_screen.cpp"
