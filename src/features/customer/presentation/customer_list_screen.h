#pragma once

#include "features/customer/domain/customer.h"
#include "features/shop/domain/shop.h"
#include "shared/widgets/ecran_de_fiches.h"

// The customers of one shop: as the shop's customer file (from the main menu) or as a picker that closes
// with the chosen, created or copied Customer. Reads the device first, then the server.
class CustomerListScreen : public EcranDeFiches
{
    Q_OBJECT
public:
    CustomerListScreen(ProviderContainer& container, Shop shop, bool picker = false, QWidget* parent = nullptr);

    QList<Customer> shownCustomers() const;
    QList<ClientAutreBoutique> autresResultats() const;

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
    bool choisir(const QVariant& fiche) override;
    QList<QWidget*> blocsDEnTete() override;

    QWidget* balanceLabel(const Customer& customer) const;
    QWidget* resumeArdoises() const;
    QWidget* noteDesactivees() const;

    Shop m_shop;
    bool m_picker;
};
