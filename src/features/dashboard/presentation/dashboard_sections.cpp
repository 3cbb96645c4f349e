/*
 * Turns the figures of a ShopDashboard into the blocks of a shop's home, one free function per
 * block. Nothing is remembered between two builds: whether the profit detail is open and how many
 * best sellers to show come in as arguments, and the user's changes go out through the callbacks.
 * The caller therefore keeps that state, passes it back at the next build, and places the widget
 * it receives, since no function here takes a parent.
 */
#include "features/dashboard/presentation/dashboard_sections.h"

#include "core/formatting/money_format.h"
#include "features/catalog/presentation/product_thumbnail.h"
#include "features/dashboard/presentation/dashboard_cards.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/styled_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

QWidget* buildKpiCards(const ShopDashboard& d, int width, bool benefitOpen, std::function<void(bool)> onBenefitToggled)
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    QList<QWidget*> cartes;
    // A width of 0 means the home is not laid out yet and counts as wide: 0 and 360 give true, 359
    // gives false.
    const bool aCote = width >= 360 || width == 0;
    for (const ChiffreCle& c : chiffresCles(d))
        cartes.append(new DashboardKpiCard(c, aCote));
    l->addWidget(new DashboardKpiRow(cartes));
    if (!ProfitBreakdownNotice::estVide(d.profitBreakdownMonth)) {
        auto* detail = new ProfitBreakdownNotice(d.profitBreakdownMonth, QStringLiteral("du mois"), d.currency);
        // The detail is opened before its callback is attached, so restoring the open state is not
        // reported to the caller as if the user had tapped.
        if (benefitOpen)
            detail->basculer();
        detail->setOnBascule(std::move(onBenefitToggled));
        l->addWidget(detail);
    }
    // returnsNotice can give null, in which case no row is added.
    if (QWidget* retours = returnsNotice(d.returnsToday, QStringLiteral("du jour"), d.currency))
        l->addWidget(retours);
    if (d.estimatedProfitIsPartial)
        l->addWidget(partialProfitNotice(d.productsWithoutPurchasePrice));
    return w;
}

QWidget* buildStockBlock(const ShopDashboard& d, int width)
{
    // Built before the layout is chosen and without a parent, so both branches must place it:
    // inside the status section when wide, under it when narrow.
    QWidget* valeur = stockValueCard(formatMoneyForDocument(d.stockValue, d.currency), d.productsWithoutPurchasePrice);
    if (width >= 700 || width == 0)
        return stockStatusSection(d.stockSummary, valeur);
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    // The null tells the section that it has no value card to hold; the card goes into this column
    // on the next line.
    l->addWidget(stockStatusSection(d.stockSummary, nullptr));
    l->addWidget(valeur);
    return w;
}

QWidget* buildTopProductsSection(const ShopDashboard& d, int count, std::function<void(int)> onCount,
    ProviderContainer& container, const QString& shopId)
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("produits-phares"));
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    auto* tete = new QHBoxLayout;
    tete->addWidget(dashboardSectionTitle(QStringLiteral("Produits Phares")), 1);
    tete->addWidget(topProductsSelector(count, std::move(onCount)));
    l->addLayout(tete);
    auto* card = new Carte;
    if (d.topProducts.isEmpty()) {
        card->body()->addWidget(styledLabel(QStringLiteral("Aucune vente ce mois-ci."), TextRole::bodyMedium));
    }
    // The count asked for may exceed what was sold: 10 asked with 4 products draws 4 rows, 5 asked
    // with 8 draws 5, and an empty list draws none under its message.
    const int n = std::min<int>(count, int(d.topProducts.size()));
    for (int i = 0; i < n; ++i) {
        const TopProduct& p = d.topProducts.at(i);
        auto* ligne = new QWidget;
        ligne->setObjectName(QStringLiteral("produit-phare"));
        auto* r = new QHBoxLayout(ligne);
        r->setContentsMargins(0, 2, 0, 2);
        auto* vignette = new ProductThumbnail(container, shopId, p.productId, p.hasPhoto, 40);
        r->addWidget(vignette);
        auto* textes = new QVBoxLayout;
        textes->setSpacing(0);
        auto* nom = new QLabel(p.productName);
        // QLabel guesses rich text by default; plain text shows a product name holding tags
        // exactly as it was typed.
        nom->setTextFormat(Qt::PlainText);
        textes->addWidget(nom);
        textes->addWidget(styledLabel(
            QStringLiteral("Vendu : ") + formatQuantity(p.quantitySold), TextRole::bodySmall, kGrisSecondaire));
        r->addLayout(textes, 1);
        auto* montant = new QLabel(formatAmountExact(p.revenue) + u' ' + deviseEcrite(d.currency));
        QFont f = montant->font();
        f.setWeight(QFont::DemiBold);
        montant->setFont(f);
        r->addWidget(montant);
        card->body()->addWidget(ligne);
    }
    l->addWidget(card);
    return w;
}

QWidget* buildLowStockCard(const ShopDashboard& d)
{
    auto* card = new Carte;
    card->setObjectName(QStringLiteral("alertes-stock-bas"));
    card->body()->addWidget(styledLabel(QStringLiteral("Alertes de stock bas"), TextRole::titleSmall));
    if (d.lowStockProducts.isEmpty())
        card->body()->addWidget(
            styledLabel(QStringLiteral("Aucune alerte — tous les stocks sont au-dessus de leur seuil minimum."),
                TextRole::bodyMedium));
    for (const LowStockProduct& p : d.lowStockProducts) {
        auto* r = new QHBoxLayout;
        auto* nom = new QLabel(p.name);
        nom->setTextFormat(Qt::PlainText);
        r->addWidget(nom, 1);
        r->addWidget(new QLabel(formatQuantity(p.currentStock) + QStringLiteral(" / ") + formatQuantity(p.minStock)));
        card->body()->addLayout(r);
    }
    return card;
}
