#pragma once

#include "core/providers/provider_container.h"
#include "core/async/latest_request.h"
#include "features/expense/domain/expense.h"
#include "features/shop/domain/shop.h"
#include "shared/widgets/position_de_defilement.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QWidget>
#include <optional>

class QPushButton;
class QToolButton;
class QVBoxLayout;

// "Sorties d'argent": expenses, supplier payments and losses of one shop as the server lists them, the count
// of expenses still waiting to be sent, a filter by days, and the edit and cancel actions of an expense.
class ExpenseHistoryScreen : public QWidget
{
    Q_OBJECT
public:
    ExpenseHistoryScreen(ProviderContainer& container, Shop shop, QWidget* parent = nullptr);

    // Starts a load; the latest one started is the only one whose results show.
    // Silent: a sync tick's reload, without the spinner nor the disabled refresh button.
    QCoro::Task<> load(bool silencieux = false);
    // Sets the filter (none: every date) and loads.
    QCoro::Task<> appliquerFiltre(std::optional<QDate> from, std::optional<QDate> to);

    bool isLoading() const { return m_loading; }
    QList<CombinedHistoryEntry> entries() const { return m_entries; }
    int pendingCount() const { return m_pending; }

signals:
    // A load ended and its results were applied.
    void chargementTermine();

private:
    QCoro::Task<> ouvrirFiltre();
    QCoro::Task<> nouvelleDepense();
    QCoro::Task<> modifier(CombinedHistoryEntry entry);
    QCoro::Task<> annuler(CombinedHistoryEntry entry);
    void render();

    ProviderContainer& m_container;
    Shop m_shop;
    QList<CombinedHistoryEntry> m_entries;
    int m_pending = 0;
    bool m_loading = true;
    std::optional<QString> m_error;
    bool m_fromCache = false;
    std::optional<QDateTime> m_dataTime;
    std::optional<QDate> m_from;
    std::optional<QDate> m_to;
    LatestRequest m_generation;
    QToolButton* m_filter;
    QToolButton* m_sync;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_body = nullptr;
    QPushButton* m_fab;
    PositionDeDefilement m_position;
};
