#pragma once

#include "core/providers/provider_container.h"
#include "features/dashboard/domain/monthly_statement.h"
#include "features/shop/domain/shop.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <functional>

class QPushButton;
class QToolButton;

// What the statement's report is composed with (statement and month summaries in, PDF bytes out), so that
// the bar never calls the writer itself; tests put a failing one here.
using CompositeurDeBilan
    = std::function<QByteArray(const MonthlyStatement& bilan, const QList<MonthlyStatementSummary>& historique)>;
extern const Provider<CompositeurDeBilan> compositeurDeBilanProvider;

// The bottom bar of a statement: "Télécharger en PDF" writes the report to the downloads folder,
// "Imprimer" hands it to the print dialog. One report at a time: both wait while one is being made.
class BarreDActionDuBilan : public QWidget
{
    Q_OBJECT
public:
    BarreDActionDuBilan(ProviderContainer& container, Shop shop, MonthlyStatement bilan,
        QList<MonthlyStatementSummary> historique, QWidget* parent = nullptr);

    bool occupe() const { return m_occupe; }
    // The file-name form of a shop's name: lower case, every run of other characters than a-z and 0-9 one "-".
    static QString sansEspaces(const QString& nom);
    // "bilan-2025-03-" and the shop's name in file-name form, without extension.
    QString nomDeBase() const;

signals:
    void actionTerminee();

private:
    QCoro::Task<> produirePdf(bool imprimer);
    void redessiner();

    ProviderContainer& m_container;
    Shop m_shop;
    MonthlyStatement m_bilan;
    QList<MonthlyStatementSummary> m_historique;
    bool m_occupe = false;
    QPushButton* m_telecharger;
    QToolButton* m_imprimer;
};

// Gives the statement page its report actions.
void enregistrerLeRapportDuBilan(ProviderContainer& container);
