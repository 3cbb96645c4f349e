/*
 * Builds the banner that tells where a supplier order stands: a coloured chip, a sentence of
 * explanation and, once goods have arrived, a progress bar with its percentage. The status alone
 * decides the wording and the colour, while the order's lines decide the share received.
 */
#include "features/supplier/presentation/bandeau_etat_commande.h"

#include "core/formatting/money_format.h"
#include "core/formatting/taux_format.h"
#include "design/app_theme.h"
#include "features/supplier/presentation/supplier_ui.h"
#include "shared/widgets/status_chip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <cmath>

namespace {

struct Apparence
{
    QString label;
    QString explanation;
    QColor color;
};

Apparence apparence(const QString& status)
{
    if (status == QLatin1String("DRAFT"))
        return { QStringLiteral("Brouillon"),
            QStringLiteral("Pas encore envoyée au fournisseur : vous pouvez encore la modifier."),
            AppColors::neutralGrey };
    if (status == QLatin1String("SENT"))
        return { QStringLiteral("En attente de livraison"),
            QStringLiteral("Envoyée au fournisseur : vous attendez la marchandise."), AppColors::filterBlue };
    if (status == QLatin1String("RECEIVED"))
        return { QStringLiteral("Livrée"), QStringLiteral("La marchandise est arrivée et ajoutée à votre stock."),
            AppColors::primary };
    if (status == QLatin1String("CANCELLED"))
        return { QStringLiteral("Annulée"), QStringLiteral("Cette commande ne sera pas livrée."), AppColors::error };
    // Any other status shows its own code in grey, with an empty explanation.
    return { status, QString(), AppColors::neutralGrey };
}

} // namespace

// Share of the ordered units that has arrived, all products added together, from 0 to 1; nothing
// when no quantity is ordered.
std::optional<double> BandeauEtatCommande::partRecue(const SupplierOrder& order)
{
    double ordered = 0;
    double received = 0;
    for (const SupplierOrderLine& line : order.lines) {
        ordered += line.quantity;
        // Capped line by line so that a surplus of one product does not hide a shortage of
        // another: 15 received of 10 and 0 of 10 give 10 / 20 = 0.5, not 0.75.
        received += std::min(line.receivedQuantity, line.quantity);
    }
    // Written as a negation so that a NaN total is refused too, before the division.
    if (!(ordered > 0))
        return std::nullopt;
    return std::clamp(received / ordered, 0.0, 1.0);
}

BandeauEtatCommande::BandeauEtatCommande(const SupplierOrder& order, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("bandeau-etat-commande"));
    const Apparence look = apparence(order.status);
    auto* lines = new QVBoxLayout(this);
    lines->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->addWidget(new StatusChip(look.label, look.color));
    auto* explanation = supplier_ui::petitTexte(look.explanation, AppColors::neutralGrey);
    explanation->setObjectName(QStringLiteral("commande-fournisseur-explication"));
    row->addWidget(explanation, 1);
    // Attaching the row makes this frame the parent of the widgets already in it, so they are
    // destroyed with it.
    lines->addLayout(row);
    bool arrived = false;
    for (const SupplierOrderLine& line : order.lines)
        arrived = arrived || line.receivedQuantity > 0;
    const std::optional<double> part = partRecue(order);
    // An order with nothing received would give a share of 0, so arrived is checked separately to
    // avoid an empty bar; a cancelled order shows none even if goods came.
    if (arrived && part && order.status != SupplierOrder::annulee) {
        auto* bar = new QProgressBar;
        // The bar takes whole numbers only, so a thousand steps keep tenths of a percent: a share
        // of 0.375 becomes 375.
        bar->setRange(0, 1000);
        bar->setValue(int(std::lround(*part * 1000)));
        bar->setTextVisible(false);
        bar->setMaximumHeight(6);
        bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 3px; } "
                                          "QProgressBar::chunk { background: %2; border-radius: 3px; }")
                               .arg(AppColors::surfaceContainerHigh.name(), look.color.name()));
        lines->addWidget(bar);
        auto* percent = supplier_ui::petitTexte(
            formatPercent(*part, PercentRounding::wholeOfFraction) + QStringLiteral(" de la marchandise est arrivée"),
            AppColors::neutralGrey);
        percent->setObjectName(QStringLiteral("commande-fournisseur-part-recue"));
        lines->addWidget(percent);
    }
}

#include "moc_bandeau_etat_commande.cpp"
