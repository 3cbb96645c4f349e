#pragma once

#include "features/supplier/presentation/supplier_form_screen.h"

// "Modifier le fournisseur": saved against the server's identifier, or the device's until the server has one.
class EditSupplierScreen : public SupplierFormScreen
{
    Q_OBJECT
public:
    EditSupplierScreen(ProviderContainer& container, Shop shop, Supplier supplier, QWidget* parent = nullptr);

protected:
    QCoro::Task<Supplier> save(SupplierRepository& suppliers, FicheFournisseur fiche) override;

private:
    Supplier m_supplier;
};
