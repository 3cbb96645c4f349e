/*
 * A rounded banner with an offline icon beside a wrapping text that gives the time of the last
 * synchronisation. The text is built once, in the constructor, and the background is painted by
 * hand beneath the child labels.
 */
#include "shared/widgets/stale_data_banner.h"

#include "design/app_icons.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "shared/widgets/fond_arrondi.h"
#include "shared/widgets/styled_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

StaleDataBanner::StaleDataBanner(const QDateTime& dataTime, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("stale-data-banner"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(10);
    auto* icon = new QLabel;
    icon->setPixmap(appIcon(AppIcon::cloudOff, AppColors::offline, 20).pixmap(20, 20));
    auto* text = wrappingLabel(texte(dataTime));
    text->setObjectName(QStringLiteral("stale-data-text"));
    text->setFont(AppTypography::font(13, 500));
    setTextColor(text, AppColors::onSurface);
    // Keeps the icon level with the first line when the text wraps.
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(text, 1);
}

QString StaleDataBanner::texte(const QDateTime& dataTime)
{
    // 5 March at 14:07 reads "05/03 14:07", without a year; an invalid time leaves the prefix
    // alone.
    return QStringLiteral("Hors ligne — dernière synchronisation : ")
        + dataTime.toString(QStringLiteral("dd/MM HH:mm"));
}

void StaleDataBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    remplirArrondi(painter, QRectF(rect()), 12, AppColors::offlineBackground);
}

#include "moc_stale_data_banner.cpp"
