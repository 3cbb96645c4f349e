/*
 * Builds a fixed notice, an icon beside a wrapping text, with no state and nothing to click.
 */
#include "features/catalog/presentation/variants_unavailable_banner.h"

#include "design/app_icons.h"
#include "design/app_theme.h"
#include "design/app_typography.h"

#include <QHBoxLayout>
#include <QLabel>

VariantsUnavailableBanner::VariantsUnavailableBanner(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("declinaisons-indisponibles"));
    // The selector names this frame's object name, so the background and the rounded corners do
    // not spread to the labels inside. Changing the object name means changing it here too.
    setStyleSheet(QStringLiteral("#declinaisons-indisponibles { background: %1; border-radius: 12px; }")
                      .arg(AppColors::surfaceContainerHighest.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    auto* icon = new QLabel;
    icon->setPixmap(appIcon(AppIcon::cloudOff, AppColors::onSurfaceVariant, 20).pixmap(20, 20));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* text = new QLabel(QStringLiteral("Déclinaisons non synchronisées : les tailles et leur stock peuvent être "
                                           "périmés. Réessayez quand la connexion sera meilleure."));
    text->setWordWrap(true);
    text->setFont(scaledFont(text->font(), 0.9));
    // The stretch gives the text all the width the icon leaves, which its wrapping needs.
    row->addWidget(text, 1);
}

#include "moc_variants_unavailable_banner.cpp"
