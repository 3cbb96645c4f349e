#include "features/sales/presentation/layaway_registration.h"

#include "features/sales/data/layaway_providers.h"
#include "features/sales/presentation/layaway_detail_screen.h"
#include "features/sales/presentation/layaway_list_screen.h"
#include "features/shop/presentation/create_shop_screen.h" // Shop in a QVariant
#include "shared/widgets/menu_principal.h"

#include <QJsonArray>

void enregistrerEpargnesClients(ProviderContainer& container)
{
    enregistrerSynchronisationDesEpargnes(container);
    container.read(registreDuMenuProvider)
        .enregistrerEcran(QStringLiteral("Épargnes clients"),
            [](const ContexteDuMenu& c) { return new LayawayListScreen(*c.container, c.shop.value<Shop>()); });
    // The customer's file opens one layaway: its JSON and the instalments still waiting to be sent.
    container.read(registreDuMenuProvider)
        .enregistrerEcranLie(
            QStringLiteral("detail-epargne"), [](ProviderContainer& c, const QVariantMap& argument) -> QWidget* {
                try {
                    QList<LayawayPayment> queued;
                    for (const QJsonValue& v : argument.value(QStringLiteral("versementsEnAttente")).toJsonArray()) {
                        LayawayPayment payment = LayawayPayment::fromJson(v.toObject());
                        payment.pending = true;
                        queued.append(payment);
                    }
                    const Layaway layaway = Layaway::fromJson(argument.value(QStringLiteral("layaway")).toJsonObject());
                    return new LayawayDetailScreen(c, argument.value(QStringLiteral("shop")).value<Shop>(),
                        layaway.avecVersementsEnAttente(queued));
                } catch (const std::exception&) {
                    return nullptr;
                }
            });
}
