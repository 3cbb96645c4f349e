#pragma once

#include "core/providers/provider_container.h"
#include "features/sales/domain/cash_session.h"
#include "features/sales/presentation/cash_session_report.h"
#include "shared/widgets/position_de_defilement.h"

#include <QCoroTask>
#include <QHash>
#include <QWidget>
#include <functional>
#include <optional>

class LoadingFilledButton;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

// The amount typed in a till dialog: trimmed, commas read as points; none when not a number or negative.
std::optional<double> montantDeCaisse(const QString& text);

struct ClotureSaisie
{
    double countedCash = 0;
    std::optional<QString> note;
};

// "Ouvrir la caisse": the opening float, or nothing when cancelled.
QCoro::Task<std::optional<double>> demanderFondDeCaisse(QWidget* context, QString currency);
// "Clôturer la caisse": the counted cash and the note, or nothing when cancelled.
QCoro::Task<std::optional<ClotureSaisie>> demanderCloture(QWidget* context, QString currency);

// "Caisse du jour" of one shop: its open till with the report, opening with a float and closing with the
// counted cash, online or not.
class CashSessionScreen : public QWidget
{
    Q_OBJECT
public:
    CashSessionScreen(ProviderContainer& container, QString shopId, QString currency, QWidget* parent = nullptr);

    // Silent: a sync tick's reload, without the spinner nor the disabled refresh button.
    QCoro::Task<> load(bool silencieux = false);
    QCoro::Task<> open();
    QCoro::Task<> close();

    const std::optional<CashSession>& shownSession() const { return m_session; }
    bool isLoading() const { return m_loading; }
    // The till is shown and its report is still being read.
    bool isRefreshing() const { return m_refreshing; }
    bool reportUnavailable() const { return m_unavailable; }
    CauseRapportIndisponible cause() const { return m_cause; }

signals:
    void loaded();
    void actionFinished();

private:
    // No till is open on this device: the closed drawer, or the till just closed here with its report.
    QCoro::Task<> showNoOpenTill();
    // The sending pass, whose failure leaves the operation queued, then the load.
    QCoro::Task<> sendThenLoad();
    // Opens or closes the till (`recording`): once recorded it shows as such with the message `done`, then
    // its sending runs and the screen loads again.
    QCoro::Task<> record(std::function<QCoro::Task<CashSession>()> recording, QString done);
    // The shop's sellers named by the server, then the till drawn again with their names.
    QCoro::Task<> learnSellerNames();
    void render();
    void message(const QString& text);

    ProviderContainer& m_container;
    QString m_shopId;
    QString m_currency;
    std::optional<CashSession> m_session;
    std::optional<QString> m_justClosed; // the till closed on this screen, by its device identifier
    bool m_loading = true;
    bool m_employee = false;
    QHash<QString, QString> m_names; // who a till names, by e-mail: the signed-in person, the shop's sellers
    bool m_busy = false;
    bool m_unavailable = false;
    CauseRapportIndisponible m_cause = CauseRapportIndisponible::horsLigne;
    bool m_refreshing = false;
    QVBoxLayout* m_body;
    QWidget* m_content = nullptr;
    QToolButton* m_refresh;
    LoadingFilledButton* m_action;
    PositionDeDefilement m_position;
};
