#pragma once

#include "core/providers/provider_container.h"
#include "features/dashboard/domain/monthly_statement.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <optional>

class AppBar;
class QVBoxLayout;

// One shop's statement of one month as one long read-only page of sections, with chips that bring the main
// sections into view. Read once per opening; a statement kept on the device shows offline.
class MonthlyStatementScreen : public QWidget
{
    Q_OBJECT
public:
    // The name under which the report's action bar registers itself in the main menu's linked screens:
    // given {"shop": Shop, "bilan": MonthlyStatement, "historique": QList<MonthlyStatementSummary>}. Until it
    // is registered the page has no action bar.
    static constexpr const char* barreDActionLiee = "barre-d-action-du-bilan";
    static constexpr int dureeDuSautMs = 350;

    MonthlyStatementScreen(ProviderContainer& container, Shop shop, QString month,
        QList<MonthlyStatementSummary> historique, QWidget* parent = nullptr);

    const std::optional<MonthlyStatement>& bilan() const { return m_bilan; }
    bool isLoading() const { return m_chargement; }
    bool depuisLaCopie() const { return m_depuisLaCopie; }
    const std::optional<QString>& erreur() const { return m_erreur; }
    QScrollArea* defilement() const { return m_defilement; }

    // "Bilan de " and the month's label.
    static QString titre(const MonthlyStatement& bilan);
    // The titles of the sections the summary bar offers, in page order.
    static QStringList sections(const MonthlyStatement& bilan);
    // The block that carries the section's anchor, when shown.
    QWidget* ancre(const QString& titre) const { return m_ancres.value(titre); }
    // Brings the section's block into view, 2 % below the top, in 350 ms.
    void aller(const QString& titre);

signals:
    void chargementTermine();
    void sautTermine();

private:
    QCoro::Task<> charger();
    void render();
    QWidget* corps();
    QWidget* page();
    QWidget* enTete();
    QWidget* barreDeSommaire(const QStringList& titres);
    QWidget* ancrer(const QString& titre, QWidget* bloc);

    ProviderContainer& m_container;
    Shop m_shop;
    QString m_month;
    QList<MonthlyStatementSummary> m_historique;
    std::optional<MonthlyStatement> m_bilan;
    bool m_chargement = true;
    bool m_depuisLaCopie = false;
    std::optional<QString> m_erreur;
    QHash<QString, QPointer<QWidget>> m_ancres;
    AppBar* m_barre;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_body = nullptr;
    QWidget* m_barreDAction = nullptr;
    QPointer<QScrollArea> m_defilement;
};
