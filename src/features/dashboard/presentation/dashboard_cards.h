#pragma once

#include "design/app_theme.h"
#include "features/dashboard/domain/shop_dashboard.h"

#include <QColor>
#include <QFrame>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

// The display pieces of the shop's home: each a pure drawing of its inputs (only the profit breakdown
// remembers whether it is open).

inline const QColor& kVertSante = AppColors::primary;
inline const QColor& kRougeAlerte = AppColors::error;
inline const QColor& kOrangePrudence = AppColors::offline;
inline const QColor& kBleuBenefice = AppColors::filterBlue;
inline const QColor kAmbreVentes { 0xF2A93C };
inline const QColor& kGrisSecondaire = AppColors::neutralGrey;

// One key-figure card; the main one is filled with a gradient.
struct ChiffreCle
{
    QString label;
    QString figure;
    QString currency;
    QColor accent;
    std::optional<QString> badge;
    Fleche fleche = Fleche::aucune;
    QList<double> sparkline;
    std::optional<QString> subtitle;
    bool main = false;
};

std::optional<QString> averageBasketTodaySubtitle(const ShopDashboard& dashboard);
// The three cards "Ventes du Jour", "Ventes du Mois", "Bénéfice du Mois".
QList<ChiffreCle> chiffresCles(const ShopDashboard& dashboard);

// Bars of equal width, the last one in the full colour.
class Sparkline : public QWidget
{
    Q_OBJECT
public:
    Sparkline(QList<double> values, QColor color, QWidget* parent = nullptr);
    // The share of the height of each bar, within 0.08 and 1.
    static QList<double> hauteurs(const QList<double>& values);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<double> m_values;
    QColor m_color;
};

class DashboardKpiCard : public QFrame
{
    Q_OBJECT
public:
    explicit DashboardKpiCard(const ChiffreCle& chiffre, bool sparklineBeside = true, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChiffreCle m_chiffre;
};

// Three cards: side by side from 700, main card alone then two from 340, stacked below.
class DashboardKpiRow : public QWidget
{
    Q_OBJECT
public:
    explicit DashboardKpiRow(QList<QWidget*> cards, QWidget* parent = nullptr);
    enum class Disposition { ligne, principaleAuDessus, colonne };
    static Disposition dispositionPour(int width);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void disposer(int width);
    QList<QWidget*> m_cards;
    std::optional<Disposition> m_disposition;
};

QWidget* dashboardSectionTitle(const QString& title);
QWidget* returnsNotice(const ReturnsSummary& returns, const QString& periodWords, const QString& currency);
QString texteDesRetours(const ReturnsSummary& returns, const QString& periodWords, const QString& currency);
QWidget* partialProfitNotice(int productsWithoutPurchasePrice);
QString texteBeneficeIncomplet(int productsWithoutPurchasePrice);

// "D'où vient le bénéfice …": closed at first, each tap opens or closes its lines.
class ProfitBreakdownNotice : public QWidget
{
    Q_OBJECT
public:
    ProfitBreakdownNotice(ProfitBreakdown breakdown, QString periodWords, QString currency, QWidget* parent = nullptr);
    // Nothing to show when the four tested amounts are all 0.
    static bool estVide(const ProfitBreakdown& breakdown);
    bool estOuvert() const { return m_ouvert; }
    void basculer();
    // Told of every opening and closing, so a redrawn page can open it again.
    void setOnBascule(std::function<void(bool)> action) { m_onBascule = std::move(action); }

private:
    void dessiner();
    ProfitBreakdown m_breakdown;
    QString m_periodWords;
    QString m_currency;
    bool m_ouvert = false;
    std::function<void(bool)> m_onBascule;
    QWidget* m_lignes = nullptr;
    class QLabel* m_titre = nullptr;
};

// "État des Stocks" with its three counts, and the stock value as a fourth column when given.
QWidget* stockStatusSection(const StockSummary& stock, QWidget* stockValueCard);
QWidget* stockValueCard(const QString& value, int productsWithoutPurchasePrice);
QWidget* customerDebtCard(const CustomerDebtSummary& debt, const QString& currency, std::function<void()> tap = {});
// "Top" and a drop-down of 1 to 10.
QWidget* topProductsSelector(int current, std::function<void(int)> choisir);
