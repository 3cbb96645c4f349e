#pragma once

#include "core/async/latest_request.h"
#include "core/providers/provider_container.h"
#include "features/sales/domain/cash_session.h"

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QList>
#include <QWidget>
#include <optional>

class HistoryFilterButton;
class QToolButton;
class QVBoxLayout;

// The state filter of the till history.
enum class CaisseEtat { ouvertes, avecEcart, compteJuste };
QString libelleEtat(CaisseEtat etat);
bool garde(CaisseEtat etat, const CashSession& session);

// "Historique des caisses" of one shop: the server's pages, filtered by days and by state.
class CashSessionHistoryScreen : public QWidget
{
    Q_OBJECT
public:
    CashSessionHistoryScreen(ProviderContainer& container, QString shopId, QString currency, QWidget* parent = nullptr);

    QCoro::Task<> load();
    QCoro::Task<> loadMore();
    QCoro::Task<> openFilterSheet();
    // Applies a filter as the sheet would.
    void applyFilter(std::optional<QDate> from, std::optional<QDate> to, std::optional<CaisseEtat> state);

    QList<CashSession> shownSessions() const;
    bool hasMore() const { return m_hasMore; }
    bool isLoading() const { return m_loading; }
    bool reportsUnavailable() const { return m_unavailable; }

signals:
    void loaded();

private:
    // Who opened and closed each till, named where it is known; the list drawn again as names come.
    QCoro::Task<> learnAuthorNames();
    void render();
    void openSession(const CashSession& session);
    QWidget* tile(const CashSession& session);

    ProviderContainer& m_container;
    QString m_shopId;
    QString m_currency;
    QList<CashSession> m_sessions;
    bool m_loading = true;
    bool m_unavailable = false;
    bool m_serverError = false;
    int m_page = 0;
    bool m_hasMore = false;
    bool m_loadingMore = false;
    LatestRequest m_reading;
    std::optional<QDate> m_from, m_to;
    std::optional<CaisseEtat> m_state;
    QHash<QString, QString> m_names;
    QVBoxLayout* m_body;
    QWidget* m_content = nullptr;
    QToolButton* m_refresh;
    HistoryFilterButton* m_filter;
};
