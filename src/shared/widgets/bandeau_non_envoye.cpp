/*
 * Builds a banner from an icon and a column of wrapping texts, all named after `nom`. The column
 * is kept in m_textes so that a derived banner can add its own widgets under the detail.
 */
#include "shared/widgets/bandeau_non_envoye.h"

#include "design/app_icons.h"
#include "design/app_theme.h"
#include "shared/widgets/styled_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

BandeauNonEnvoye::BandeauNonEnvoye(
    const QString& nom, const QString& titre, const QString& detail, bool refus, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(nom);
    // Without this attribute a QWidget subclass does not paint the background given by its style
    // sheet.
    setAttribute(Qt::WA_StyledBackground);
    // The rule selects by object name, so the background and rounded corners do not spread to the
    // labels; `nom` must therefore be usable as a style sheet identifier.
    setStyleSheet(
        QStringLiteral("#%1 { background: %2; border-radius: 8px; }").arg(nom, AppColors::offlineBackground.name()));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    auto* icon = new QLabel;
    icon->setObjectName(nom + QStringLiteral("-icone"));
    icon->setPixmap((refus ? appIcon(AppIcon::errorOutline, AppColors::offline)
                           : appIcon(AppIcon::cloudUpload, AppColors::warningDark))
                        .pixmap(24, 24));
    icon->setProperty("refus", refus);
    layout->addWidget(icon, 0, Qt::AlignTop);
    m_textes = new QVBoxLayout;
    QLabel* title = styledLabel(titre, TextRole::bodyMedium);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setWordWrap(true);
    title->setObjectName(nom + QStringLiteral("-titre"));
    m_textes->addWidget(title);
    QLabel* second = styledLabel(detail, TextRole::bodySmall, AppColors::onSurfaceVariant);
    second->setWordWrap(true);
    second->setObjectName(nom + QStringLiteral("-detail"));
    m_textes->addWidget(second);
    layout->addLayout(m_textes, 1);
}

#include "moc_bandeau_non_envoye.cpp"
