#include "features/sales/presentation/unsent_sales_banner.h"

#include "core/formatting/money_format.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "shared/widgets/styled_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

UnsentSalesBanner::UnsentSalesBanner(VentesNonEnvoyees summary, std::optional<QString> currency, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ventes-non-envoyees"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#ventes-non-envoyees { background: %1; border-radius: 8px; }")
                      .arg(AppColors::offlineBackground.name()));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("ventes-non-envoyees-icone"));
    const bool refused = summary.dernierRefus.has_value();
    icon->setPixmap((refused ? appIcon(AppIcon::errorOutline, AppColors::offline)
                             : appIcon(AppIcon::cloudUpload, AppColors::warningDark))
                        .pixmap(24, 24));
    icon->setProperty("refus", refused);
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    QLabel* title = styledLabel(titre(summary, currency), TextRole::bodyMedium);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setWordWrap(true);
    title->setObjectName(QStringLiteral("ventes-non-envoyees-titre"));
    texts->addWidget(title);
    QLabel* second = styledLabel(detail(summary), TextRole::bodySmall, AppColors::onSurfaceVariant);
    second->setWordWrap(true);
    second->setObjectName(QStringLiteral("ventes-non-envoyees-detail"));
    texts->addWidget(second);
    layout->addLayout(texts, 1);
}

QString UnsentSalesBanner::titre(const VentesNonEnvoyees& summary, const std::optional<QString>& currency)
{
    const QString amount = summary.montant > 0 && currency
        ? QStringLiteral(" (") + formatMoneyWhole(summary.montant, *currency) + QStringLiteral(")")
        : QString();
    if (summary.nombre == 1)
        return QStringLiteral("1 vente de ce téléphone n’est pas encore arrivée au serveur") + amount;
    return QString::number(summary.nombre)
        + QStringLiteral(" ventes de ce téléphone ne sont pas encore arrivées au serveur") + amount;
}

QString UnsentSalesBanner::detail(const VentesNonEnvoyees& summary)
{
    if (summary.dernierRefus)
        return QStringLiteral("Le serveur a refusé l’envoi : ") + *summary.dernierRefus;
    return QStringLiteral("Les autres téléphones de la boutique ")
        + (summary.nombre == 1 ? QStringLiteral("la") : QStringLiteral("les"))
        + QStringLiteral(" verront après l’envoi, qui repart tout seul dès que le réseau le permet.");
}

#include "moc_unsent_sales_banner.cpp"
