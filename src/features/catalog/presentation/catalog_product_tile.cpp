/*
 * Shows one product as a tappable card: thumbnail, title, a subtitle with price and stock, then a
 * row of badges and buttons that depend on the product's state. The constructor builds the fixed
 * widgets and calls montrer, which can be called again to put another product in the same card.
 * Badges and buttons are made the first time they are needed, then hidden or shown. Click handlers
 * read m_product when they run, so they follow the product currently displayed. park clears the
 * object names until the next montrer sets them again.
 */
#include "features/catalog/presentation/catalog_product_tile.h"

#include "shared/widgets/measured_label.h"

#include "core/formatting/money_format.h"
#include "design/app_icons.h"
#include "design/app_style.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "features/catalog/domain/units_of_measure.h"
#include "features/catalog/presentation/product_thumbnail.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/styled_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString _stockSubtitle(const Product& p)
{
    // The order of the tests matters: a service with a free price gets the free price wording, and
    // neither kind reaches the stock figures below.
    if (p.freePrice)
        return QStringLiteral(" · forfait, montant à saisir");
    if (p.isService)
        return QStringLiteral(" · service, sans stock");
    if (p.composed) {
        // With 3 on hand and 2 left over of a part named Pied, this gives " · 3 complets · 2 pied
        // seul", assuming quantities print as plain digits.
        QString text = QStringLiteral(" · ") + formatQuantity(p.stockOnHand()) + QStringLiteral(" complets");
        for (const auto& [name, left] : p.orphanParts())
            text += QStringLiteral(" · ") + formatQuantity(left) + QLatin1Char(' ') + name.toLower()
                + QStringLiteral(" seul");
        return text;
    }
    QString text = QStringLiteral(" · stock : ") + formatQuantity(p.stockOnHand());
    if (p.unitOfMeasure != QLatin1String("PIECE"))
        text += QLatin1Char(' ') + p.quantityUnitLabel();
    if (p.isDivisibleForRetail()) {
        // Without an equivalent the text stops at the plain stock figure. With 2 whole packagings
        // and a remainder of 5, the bracket holds 2 with the unit label, then 5 with the retail
        // label.
        if (const std::optional<PackagingEquivalent> eq = p.packagingEquivalent())
            text += QStringLiteral(" (= ") + formatQuantity(eq->wholePackagings) + QLatin1Char(' ')
                + unitLabelFor(p.unitOfMeasure).toLower() + QStringLiteral(" + ") + formatQuantity(eq->remainder)
                + QLatin1Char(' ') + p.retailUnitLabel().value_or(QString()) + QLatin1Char(')');
    }
    return text;
}

QWidget* badge(AppIcon icon, const QColor& colour, const QString& text, const QString& key)
{
    auto* label = new QLabel;
    label->setObjectName(key);
    // The badge shows nothing but an icon, so the tooltip and the accessible name carry its
    // meaning.
    label->setToolTip(text);
    label->setAccessibleName(text);
    label->setFixedSize(28, 28);
    label->setAlignment(Qt::AlignCenter);
    QColor tint = colour;
    tint.setAlphaF(0.15f);
    // HexArgb keeps the 15 % opacity, which the default colour name would drop. The radius of 14
    // is half the 28 pixel side, which makes a circle.
    label->setStyleSheet(QStringLiteral("background: %1; border-radius: 14px;").arg(tint.name(QColor::HexArgb)));
    label->setPixmap(appIcon(icon, colour, 16).pixmap(16, 16));
    return label;
}

QToolButton* bouton(AppIcon icon, const QString& tooltip, const QString& key)
{
    auto* button = new QToolButton;
    button->setObjectName(key);
    button->setIcon(appIcon(icon, AppColors::onSurfaceVariant, 20));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// The base class is built before m_actions and m_product, so the tap callback must not run until
// construction is over. The body uses m_actions because the actions parameter has been moved from.
CatalogProductTile::CatalogProductTile(std::shared_ptr<const CatalogCardActions> actions, const Product& product)
    : CarteATaper([this] { m_actions->open(m_product); }), m_actions(std::move(actions)), m_product(product)
{
    m_row = new QHBoxLayout;
    m_row->setSpacing(12);
    m_thumbnail = new ProductThumbnail(*m_actions->container, m_actions->shopId, product.id, product.hasPhoto, 40);
    m_row->addWidget(m_thumbnail);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new MeasuredLabel(measures(&CatalogCardTextMeasures::title));
    texts->addWidget(m_title);
    m_subtitle = new MeasuredLabel(measures(&CatalogCardTextMeasures::subtitle));
    setTextColor(m_subtitle, AppColors::onSurfaceVariant);
    texts->addWidget(m_subtitle);
    m_row->addLayout(texts, 1);
    body()->addLayout(m_row);
    // Must come last, since it fills the labels and inserts parts into the row created above.
    montrer(product);
}

void CatalogProductTile::montrer(const Product& product)
{
    // Compared before m_product is overwritten, otherwise the ids would always match. On the
    // constructor's call they do match, and the thumbnail just built is left alone.
    const bool autre = product.id != m_product.id;
    m_product = product;
    setObjectName(QStringLiteral("produit-") + product.id);
    if (autre)
        m_thumbnail->setProduct(m_actions->shopId, product.id, product.hasPhoto);
    m_title->setText(product.name);
    // Fonts and measures are touched on the first display and when the active state flips, not on
    // each refresh. Going from active to inactive, m_inactive is false and !product.active is
    // true, so the title is restyled with a strike-out.
    if (!m_styled || m_inactive != !product.active) {
        const bool wasInactive = m_styled && m_inactive;
        m_styled = true;
        m_inactive = !product.active;
        QFont bold = m_title->font();
        bold.setBold(true);
        bold.setStrikeOut(m_inactive);
        m_title->setFont(bold);
        m_title->setMeasures(
            measures(m_inactive ? &CatalogCardTextMeasures::inactiveTitle : &CatalogCardTextMeasures::title));
        if (m_inactive)
            setTextColor(m_title, AppColors::neutralGrey);
        else if (wasInactive)
            m_title->setPalette(QPalette()); // the card's own colour again
    }
    QString subtitle = formatMoneyForDocument(product.salePrice, product.currency) + _stockSubtitle(product);
    if (product.category && !product.category->isEmpty())
        subtitle += QStringLiteral(" · ") + *product.category;
    m_subtitle->setText(subtitle);

    const RegistreDuMenu& registre = m_actions->container->read(registreDuMenuProvider);
    montrerPartie(Partie::peremption, product.expiringSoon, QStringLiteral("badge-peremption"));
    // The limit itself counts as low: with a minimum of 5, a stock of 5 shows the badge and 6 does
    // not.
    montrerPartie(Partie::stockBas, !product.isService && product.stockOnHand() <= product.minStock,
        QStringLiteral("badge-stock-bas"));
    montrerPartie(Partie::declinaisons, bool(product.variantAxis1Label), QStringLiteral("declinaisons-") + product.id);
    // This condition is evaluated during montrer, so a change in weight pricing or in the linked
    // screens shows up at the next call.
    montrerPartie(Partie::poids,
        m_actions->weightPricing() && product.active && !product.variantAxis1Label && !product.isService
            && !product.composed && registre.ecranLie(QStringLiteral("poids-et-tarif")),
        QStringLiteral("poids-") + product.id);
    montrerPartie(Partie::morceaux, product.composed, QStringLiteral("morceaux-") + product.id);
    montrerPartie(Partie::desactive, !product.active, QStringLiteral("badge-desactive"));
    montrerPartie(Partie::reactiver, !product.active, QStringLiteral("reactiver-") + product.id);
    montrerPartie(
        Partie::stock, bool(registre.ecranLie(QStringLiteral("stock-produit"))), QStringLiteral("stock-") + product.id);
}

std::shared_ptr<TextMeasures> CatalogProductTile::measures(TextMeasures CatalogCardTextMeasures::*look) const
{
    const std::shared_ptr<CatalogCardTextMeasures>& all = m_actions->measures;
    // The aliasing constructor points at one member while sharing ownership of the whole set, so
    // nothing is copied and the set lives as long as a label holds one of its looks.
    return std::shared_ptr<TextMeasures>(all, &(*all.*look));
}

void CatalogProductTile::park()
{
    // The names contain the product id, so clearing them keeps a lookup by name from finding a
    // parked card in place of the one now showing that product.
    setObjectName(QString());
    for (QWidget* partie : m_parties)
        if (partie)
            partie->setObjectName(QString());
}

void CatalogProductTile::montrerPartie(Partie partie, bool visible, const QString& key)
{
    // A reference to the array slot, so the assignment below stores the new widget for later
    // calls. A null slot means the part has not been made yet.
    QWidget*& widget = m_parties[int(partie)];
    if (!visible) {
        if (widget) {
            widget->hide();
            widget->setObjectName(QString());
        }
        return;
    }
    if (!widget) {
        widget = fairePartie(partie, key);
        // Slots 0 and 1 hold the thumbnail and the texts. Each part already made with a lower enum
        // value adds one, even when hidden, because it keeps its place in the layout. With two
        // such parts the index is 4, so the order on screen follows the enum and not the order of
        // creation.
        int index = 2;
        for (int i = 0; i < int(partie); ++i)
            index += m_parties[i] ? 1 : 0;
        m_row->insertWidget(index, widget);
    }
    // Set on each display because a reused part still has an empty name or the previous product's
    // key.
    widget->setObjectName(key);
    widget->show();
}

QWidget* CatalogProductTile::fairePartie(Partie partie, const QString& key)
{
    // The handlers below copy this lambda, since the local one is gone by the time a click
    // arrives. It captures this and not a product, so it opens whichever product the card then
    // shows.
    const auto ouvrirAvecLeProduit
        = [this](const QString& nom, bool reload) { m_actions->openLinked(nom, m_product, reload); };
    QToolButton* b = nullptr;
    switch (partie) {
    case Partie::peremption:
        return badge(AppIcon::warning, AppColors::offline, QStringLiteral("Péremption proche"), key);
    case Partie::stockBas:
        return badge(AppIcon::inventory, AppColors::error, QStringLiteral("Stock bas"), key);
    case Partie::desactive:
        return badge(AppIcon::cancel, AppColors::neutralGrey, QStringLiteral("Désactivé"), key);
    case Partie::declinaisons:
        b = bouton(AppIcon::gridView, QStringLiteral("Déclinaisons"), key);
        connect(b, &QToolButton::clicked, this, [this] { m_actions->openVariants(m_product); });
        return b;
    case Partie::poids:
        b = bouton(AppIcon::scales, QStringLiteral("Poids et tarif"), key);
        connect(b, &QToolButton::clicked, this,
            [ouvrirAvecLeProduit] { ouvrirAvecLeProduit(QStringLiteral("poids-et-tarif"), false); });
        return b;
    case Partie::morceaux:
        b = bouton(AppIcon::inventory, QStringLiteral("Morceaux"), key);
        connect(b, &QToolButton::clicked, this, [this] { m_actions->openParts(m_product); });
        return b;
    case Partie::reactiver:
        b = bouton(AppIcon::refresh, QStringLiteral("Réactiver ce produit"), key);
        connect(b, &QToolButton::clicked, this, [this] { m_actions->reactivate(m_product); });
        return b;
    case Partie::stock:
        b = bouton(AppIcon::eventRepeat, QStringLiteral("Mouvements de stock (Epic 4)"), key);
        connect(b, &QToolButton::clicked, this,
            [ouvrirAvecLeProduit] { ouvrirAvecLeProduit(QStringLiteral("stock-produit"), true); });
        return b;
    // Not a real part. montrerPartie uses the returned pointer without a null check, so a new enum
    // value needs its own case here before it is shown.
    case Partie::count:
        break;
    }
    return nullptr;
}
