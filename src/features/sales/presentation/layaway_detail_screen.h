#pragma once

#include "core/providers/provider_container.h"
#include "features/sales/domain/layaway.h"
#include "features/shop/domain/shop.h"
#include "shared/widgets/position_de_defilement.h"

#include <QCoroTask>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

// One layaway: what was agreed, paid and left, its instalments, and while it runs the instalment, the
// hand-over and the refund.
class LayawayDetailScreen : public QWidget
{
    Q_OBJECT
public:
    LayawayDetailScreen(ProviderContainer& container, Shop shop, Layaway layaway, QWidget* parent = nullptr);

    const Layaway& epargne() const { return m_epargne; }
    bool isBusy() const { return m_busy; }

signals:
    void versementEnregistre();
    void relectureTerminee();
    void actionTerminee();

private:
    QCoro::Task<> encaisser();
    QCoro::Task<> relireQuandLEnvoiEstFini();
    QCoro::Task<> recharger();
    QCoro::Task<> nommerLaMarchandise();
    QCoro::Task<> remettre();
    QCoro::Task<> rembourser();
    QCoro::Task<> agir(bool remise);
    void direAuCommercant(const QString& message, bool error = false);
    void render();
    QWidget* sommaire();
    QWidget* ligneDeVersement(const LayawayPayment& payment);

    ProviderContainer& m_container;
    Shop m_shop;
    Layaway m_epargne;
    // What the customer is saving for, as the catalogue names it; empty until read.
    QString m_marchandise;
    bool m_busy = false;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_body = nullptr;
    PositionDeDefilement m_position;
};
