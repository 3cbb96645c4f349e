#pragma once

#include "design/app_theme.h"
#include "design/app_typography.h"
#include "features/dashboard/domain/cash_forecast_reading.h"
#include "shared/widgets/texte_ajuste.h"

#include <QColor>
#include <QWidget>
#include <functional>

// The read-only sections of "Mon argent dans 30 jours": each one turns the reading into sentences, figures
// or a chart at every drawing, and is null where it has nothing to show.
namespace prevision {

inline const QColor& vert = AppColors::primary;
inline const QColor& rouge = AppColors::error;
inline const QColor& orange = AppColors::offline;
inline const QColor& gris = AppColors::neutralGrey;

// A one-line amount at most 190 wide, drawn smaller when longer, at the right; never wrapped.
class MontantEntier : public TexteAjuste
{
    Q_OBJECT
public:
    MontantEntier(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);
};

struct OptionsDeLigne
{
    TextRole base = TextRole::bodyMedium;
    QColor couleur;
    bool gras = false;
};
// The label on the free width at the left, the amount at the right.
QWidget* ligne(const QString& label, const QString& amount, const OptionsDeLigne& options = {});

// The verdict weighs both scenarios, whatever is chosen. Null without a starting balance, and when no
// forecast day is left after the balance's day (there is then no end figure to speak of).
QWidget* verdict(const CashForecastReading& reading);
QWidget* scenarioToggle(ForecastScenario scenario, std::function<void(ForecastScenario)> onChange);
QWidget* summary(const CashForecastReading& reading, ForecastScenario scenario);
// Null under 7 points.
QWidget* semaines(const CashForecastReading& reading, ForecastScenario scenario);
// Null for an empty series.
QWidget* chart(const CashForecastReading& reading, ForecastScenario scenario);
// Null without a shortfall in either case. Without `onOpenCustomer` the customers' rows cannot be tapped.
QWidget* whatToDo(const CashForecastReading& reading, std::function<void(ForecastToCollect)> onOpenCustomer);
QWidget* obligations(const CashForecast& forecast);
QWidget* howItWorks(const CashForecast& forecast);

// The points of the method, in order (the trend only when there is one).
QStringList hypotheses(const CashForecast& forecast);

} // namespace prevision
