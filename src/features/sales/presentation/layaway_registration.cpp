/*
 * Connects layaways to the rest of the application: their synchronisation, the reader used by the
 * customer file, and two screens in the menu registry. A layaway makes a round trip here:
 * epargneDuClient() packs its JSON and its queued instalments into a map, and the "detail-epargne"
 * factory unpacks such a map into a detail screen.
 */
#include "features/sales/presentation/layaway_registration.h"

#include "features/customer/data/lecteur_des_epargnes.h"
#include "features/sales/data/layaway_providers.h"
#include "features/sales/presentation/layaway_detail_screen.h"
#include "features/sales/presentation/layaway_list_screen.h"
#include "features/shop/domain/shop.h"
#include "shared/widgets/menu_principal.h"

#include <QJsonArray>

namespace {

// A layaway of a customer file, its queued instalments counted by the layaway's own record.
EpargneEnCours epargneDuClient(const Layaway& layaway, const QJsonObject& json)
{
    // The layaway passed in already includes its queued instalments, while json does not. They are
    // therefore packed separately, and those not pending are skipped. With 4000 paid in the JSON,
    // 1000 queued and a total of 10000, the view shows 5000 paid and 5000 left.
    QJsonArray queued;
    for (const LayawayPayment& payment : layaway.payments)
        if (payment.pending)
            queued.append(payment.toJson());
    EpargneEnCours vue;
    vue.id = layaway.id;
    vue.currency = layaway.currency;
    vue.totalAmount = layaway.totalAmount;
    vue.paidAmount = layaway.paidAmount();
    vue.remainingAmount = layaway.remainingAmount();
    vue.fullyPaid = layaway.fullyPaid();
    // These two keys must match the ones the "detail-epargne" factory reads; a differing key would
    // silently give an empty value there.
    vue.ouverture = { { QStringLiteral("layaway"), json }, { QStringLiteral("versementsEnAttente"), queued } };
    return vue;
}

QCoro::Task<QList<EpargneEnCours>> lireLesEpargnesDuClient(
    ProviderContainer& container, QString shopId, QList<QJsonObject> layaways)
{
    QHash<QString, QList<LayawayPayment>> queued;
    try {
        // One read covers the whole shop and is keyed by layaway id, so the loop below needs no
        // further waiting; an id without queued instalments gets an empty list.
        auto reading = container.read(layawayRepositoryProvider).versementsEnAttenteParEpargne(shopId);
        queued = co_await std::move(reading);
    } catch (...) {
        // Shown without their queued instalments.
    }
    QList<EpargneEnCours> epargnes;
    for (const QJsonObject& json : layaways) {
        // The try sits inside the loop so that one bad record costs only itself: three layaways
        // with an undecodable second one give two entries.
        try {
            const Layaway layaway = Layaway::fromJson(json);
            epargnes.append(epargneDuClient(layaway.avecVersementsEnAttente(queued.value(layaway.id)), json));
        } catch (const std::exception&) {
            // A layaway that does not decode is left out.
        }
    }
    co_return epargnes;
}

} // namespace

void enregistrerEpargnesClients(ProviderContainer& container)
{
    enregistrerSynchronisationDesEpargnes(container);
    // The customer file reads its layaways through this feature's record and queue reader.
    container.read(lecteurDesEpargnesProvider).lire = lireLesEpargnesDuClient;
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
                        // Set by hand because this list holds only instalments that were pending
                        // when it was packed, and the detail screen has to see them as such.
                        payment.pending = true;
                        queued.append(payment);
                    }
                    const Layaway layaway = Layaway::fromJson(argument.value(QStringLiteral("layaway")).toJsonObject());
                    return new LayawayDetailScreen(c, argument.value(QStringLiteral("shop")).value<Shop>(),
                        layaway.avecVersementsEnAttente(queued));
                } catch (const std::exception&) {
                    // A layaway or instalment that fails to decode yields no screen, so whoever
                    // calls this factory must be ready for a null pointer.
                    return nullptr;
                }
            });
}
