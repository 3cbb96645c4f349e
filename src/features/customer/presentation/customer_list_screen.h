#pragma once

#include "features/customer/data/customer_repository.h"
#include "features/customer/domain/customer.h"
#include "features/customer/presentation/customer_detail_screen.h"
#include "features/customer/presentation/new_customer_screen.h"
#include "features/shop/domain/shop.h"
#include "shared/widgets/ecran_de_fiches.h"

// The customers of one shop: as the shop's customer file (from the main menu) or as a picker that closes
// with the chosen, created or copied Customer. Reads the device first, then the server.
class CustomerListScreen : public EcranDeFichesDe<Shop, Customer, ClientAutreBoutique, CustomerRepository,
                               CustomerDetailScreen, NewCustomerScreen>
{
    Q_OBJECT
public:
    CustomerListScreen(ProviderContainer& container, Shop shop, bool picker = false, QWidget* parent = nullptr);

private:
    QCoro::Task<QVariantList> lireLocal(QString texte, bool desactivees) override;
    FicheAilleurs decrireAilleurs(const QVariant& autre) const override;
    QWidget* carte(const QVariant& fiche) override;
    bool choisir(const QVariant& fiche) override;
    QList<QWidget*> blocsDEnTete() override;

    QWidget* balanceLabel(const Customer& customer) const;
    QWidget* resumeArdoises() const;
    QWidget* noteDesactivees() const;

    bool m_picker;
};
