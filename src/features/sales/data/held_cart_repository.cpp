/*
 * Stores carts put aside at the counter as rows of a local table, and reads, counts and deletes
 * them. Beside the table, the repository keeps in memory a set of identifiers of carts already
 * taken back. Reading a row adds to that set from the row's own mark, marking a cart adds to it
 * directly, and discarding the row removes from it.
 */
#include "features/sales/data/held_cart_repository.h"

#include "core/local_db/local_database.h"
#include "core/providers/core_providers.h"
#include "platform/errors/app_errors.h"

#include <QUuid>

const Provider<HeldCartRepository> heldCartRepositoryProvider("heldCartRepositoryProvider",
    [](ProviderContainer& c) { return std::make_unique<HeldCartRepository>(DatabaseHelper::instance(), clockOf(c)); });

namespace {
const QString heldCartTable = QStringLiteral("held_carts");
}

HeldCartRepository::HeldCartRepository(DatabaseHelper& database, Clock& clock) : m_database(database), m_clock(clock)
{
}

QCoro::Task<HeldCart> HeldCartRepository::hold(
    QString shopId, QList<CartLine> lines, QString discountType, double discountValue, std::optional<QString> label)
{
    if (lines.isEmpty())
        throw StateError(QStringLiteral("Un panier vide ne peut pas être mis en attente."));
    HeldCart cart;
    cart.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    cart.shopId = shopId;
    // A blank label is left unset: "  " gives no label, and " Table 4 " gives "Table 4".
    if (label && !label->trimmed().isEmpty())
        cart.label = label->trimmed();
    cart.lines = lines;
    cart.discountType = discountType;
    cart.discountValue = discountValue;
    cart.heldAt = m_clock.now().toLocalTime();
    LocalDatabase* db = co_await m_database.database();
    auto inserting = db->insert(heldCartTable, cart.toRow());
    co_await std::move(inserting);
    co_return cart;
}

QCoro::Task<std::optional<HeldCart>> HeldCartRepository::heldCart(QString heldCartId)
{
    LocalDatabase* db = co_await m_database.database();
    auto reading = db->rawQuery(QStringLiteral("SELECT * FROM held_carts WHERE id = ? LIMIT 1"), { heldCartId });
    const SqlRows rows = co_await std::move(reading);
    if (rows.isEmpty())
        co_return std::nullopt;
    // Done before decoding, so the mark is known even if the row's content then fails to decode.
    rememberMark(rows.first());
    co_return HeldCart::fromRow(rows.first());
}

void HeldCartRepository::rememberMark(const SqlRow& row)
{
    // A row without the mark removes nothing from the set, which preserves a mark whose write to
    // the table failed.
    if (row.value(QStringLiteral("taken_back")).toInt() != 0)
        m_repris.insert(row.value(QStringLiteral("id")).toString());
}

QCoro::Task<> HeldCartRepository::marquerRepris(QString heldCartId)
{
    // Set in memory before the first await: the mark holds at once, and still holds if the update
    // throws.
    m_repris.insert(heldCartId);
    LocalDatabase* db = co_await m_database.database();
    auto marking
        = db->update(heldCartTable, { { QStringLiteral("taken_back"), 1 } }, QStringLiteral("id = ?"), { heldCartId });
    co_await std::move(marking);
}

QCoro::Task<> HeldCartRepository::discard(QString heldCartId)
{
    LocalDatabase* db = co_await m_database.database();
    auto removing = db->remove(heldCartTable, QStringLiteral("id = ?"), { heldCartId });
    co_await std::move(removing);
    // Reached once the removal has succeeded; a failed one throws first and leaves the mark in
    // place.
    m_repris.remove(heldCartId);
}

QCoro::Task<HeldCartListing> HeldCartRepository::listHeldCarts(QString shopId)
{
    LocalDatabase* db = co_await m_database.database();
    auto reading
        = db->rawQuery(QStringLiteral("SELECT * FROM held_carts WHERE shop_id = ? ORDER BY held_at DESC"), { shopId });
    const SqlRows rows = co_await std::move(reading);
    HeldCartListing listing;
    for (const SqlRow& row : rows) {
        rememberMark(row);
        // Decoding is caught row by row. With three rows, one of them undecodable, the listing has
        // two carts and one identifier, while heldCartCount returns 3.
        try {
            listing.carts.append(HeldCart::fromRow(row));
        } catch (const std::exception&) {
            listing.unreadableIds.append(row.value(QStringLiteral("id")).toString());
        }
    }
    co_return listing;
}

QCoro::Task<int> HeldCartRepository::heldCartCount(QString shopId)
{
    LocalDatabase* db = co_await m_database.database();
    auto counting
        = db->rawQuery(QStringLiteral("SELECT COUNT(*) AS total FROM held_carts WHERE shop_id = ?"), { shopId });
    const SqlRows rows = co_await std::move(counting);
    co_return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("total")).toInt();
}
