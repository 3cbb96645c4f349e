/*
 * Gathers what an invoice prints besides the sale itself and hands it to formatFacturePdf: the
 * customer's address and tax identifier, the shop's settings and images, and its payment accounts.
 * Fresh reads are bounded by delaiDeRelectureMs and fall back to a kept copy, so a slow server
 * does not hold the document up for long. genererFacture() runs the customer lookup alongside the
 * other reads and joins it before formatting. identiteDeLaBoutique() builds an identity on its
 * own, reading the logo itself and setting neither VAT rate nor payment lines.
 */
#include "features/invoice/data/generer_facture.h"

#include "core/formatting/phone_formatter.h"
#include "core/time/bounded_wait.h"
#include "features/customer/data/customer_repository.h"
#include "features/mobile_payment/data/mobile_payment_repository.h"
#include "features/shop/data/shop_repository.h"

namespace {

// The fresh read within the delay, else the kept one (whose own failure is not caught).
template <typename T>
QCoro::Task<T> relireOuGarder(QCoro::Task<T> fresh, std::function<QCoro::Task<T>()> kept, Clock& clock)
{
    // Shared, because the fresh read may still be running when the wait gives up, and must then
    // have a valid place to write to.
    auto result = std::make_shared<std::optional<T>>();
    // The lambda captures nothing on purpose: parameters are kept in the coroutine's frame, while
    // captures would die with the lambda object.
    auto work = [](QCoro::Task<T> fresh, std::shared_ptr<std::optional<T>> result) -> QCoro::Task<> {
        *result = co_await std::move(fresh);
    };
    try {
        auto waiting = waitAtMost(work(std::move(fresh), result), delaiDeRelectureMs, clock);
        if (co_await std::move(waiting) && *result)
            co_return std::move(**result);
    } catch (const std::exception&) {
    }
    // Reached when the delay has passed, the read threw or no result was stored. It stands after
    // the try block because C++ does not allow co_await inside a catch handler.
    auto reading = kept();
    co_return co_await std::move(reading);
}

// Gives "operator : phone (holder)"; a merchant code of 1234 adds " · code marchand 1234", and an
// absent or empty code adds nothing.
QString ligneDeReglement(const MobilePaymentAccount& account)
{
    QString line = operatorLabel(account.operatorCode) + QStringLiteral(" : ") + formatPhoneForDisplay(account.phone)
        + QStringLiteral(" (") + account.holderName + QStringLiteral(")");
    if (account.merchantCode && !account.merchantCode->isEmpty())
        line += QStringLiteral(" · code marchand ") + *account.merchantCode;
    return line;
}

ClientFacture depuisLaFiche(const std::optional<QString>& address, const std::optional<QString>& taxId)
{
    return { std::nullopt, address, taxId };
}

} // namespace

// Tries the server's record, then the local one, then settles for an empty result. Failures of
// both reads are swallowed, so an unreachable customer record does not prevent the invoice.
QCoro::Task<ClientFacture> clientDeLaVente(
    FactureVente sale, QString shopId, CustomerRepository* customers, Clock& clock)
{
    if (!sale.customerId || !customers)
        co_return ClientFacture {};
    const QString customerId = *sale.customerId;
    auto detail = std::make_shared<std::optional<CachedResult<CustomerDetail>>>();
    try {
        auto work = [](CustomerRepository* customers, QString customerId, QString shopId,
                        std::shared_ptr<std::optional<CachedResult<CustomerDetail>>> detail) -> QCoro::Task<> {
            auto reading = customers->getCustomerDetail(customerId, shopId);
            *detail = co_await std::move(reading);
        };
        auto waiting = waitAtMost(work(customers, customerId, shopId, detail), delaiDeRelectureMs, clock);
        // A detail that came from the cache is passed over, and the local record is read instead.
        if (co_await std::move(waiting) && *detail && !(*detail)->fromCache)
            co_return depuisLaFiche((*detail)->data.customer.addressLandmark, (*detail)->data.customer.taxId);
    } catch (const std::exception&) {
    }
    try {
        auto reading = customers->localCustomerById(customerId);
        const std::optional<Customer> local = co_await std::move(reading);
        if (local)
            co_return depuisLaFiche(local->addressLandmark, local->taxId);
    } catch (const std::exception&) {
    }
    co_return ClientFacture {};
}

QCoro::Task<IdentiteFacturation> identiteDeLaBoutique(
    InvoiceSettingsRepository& settings, Shop shop, ShopRepository* shops, Clock& clock)
{
    IdentiteFacturation identity;
    // The logo has its own try block: a failure, a timeout or empty bytes just leave it unset, and
    // the settings are still read.
    if (shop.hasLogo && shops) {
        auto bytes = std::make_shared<QByteArray>();
        try {
            auto work = [](ShopRepository* shops, Shop shop, std::shared_ptr<QByteArray> bytes) -> QCoro::Task<> {
                auto reading = shops->getShopLogo(shop.organizationId, shop.id);
                *bytes = co_await std::move(reading);
            };
            auto waiting = waitAtMost(work(shops, shop, bytes), delaiDeRelectureMs, clock);
            if (co_await std::move(waiting) && !bytes->isEmpty())
                identity.logo = *bytes;
        } catch (const std::exception&) {
        }
    }
    try {
        auto reading = relireOuGarder<InvoiceSettings>(
            settings.rafraichir(shop.id), [&settings, shop] { return settings.reglagesEnCache(shop.id); }, clock);
        const InvoiceSettings read = co_await std::move(reading);
        auto signature = settings.imageEnCache(shop.id, read, ImageFacture::signature);
        identity.signature = co_await std::move(signature);
        auto stamp = settings.imageEnCache(shop.id, read, ImageFacture::cachet);
        identity.stamp = co_await std::move(stamp);
        identity.rccm = read.rccm;
        identity.fiscalRegime = read.fiscalRegime;
        identity.city = read.city;
        identity.signatory = read.signatory;
        identity.stampIsPng = identity.stamp && estUnPng(*identity.stamp);
    } catch (const std::exception&) {
        // The failure may come halfway, with a signature already set but no rccm. Starting again
        // from a new value avoids such a mix, and only the logo, read separately, is carried over.
        identity = IdentiteFacturation { true, {}, {}, {}, {}, {}, {}, identity.logo, {}, {} };
    }
    co_return identity;
}

// Unlike in identiteDeLaBoutique(), a failure of the kept settings or accounts is not caught here:
// it reaches the caller and no document is made.
QCoro::Task<QByteArray> genererFacture(FactureVente sale, Shop shop, const PolicesDocument& fonts,
    QHash<QString, QString> references, std::optional<QByteArray> logo, std::optional<ClientFacture> client,
    InvoiceSettingsRepository& settings, MobilePaymentRepository& accounts, CustomerRepository* customers, Clock& clock)
{
    // The addressee is looked up while the settings and accounts are read.
    auto addressee = std::make_shared<ClientFacture>();
    auto lookup = [](FactureVente sale, QString shopId, CustomerRepository* customers, Clock& clock,
                      std::shared_ptr<ClientFacture> addressee) -> QCoro::Task<> {
        auto reading = clientDeLaVente(sale, shopId, customers, clock);
        *addressee = co_await std::move(reading);
    };
    // A QCoro task starts when it is created, so the lookup is under way from the emplace below.
    // Awaiting it there would add its delay to those of the settings and accounts.
    std::optional<QCoro::Task<>> pending;
    if (client)
        *addressee = *client;
    else
        pending.emplace(lookup(sale, shop.id, customers, clock, addressee));

    auto settingsReading = relireOuGarder<InvoiceSettings>(
        settings.rafraichir(shop.id), [&settings, shop] { return settings.reglagesEnCache(shop.id); }, clock);
    const InvoiceSettings read = co_await std::move(settingsReading);
    auto signatureReading = settings.imageEnCache(shop.id, read, ImageFacture::signature);
    const std::optional<QByteArray> signature = co_await std::move(signatureReading);
    auto stampReading = settings.imageEnCache(shop.id, read, ImageFacture::cachet);
    const std::optional<QByteArray> stamp = co_await std::move(stampReading);
    auto accountsReading = relireOuGarder<QList<MobilePaymentAccount>>(
        accounts.rafraichir(shop.id), [&accounts, shop] { return accounts.comptesEnCache(shop.id); }, clock);
    const QList<MobilePaymentAccount> list = co_await std::move(accountsReading);
    // Must come before the formatting, since the lookup writes into addressee. When the caller
    // gave a client, nothing is pending and that value is used.
    if (pending)
        co_await std::move(*pending);

    IdentiteFacturation identity;
    identity.rccm = read.rccm;
    identity.fiscalRegime = read.fiscalRegime;
    identity.vatRate = read.vatRate;
    identity.city = read.city;
    identity.signatory = read.signatory;
    for (const MobilePaymentAccount& account : list)
        identity.paymentLines.append(ligneDeReglement(account));
    // Empty bytes count as no logo.
    identity.logo = logo && !logo->isEmpty() ? logo : std::nullopt;
    identity.signature = signature;
    identity.stamp = stamp;
    identity.stampIsPng = stamp && estUnPng(*stamp);
    co_return formatFacturePdf(*addressee, identity, fonts, references, sale, shop);
}
