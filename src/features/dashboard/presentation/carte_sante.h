#pragma once

#include "features/dashboard/domain/sante_de_la_boutique.h"

#include <QFrame>
#include <functional>

// "Santé de la boutique": the overall score in a ring with its verdict, the criterion to fix first with the
// button that acts on it, then the six criteria from the one that costs most.
class CarteSante : public QFrame
{
    Q_OBJECT
public:
    // The fix-first button shows only when `peutAgir`, when given, says the screen acting on it is there.
    CarteSante(const ShopHealthScore& score, const QString& currency, const StockSummary& stock,
        const CustomerDebtSummary& debt, std::function<void(CritereSante)> agir,
        std::function<bool(CritereSante)> peutAgir = {}, QWidget* parent = nullptr);
};

// The ring filled to score / 100 in the band's colour, the rounded score in its middle.
class AnneauDeSante : public QWidget
{
    Q_OBJECT
public:
    explicit AnneauDeSante(double score, QWidget* parent = nullptr);
    QString texte() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_score;
};
