#pragma once

#include "core/providers/provider_container.h"
#include "features/dashboard/domain/monthly_statement.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class QLabel;
class QVBoxLayout;

// "Bilans du mois": the months of a shop that have a statement, the device's copy first, then the server's
// answer, with a small revenue curve; a month opens its statement. Readable offline.
class MonthlyStatementsScreen : public QWidget
{
    Q_OBJECT
public:
    MonthlyStatementsScreen(ProviderContainer& container, Shop shop, QWidget* parent = nullptr);

    const QList<MonthlyStatementSummary>& bilans() const { return m_bilans; }
    bool isLoading() const { return m_chargement; }
    bool depuisLaCopie() const { return m_depuisLaCopie; }
    const std::optional<QString>& erreur() const { return m_erreur; }

    // The height factor of each bar of the curve, oldest month first, and whether it is the latest.
    struct BarreDuMois
    {
        QString month;
        double facteur;
        bool derniere;
    };
    static QList<BarreDuMois> barresDeLaCourbe(const QList<MonthlyStatementSummary>& bilans);

signals:
    void copieAffichee();
    void chargementTermine();

private:
    QCoro::Task<> charger();
    QCoro::Task<> ouvrir(QString month);
    void render();
    QWidget* corps();
    QWidget* carteDeMois(const MonthlyStatementSummary& resume);
    QWidget* courbe();
    QWidget* vide();

    ProviderContainer& m_container;
    Shop m_shop;
    QList<MonthlyStatementSummary> m_bilans;
    bool m_chargement = true;
    bool m_depuisLaCopie = false;
    std::optional<QString> m_erreur;
    QLabel* m_bandeau;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_body = nullptr;
};
