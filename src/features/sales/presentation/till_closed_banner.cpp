/*
 * Lays out a tinted strip with an icon, a wrapping message and a button that runs the callback it
 * was given. Nothing here hides the strip after a click; that is left to its owner.
 */
#include "features/sales/presentation/till_closed_banner.h"

#include "design/app_icons.h"
#include "design/app_theme.h"
#include "shared/widgets/styled_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TillClosedBanner::TillClosedBanner(std::function<void()> ouvrir, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("till-closed-banner"));
    // A QWidget subclass does not paint its style sheet background without this attribute. The
    // selector below must match the object name, which also keeps the tint off the children.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#till-closed-banner { background: rgba(237,108,2,0.12); }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 8, 8);
    auto* icon = new QLabel;
    icon->setPixmap(appIcon(AppIcon::pointOfSale, AppColors::offline, 20).pixmap(20, 20));
    row->addWidget(icon);
    QLabel* text
        = styledLabel(QStringLiteral("La caisse du jour n'est pas ouverte. Vous pouvez vendre, mais ces ventes "
                                     "apparaîtront à part dans le comptage du soir."),
            TextRole::bodySmall);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    auto* button = new QPushButton(QStringLiteral("Ouvrir"));
    button->setObjectName(QStringLiteral("till-closed-banner-ouvrir"));
    button->setFlat(true);
    connect(button, &QPushButton::clicked, this, [ouvrir] {
        // Calling an empty std::function would throw, so without a callback the click does
        // nothing.
        if (ouvrir)
            ouvrir();
    });
    row->addWidget(button);
}

#include "moc_till_closed_banner.cpp"
