#pragma once

#include "core/providers/provider_container.h"
#include "features/dashboard/domain/cash_forecast.h"
#include "features/shop/domain/shop.h"
#include "shared/widgets/position_de_defilement.h"

#include <QCoroTask>
#include <QDateTime>
#include <QWidget>
#include <optional>

class QToolButton;
class QVBoxLayout;

// "Mon argent dans 30 jours": the owner types the money at hand (kept on this device only) and reads whether
// it lasts 30 days, as usual and if sales drop, with what to do before a shortfall and the payments to come.
class CashForecastScreen : public QWidget
{
    Q_OBJECT
public:
    CashForecastScreen(ProviderContainer& container, Shop shop, QWidget* parent = nullptr);

    // Reads the balance and the device's copy, shows the copy at once, then asks the server.
    QCoro::Task<> load();
    bool isLoading() const { return m_loading; }
    ForecastScenario scenario() const { return m_scenario; }

signals:
    // A load ended and what it found is shown.
    void chargementTermine();
    // A typed balance was read and stored, or refused with the input error.
    void soldeTraite();

private:
    void editBalance();
    QCoro::Task<> saveBalance();
    void openCustomer(const ForecastToCollect& entry);
    void render();
    QWidget* buildBody();
    QWidget* balanceCard(const CashForecast& forecast, bool stale);

    ProviderContainer& m_container;
    Shop m_shop;
    std::optional<CashForecast> m_forecast;
    bool m_loading = true;
    bool m_fromCache = false;
    std::optional<QDateTime> m_syncedAt;
    std::optional<QString> m_error;
    std::optional<double> m_startingBalance;
    std::optional<QDateTime> m_balanceDate;
    bool m_editing = false;
    std::optional<QString> m_inputError;
    QString m_amountText; // what the amount field holds, kept across redraws
    ForecastScenario m_scenario = ForecastScenario::probable;

    QToolButton* m_refresh;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_body = nullptr;
    PositionDeDefilement m_position;
};
