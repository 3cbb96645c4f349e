/*
 * Turns the shared supplier form into an editing screen by giving it the existing supplier and its
 * own texts, and by sending the entered values as an update.
 */
#include "features/supplier/presentation/edit_supplier_screen.h"

#include "shared/widgets/screen_guard.h"

// The base is initialised before m_supplier, so it receives the supplier before the move empties
// it.
EditSupplierScreen::EditSupplierScreen(ProviderContainer& container, Shop shop, Supplier supplier, QWidget* parent)
    : SupplierFormScreen(container, std::move(shop), supplier, QStringLiteral("Modifier le fournisseur"),
        QStringLiteral("Enregistrer"),
        QStringLiteral("Impossible de modifier le fournisseur. Vérifiez votre connexion et réessayez."), parent),
      m_supplier(std::move(supplier))
{
    setObjectName(QStringLiteral("edit-supplier-screen"));
}

QCoro::Task<Supplier> EditSupplierScreen::save(SupplierRepository& suppliers, FicheFournisseur fiche)
{
    const ScreenGuard guard(this);
    // The reference comes from the supplier as it was when the screen opened.
    auto updating = suppliers.updateSupplier(
        m_shop.id, m_supplier.reference(), fiche.name, fiche.phone, fiche.address, fiche.notes);
    co_return co_await guard(updating);
}

#include "moc_edit_supplier_screen.cpp"
