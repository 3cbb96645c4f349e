#pragma once

#include "features/shop/domain/shop.h"
#include "features/supplier/domain/fournisseur_autre_boutique.h"
#include "features/supplier/domain/supplier.h"
#include "shared/widgets/ecran_de_fiches.h"

// "Fournisseurs": the suppliers of one shop, from the device first and then the server, with the copy of
// a supplier of another shop of the organisation.
class SupplierListScreen : public EcranDeFiches
{
    Q_OBJECT
public:
    SupplierListScreen(ProviderContainer& container, Shop shop, QWidget* parent = nullptr);

    QList<Supplier> shownSuppliers() const;
    QList<FournisseurAutreBoutique> autresResultats() const;

private:
    QCoro::Task<> rafraichir() override;
    QCoro::Task<QVariantList> lireLocal(QString texte, bool desactivees) override;
    QCoro::Task<QVariantList> chercherAilleurs(QString terme) override;
    FicheAilleurs decrireAilleurs(const QVariant& autre) const override;
    QCoro::Task<QVariant> copier(QVariant autre) override;
    QWidget* carte(const QVariant& fiche) override;
    QWidget* ecranDeFiche(const QVariant& fiche) override;
    QWidget* ecranNouvelleFiche() override;
    bool estUneFiche(const QVariant& resultat) const override;

    Shop m_shop;
};
