#pragma once

#include "features/shop/domain/shop.h"
#include "features/supplier/data/supplier_repository.h"
#include "features/supplier/domain/fournisseur_autre_boutique.h"
#include "features/supplier/domain/supplier.h"
#include "features/supplier/presentation/new_supplier_screen.h"
#include "features/supplier/presentation/supplier_detail_screen.h"
#include "shared/widgets/ecran_de_fiches.h"

// "Fournisseurs": the suppliers of one shop, from the device first and then the server, with the copy of
// a supplier of another shop of the organisation.
class SupplierListScreen : public EcranDeFichesDe<Shop, Supplier, FournisseurAutreBoutique, SupplierRepository,
                               SupplierDetailScreen, NewSupplierScreen>
{
    Q_OBJECT
public:
    SupplierListScreen(ProviderContainer& container, Shop shop, QWidget* parent = nullptr);

private:
    QCoro::Task<QVariantList> lireLocal(QString texte, bool desactivees) override;
    FicheAilleurs decrireAilleurs(const QVariant& autre) const override;
    QWidget* carte(const QVariant& fiche) override;
};
