/*
 * Draws two kinds of clickable card: one for a single shop, and one for all the shops together.
 * Their constructors lay out the content once from the values received, and nothing updates it
 * later, so a changed shop needs a new card. The backgrounds are painted by hand in paintEvent,
 * under the child widgets. Releases of the mouse go through estUnTape, which decides whether
 * touchee is emitted; the options menu of a shop card reports its choices separately, through
 * optionChoisie.
 */
#include "features/shop/presentation/shop_card.h"
#include "shared/widgets/carte.h"

#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/shop/domain/apparence_de_boutique.h"
#include "shared/widgets/status_chip.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/tuile_avatar.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {

// The colour is received by value, so the shared constant passed by a caller is not modified.
QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

QLabel* chevron()
{
    auto* label = new QLabel;
    label->setPixmap(appIcon(AppIcon::chevronRight, AppColors::onSurfaceVariant).pixmap(24, 24));
    return label;
}

} // namespace

// A closed shop is grey everywhere: m_colour, chosen here, serves both the avatar and the stripe
// in paintEvent, and replaces the shop's own colour.
ShopCard::ShopCard(const Shop& shop, bool owner, QWidget* parent)
    : QFrame(parent), m_colour(shop.closed ? AppColors::neutralGrey : couleurDeBoutique(shop)), m_closed(shop.closed)
{
    setObjectName(QStringLiteral("boutique-") + shop.id);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(76);
    auto* layout = new QHBoxLayout(this);
    // The left margin of 20 keeps the content clear of the stripe, which paintEvent draws from x =
    // 4.5 to 9.5.
    layout->setContentsMargins(20, 12, 8, 12);
    layout->setSpacing(12);

    const QColor tile = withAlpha(m_colour, 0.14);
    auto* avatar = shop.closed ? new TuileAvatar(appIcon(AppIcon::lock, m_colour), 40, tile, m_colour)
                               : new TuileAvatar(initialeDeBoutique(shop.name), 40, tile, m_colour);
    layout->addWidget(avatar);

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    QLabel* name
        = styledLabel(shop.name, TextRole::titleMedium, shop.closed ? AppColors::neutralGrey : AppColors::onSurface);
    name->setObjectName(QStringLiteral("nom-boutique"));
    name->setWordWrap(false);
    name->setMinimumWidth(0);
    // With an ignored size hint and no minimum width, a long name cannot widen the card.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The text is cut at 260 pixels with an ellipsis, measured once with the label's font and not
    // again when the card is resized. The tooltip keeps the full name.
    name->setText(name->fontMetrics().elidedText(shop.name, Qt::ElideRight, 260));
    name->setToolTip(shop.name);
    column->addWidget(name);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    QLabel* currency = styledLabel(shop.currency, TextRole::labelSmall, AppColors::onSurfaceVariant);
    currency->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 2px 6px;")
                                .arg(AppColors::onSurfaceVariant.name(), AppColors::surfaceContainerHigh.name()));
    chips->addWidget(currency);
    if (shop.closed)
        chips->addWidget(new StatusChip(QStringLiteral("Fermée"), AppColors::neutralGrey));
    chips->addStretch();
    column->addLayout(chips);
    layout->addLayout(column, 1);

    // For anyone but the owner the constructor ends here, so m_options stays null and
    // optionChoisie is never emitted.
    if (!owner) {
        layout->addWidget(chevron());
        return;
    }
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("options-") + shop.id);
    button->setToolTip(QStringLiteral("Options de la boutique"));
    button->setIcon(appIcon(AppIcon::moreVert, AppColors::onSurfaceVariant));
    // A click on the button opens the menu at once. The button handles that click itself, so the
    // card does not take it for a tap.
    button->setPopupMode(QToolButton::InstantPopup);
    m_options = new QMenu(button);
    // The inner lambda copies `value`, because the action can be triggered long after this
    // helper's reference parameters are gone. The same string names the action, is stored as its
    // data and is sent by the signal.
    const auto add = [this](AppIcon icon, const QString& label, const QString& value) {
        QAction* action = m_options->addAction(appIcon(icon, AppColors::onSurface), label);
        action->setObjectName(value);
        action->setData(value);
        connect(action, &QAction::triggered, this, [this, value] { emit optionChoisie(value); });
    };
    add(AppIcon::edit, QStringLiteral("Corriger le nom"), QStringLiteral("renommer"));
    // Closing and reopening exclude each other, so the menu has two entries in either state.
    if (shop.closed)
        add(AppIcon::lockOpen, QStringLiteral("Rouvrir la boutique"), QStringLiteral("rouvrir"));
    else
        add(AppIcon::lock, QStringLiteral("Fermer la boutique"), QStringLiteral("fermer"));
    button->setMenu(m_options);
    layout->addWidget(button);
}

void ShopCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (estUnTape(this, event))
        emit touchee();
    // The base class receives the event whether or not it was a tap.
    QFrame::mouseReleaseEvent(event);
}

void ShopCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaves a margin around the card: a 300 x 76 widget gives a box of 291 x 67. The half pixel
    // makes the outline, 1 pixel wide, cover exactly the pixels from 4 to 5 instead of blurring
    // over two.
    const QRectF box = QRectF(rect()).adjusted(4.5, 4.5, -4.5, -4.5);
    QPainterPath outline;
    outline.addRoundedRect(box, 14, 14);
    painter.fillPath(outline, Qt::white);
    painter.save();
    // The clip gives the straight stripe the rounded corners of the card. It has to be lifted
    // before the outline is drawn, or the outer half of that line would be cut off.
    painter.setClipPath(outline);
    painter.fillRect(QRectF(box.left(), box.top(), 5, box.height()), withAlpha(m_colour, m_closed ? 0.4 : 0.9));
    painter.restore();
    // Drawn last, so the outline stays visible over the stripe.
    painter.setPen(QPen(AppColors::outlineVariant, 1));
    painter.drawPath(outline);
}

ConsolidatedShopsCard::ConsolidatedShopsCard(int openShops, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("carte-consolidee"));
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 18, 16, 18);
    layout->setSpacing(14);
    layout->addWidget(
        new TuileAvatar(appIcon(AppIcon::dashboard, Qt::white), 44, QColor(255, 255, 255, 46), Qt::white));
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(styledLabel(QStringLiteral("Toutes mes boutiques"), TextRole::titleMedium, Qt::white));
    QLabel* subtitle = styledLabel(sousTitre(openShops), TextRole::bodySmall, QColor(255, 255, 255, 220));
    subtitle->setObjectName(QStringLiteral("carte-consolidee-sous-titre"));
    column->addWidget(subtitle);
    layout->addLayout(column, 1);
    auto* arrow = new QLabel;
    arrow->setPixmap(appIcon(AppIcon::chevronRight, Qt::white).pixmap(24, 24));
    layout->addWidget(arrow);
    // The widget takes ownership of the effect, which draws the shadow around what paintEvent
    // fills.
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 4);
    shadow->setColor(withAlpha(AppColors::primary, 0.28));
    setGraphicsEffect(shadow);
}

QString ConsolidatedShopsCard::sousTitre(int openShops)
{
    // A count makes no sense in the plural sentence for 0 or 1 shop, so it is left out; 3 gives
    // "Vue consolidée de vos 3 boutiques".
    if (openShops < 2)
        return QStringLiteral("Vue consolidée");
    return QStringLiteral("Vue consolidée de vos ") + QString::number(openShops) + QStringLiteral(" boutiques");
}

void ConsolidatedShopsCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (estUnTape(this, event))
        emit touchee();
    QWidget::mouseReleaseEvent(event);
}

void ConsolidatedShopsCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The gradient follows the diagonal of the current size, so it is computed again at each
    // painting.
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, AppColors::primary);
    gradient.setColorAt(1, AppColors::primaryDark);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 18, 18);
    painter.fillPath(path, gradient);
}

#include "moc_shop_card.cpp"
