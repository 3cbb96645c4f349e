#pragma once

#include "core/local_db/database_helper.h"
#include "core/providers/provider_container.h"
#include "core/time/clock.h"
#include "features/sales/domain/held_cart.h"

#include <QCoroTask>
#include <QSet>
#include <QStringList>
#include <optional>

// The shop's held carts: those that read, newest first, and the identifiers of the rows whose lines
// cannot be read any more (shown apart so they can be discarded without hiding the others).
struct HeldCartListing
{
    QList<HeldCart> carts;
    QStringList unreadableIds;
};

// Carts put aside at the counter, kept in the local table `held_carts` of each shop.
class HeldCartRepository
{
public:
    explicit HeldCartRepository(DatabaseHelper& database = DatabaseHelper::instance(), Clock& clock = Clock::system());

    // Fails with "Un panier vide ne peut pas être mis en attente." for an empty cart.
    QCoro::Task<HeldCart> hold(QString shopId, QList<CartLine> lines, QString discountType, double discountValue,
        std::optional<QString> label = std::nullopt);
    // Reads the cart and leaves it stored; none when it is not stored any more.
    QCoro::Task<std::optional<HeldCart>> heldCart(QString heldCartId);
    // Removes the row, and the mark of a cart taken back whose row stayed.
    QCoro::Task<> discard(QString heldCartId);
    QCoro::Task<HeldCartListing> listHeldCarts(QString shopId);
    QCoro::Task<int> heldCartCount(QString shopId);

    // A cart already taken back to the counter whose row could not be removed: taking it back again would
    // sell it twice, so the counter asks first. The mark is stored with the row, so that it lasts until the
    // row is gone, across restarts; should the row refuse it too, it lasts for the life of the application.
    QCoro::Task<> marquerRepris(QString heldCartId);
    // As the last reading of the row (listHeldCarts, heldCart) or marquerRepris left it.
    bool dejaRepris(const QString& heldCartId) const { return m_repris.contains(heldCartId); }

private:
    void rememberMark(const SqlRow& row);

    DatabaseHelper& m_database;
    Clock& m_clock;
    QSet<QString> m_repris;
};

extern const Provider<HeldCartRepository> heldCartRepositoryProvider;
