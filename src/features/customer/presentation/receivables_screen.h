#pragma once

#include "core/providers/provider_container.h"
#include "features/customer/domain/credit_records.h"
#include "features/customer/presentation/customer_screen_kit.h"
#include "features/shop/domain/shop.h"
#include "shared/widgets/position_de_defilement.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPair>
#include <QWidget>
#include <optional>

class QToolButton;
class QVBoxLayout;

// "Argent dehors": what the shop's customers owe, how much is late or at risk, how old the debts are, and
// one card per debtor to remind or open.
class ReceivablesScreen : public QWidget
{
    Q_OBJECT
public:
    enum class Filter { all, overdue, risky };

    ReceivablesScreen(ProviderContainer& container, Shop shop, QWidget* parent = nullptr);

    const std::optional<Receivables>& data() const { return m_data; }
    bool isLoading() const { return m_loading; }
    Filter filter() const { return m_filter; }
    void setFilter(Filter filter);

    QCoro::Task<> load();
    QCoro::Task<> relireDepuisLeTelephone();
    void onReminderRecorded(const ReceivableDebtor& debtor);
    QList<ReceivableDebtor> visible() const;

    // One segment per bucket holding money: its weight, amount / total × 1000 rounded, held in 8..1000.
    static QList<QPair<AgingBucket, int>> poidsDuVieillissement(const QList<ReceivableAging>& aging);
    static QColor couleurDuBucket(AgingBucket bucket);

signals:
    void chargementTermine();

private:
    QCoro::Task<> montrerLaCopie(quint64 request);
    QCoro::Task<std::optional<Receivables>> copieDuTelephone();
    QCoro::Task<> openCustomer(ReceivableDebtor debtor);
    void render();
    QWidget* entete();
    QWidget* debtorCard(const ReceivableDebtor& debtor);

    ProviderContainer& m_container;
    Shop m_shop;
    std::optional<Receivables> m_data;
    bool m_loading = true;
    std::optional<QString> m_error;
    bool m_fromCache = false;
    std::optional<QDateTime> m_dataDate;
    Filter m_filter = Filter::all;
    QList<ReceivableDebtor> m_visible;
    customer_ui::LectureEnDeuxTemps m_lecture;
    QToolButton* m_refresh;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_body = nullptr;
    PositionDeDefilement m_position;
};
