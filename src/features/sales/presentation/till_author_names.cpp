/*
 * Builds the tables that turn an e-mail into a person's name, one from the local session and one
 * from the shop's seller list. Both go through authorKey, so a lookup must normalise its e-mail
 * the same way. An entry is added only when both key and name are non-empty, so an absent key
 * means that the name is unknown.
 */
#include "features/sales/presentation/till_author_names.h"

#include "core/providers/core_providers.h"
#include "features/sales/data/sales_providers.h"

namespace {

QString authorKey(const QString& email)
{
    return email.trimmed().toLower();
}

} // namespace

QCoro::Task<QHash<QString, QString>> signedInPersonName(ProviderContainer& container)
{
    SessionStore& session = container.read(sessionStoreProvider);
    const std::optional<QString> email = co_await session.email();
    const std::optional<QString> first = co_await session.firstName();
    const std::optional<QString> last = co_await session.lastName();
    // The outer trim removes the joining space when one part is missing: "Awa" with no last name
    // gives "Awa " and then "Awa".
    const QString name
        = QString(first.value_or(QString()).trimmed() + QLatin1Char(' ') + last.value_or(QString()).trimmed())
              .trimmed();
    QHash<QString, QString> names;
    if (email && !authorKey(*email).isEmpty() && !name.isEmpty())
        names.insert(authorKey(*email), name);
    co_return names;
}

QCoro::Task<QHash<QString, QString>> shopSellerNames(ProviderContainer& container, QString shopId)
{
    QHash<QString, QString> names;
    try {
        auto reading = container.read(salesRepositoryProvider).listSellers(shopId);
        // The table is filled only after this wait, so a failed reading returns it empty.
        const QList<Seller> sellers = co_await std::move(reading);
        for (const Seller& seller : sellers) {
            // A name the server gives, never one made up from the address.
            const QString name = seller.name && !seller.name->trimmed().isEmpty() ? seller.name->trimmed()
                : seller.label                                                    ? seller.label->trimmed()
                                                                                  : QString();
            if (seller.email && !authorKey(*seller.email).isEmpty() && !name.isEmpty())
                names.insert(authorKey(*seller.email), name);
        }
    } catch (...) {
        // Offline or refused: the e-mails stay.
    }
    co_return names;
}
