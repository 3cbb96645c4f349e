#pragma once

#include "features/supplier/presentation/supplier_form_screen.h"

// "Nouveau fournisseur": works offline; the supplier is stored here and sent later.
class NewSupplierScreen : public SupplierFormScreen
{
    Q_OBJECT
public:
    NewSupplierScreen(ProviderContainer& container, Shop shop, QWidget* parent = nullptr);

protected:
    QCoro::Task<Supplier> save(SupplierRepository& suppliers, FicheFournisseur fiche) override;
};
