#pragma once

#include "core/async/latest_request.h"
#include "features/dashboard/domain/sales_trend.h"

#include <QChartView>
#include <QCoroTask>
#include <QObject>
#include <QWidget>
#include <functional>
#include <optional>

class ProviderContainer;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;
class QLabel;
class QLineSeries;
class QScatterSeries;

namespace tendance {

// The methods in a fixed order (the JSON object loses the server's): cash, the two mobile moneys, card,
// credit, layaway, then the other codes.
QList<QPair<QString, double>> moyensDansLOrdre(const QList<QPair<QString, double>>& moyens);
QString libelleDuMoyen(const QString& code);
QColor couleurDuMoyen(const QString& code);
// Each method's share of the bar out of 1000, never below 1 so that a small one still shows.
QList<int> poidsDesMoyens(const QList<QPair<QString, double>>& moyens);
// The indexes labelled under the chart: every interval, and the last.
QList<int> indexDesEtiquettes(TrendPeriod period, int count);
QString etiquetteDAxe(TrendPeriod period, const QDate& date);
QString legendeDuPoint(TrendPeriod period, const QDate& date);
// A curve through the points that never overshoots them (monotone cubic), `pas` samples per segment.
QList<QPointF> courbeMonotone(const QList<QPointF>& points, int pas = 8);

} // namespace tendance

// The comparison with the span before ("tendance-comparaison").
class TrendComparisonLine
{
public:
    struct Phrase
    {
        QString texte;
        QColor couleur;
    };
    static Phrase phrase(const tendance::SalesTrend& trend);
};

// The line chart of the trend with one selected point; press, drag or hover select the point nearest
// along x, leaving keeps the selection.
class SalesTrendChart : public QChartView
{
    Q_OBJECT
public:
    SalesTrendChart(tendance::SalesTrend trend, std::optional<int> selection, QWidget* parent = nullptr);

    std::optional<int> selection() const { return m_selection; }
    // The labels under the chart, by index.
    QList<QPair<int, QString>> etiquettes() const { return m_etiquettes; }
    QPoint positionDuPoint(int index) const;

signals:
    void selectionChangee(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void toucher(const QPointF& position);
    void placerSelection();

    tendance::SalesTrend m_trend;
    std::optional<int> m_selection;
    QList<QPair<int, QString>> m_etiquettes;
    QLineSeries* m_trait = nullptr;
    QScatterSeries* m_point = nullptr;
    QGraphicsRectItem* m_bulle = nullptr;
    QGraphicsSimpleTextItem* m_valeur = nullptr;
};

// The sales trend card ("tendance-ventes"): drawn from what it is given, holding nothing of its own.
class SalesTrendCard : public QWidget
{
    Q_OBJECT
public:
    SalesTrendCard(tendance::TrendPeriod period, std::function<void(tendance::TrendPeriod)> onPeriodChanged,
        std::optional<tendance::SalesTrend> trend, bool loading, std::optional<QString> error,
        std::optional<int> selection, std::function<void(int)> onSelection, QWidget* parent = nullptr);
};

// The home's sales trend: the period shown, the last trend read, and the loads. Only the answer to the
// latest request, for the period still chosen, is kept.
class TendanceDeLAccueil : public QObject
{
    Q_OBJECT
public:
    explicit TendanceDeLAccueil(ProviderContainer& container, QObject* parent = nullptr);

    QCoro::Task<> charger(QString shopId);
    void changerPeriode(tendance::TrendPeriod period, const QString& shopId);
    QWidget* carte(const QString& shopId);

    tendance::TrendPeriod periode() const { return m_periode; }
    const std::optional<tendance::SalesTrend>& trend() const { return m_trend; }
    bool enChargement() const { return m_chargement; }
    const std::optional<QString>& erreur() const { return m_erreur; }

signals:
    void change();

private:
    ProviderContainer& m_container;
    tendance::TrendPeriod m_periode = tendance::TrendPeriod::week;
    std::optional<tendance::SalesTrend> m_trend;
    bool m_chargement = true;
    std::optional<QString> m_erreur;
    LatestRequest m_demande;
    // The chart's selection outlives the page's redraws; reset when the series changes shape.
    std::optional<int> m_selection;
    std::optional<QPair<tendance::TrendPeriod, qsizetype>> m_forme;
};
