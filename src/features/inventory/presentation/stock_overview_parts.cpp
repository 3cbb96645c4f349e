/*
 * Builds the pieces of the stock overview: product lines, action tiles and the banner for
 * corrections not yet sent. A line is made once and then refilled: its constructor lays out the
 * parts, and montrer writes a product into them from the status, colour and gauge that
 * EtatDeStock::de works out. The banner is not refilled: it takes its texts from the summary when
 * it is built, so a new summary needs a new banner.
 */
#include "features/inventory/presentation/stock_overview_parts.h"

#include "core/formatting/money_format.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "shared/sync/pending_operations_screen.h"
#include "shared/widgets/jauge_coloree.h"
#include "shared/widgets/measured_label.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/status_chip.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/texte_ajuste.h"
#include "shared/widgets/tuile_avatar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace {

// Cuts at the first grapheme boundary, not after the first QChar, so a letter followed by a
// combining accent, or an emoji made of several code units, stays whole. " riz" gives "R"; a blank
// name gives "?".
QString initiale(const QString& name)
{
    const QString text = name.trimmed();
    if (text.isEmpty())
        return QStringLiteral("?");
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return text.left(end > 0 ? end : 1).toUpper();
}

// A word-wrapped plain text in the theme's role and colour, measured once per text for the whole list.
MeasuredLabel* measuredLabel(std::shared_ptr<TextMeasures> measures, TextRole role, const QColor& color = {})
{
    auto* label = new MeasuredLabel(std::move(measures));
    // Plain text, so that a name holding angle brackets is shown as typed instead of being read as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppTypography::font(role));
    const QColor shown = color.isValid() ? color : AppTypography::textTheme(role).color;
    setTextColor(label, shown);
    return label;
}

} // namespace

EtatDeStock EtatDeStock::de(const Product& p)
{
    EtatDeStock etat;
    // Zero and negative stock both count as run out. bas excludes this case, so a product at 0
    // reads "Épuisé" even when it is also under its minimum.
    etat.epuise = !p.isService && p.stockOnHand() <= 0;
    const bool bas = !etat.epuise && p.isLowStock();
    etat.statut = p.isService ? QStringLiteral("Service")
        : etat.epuise         ? QStringLiteral("Épuisé")
        : bas                 ? QStringLiteral("Stock bas")
                              : QStringLiteral("En stock");
    etat.couleur = etat.epuise ? AppColors::error : bas ? AppColors::warning : AppColors::primary;
    // The gauge is half full at the minimum and full at twice the minimum. With a minimum of 10, a
    // stock of 5 gives 5 / 20 = 0.25, 30 is held at 1 and a negative stock at 0. Requiring a
    // minimum above 0 also avoids a division by zero.
    if (!p.isService && p.minStock > 0)
        etat.jauge = std::clamp(p.stockOnHand() / (2 * p.minStock), 0.0, 1.0);
    return etat;
}

// The tap reads m_product when it happens, not the p given here, so a line refilled by montrer
// opens the product it now shows. measures must not be null, since its members are addressed
// below.
LigneStock::LigneStock(const Product& p, std::function<void(const Product&)> open,
    std::shared_ptr<StockLineMeasures> measures, QWidget* parent)
    : CarteATaper([this] { m_open(m_product); }, parent), m_open(std::move(open))
{
    // Every part is made once and shown or hidden by the product: the list refills its lines at each keystroke.
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    m_avatar = new TuileAvatar(QString(), 40);
    row->addWidget(m_avatar, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // This pointer aims at one member but shares ownership of the whole StockLineMeasures, which
    // therefore lives as long as a label holds it.
    m_name = measuredLabel(std::shared_ptr<TextMeasures>(measures, &measures->name), TextRole::titleSmall);
    // Room for two lines of text plus 2 pixels: a line spacing of 20 gives 42.
    m_name->setMaximumHeight(m_name->fontMetrics().lineSpacing() * 2 + 2);
    texts->addWidget(m_name);
    m_detail = measuredLabel(
        std::shared_ptr<TextMeasures>(measures, &measures->detail), TextRole::bodySmall, AppColors::onSurfaceVariant);
    m_detail->setObjectName(QStringLiteral("detail-stock"));
    texts->addWidget(m_detail);
    m_gauge = new JaugeColoree(0, AppColors::surfaceContainerHighest, AppColors::primary);
    m_gauge->setObjectName(QStringLiteral("jauge-stock"));
    texts->addWidget(m_gauge);
    row->addLayout(texts, 1);

    auto* right = new QVBoxLayout;
    right->setSpacing(4);
    QFont bold = AppTypography::font(TextRole::titleSmall);
    bold.setBold(true);
    m_quantity = new TexteAjuste(QString(), bold, AppColors::onSurface);
    m_quantity->setObjectName(QStringLiteral("quantite-stock"));
    m_quantity->setMaximumWidth(140);
    m_quantity->setAlignment(Qt::AlignRight);
    right->addWidget(m_quantity, 0, Qt::AlignRight);
    m_badge = new StatusChip(QString(), AppColors::primary);
    m_badge->setObjectName(QStringLiteral("statut-stock"));
    right->addWidget(m_badge, 0, Qt::AlignRight);
    right->addStretch(1);
    row->addLayout(right);
    body()->addLayout(row);
    montrer(p);
}

// The widgets may still hold another product, so each optional part has its visibility set both
// ways. A hidden gauge or quantity keeps its former value, which is written again before the part
// is next shown.
void LigneStock::montrer(const Product& p)
{
    m_product = p;
    setObjectName(QStringLiteral("ligne-stock-") + p.id);
    const EtatDeStock etat = EtatDeStock::de(p);
    m_avatar->setText(initiale(p.name));
    m_avatar->setColors(AppColors::teinte(etat.couleur, 0.15), etat.couleur);
    m_name->setText(p.name);
    QStringList details;
    const QString category = p.category.value_or(QString()).trimmed();
    if (!category.isEmpty())
        details << category;
    if (!p.isService && p.minStock > 0)
        details << QStringLiteral("seuil : ") + formatQuantity(p.minStock) + QLatin1Char(' ') + p.quantityUnitLabel();
    m_detail->setText(details.join(QStringLiteral(" · ")));
    m_detail->setVisible(!details.isEmpty());
    if (etat.jauge)
        m_gauge->setNiveau(*etat.jauge, etat.couleur);
    m_gauge->setVisible(etat.jauge.has_value());
    if (!p.isService) {
        m_quantity->setText(formatQuantity(p.stockOnHand()) + QLatin1Char(' ') + p.quantityUnitLabel());
        m_quantity->setColor(etat.epuise ? AppColors::error : AppColors::onSurface);
    }
    m_quantity->setVisible(!p.isService);
    m_badge->setText(etat.statut);
    m_badge->setColor(etat.couleur);
}

ActionStock::ActionStock(const QIcon& icon, const QString& label, std::function<void()> tap, QWidget* parent)
    : CarteATaper(std::move(tap), parent)
{
    auto* picture = new QLabel;
    picture->setPixmap(icon.pixmap(28, 28));
    picture->setAlignment(Qt::AlignCenter);
    body()->addWidget(picture);
    QLabel* text = styledLabel(label, TextRole::labelLarge);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setMaximumHeight(text->fontMetrics().lineSpacing() * 2 + 2);
    body()->addWidget(text);
}

// titre and detail are static, so the base can receive their texts before this object is built.
// The container is kept by reference and must outlive the banner.
UnsentStockBanner::UnsentStockBanner(ProviderContainer& container, const MouvementsNonEnvoyes& summary, QString shopId,
    std::function<void()> onReturn, QWidget* parent)
    : BandeauNonEnvoye(QStringLiteral("mouvements-non-envoyes"), titre(summary), detail(summary),
        summary.dernierRefus.has_value(), parent),
      m_container(container),
      m_shopId(std::move(shopId)),
      m_onReturn(std::move(onReturn))
{
    layout()->setContentsMargins(12, 10, 12, 6);
    auto* voir = new QPushButton(QStringLiteral("Voir ce qui attend"));
    voir->setObjectName(QStringLiteral("voir-ce-qui-attend"));
    voir->setProperty("variant", QStringLiteral("text"));
    connect(voir, &QPushButton::clicked, this, [this] { voirCeQuiAttend(); });
    textes()->addWidget(voir, 0, Qt::AlignLeft);
}

QString UnsentStockBanner::titre(const MouvementsNonEnvoyes& summary)
{
    if (summary.nombre == 1)
        return QStringLiteral("1 correction de stock de ce téléphone n’est pas encore arrivée au serveur");
    return QString::number(summary.nombre)
        + QStringLiteral(" corrections de stock de ce téléphone ne sont pas encore arrivées au serveur");
}

QString UnsentStockBanner::detail(const MouvementsNonEnvoyes& summary)
{
    if (summary.dernierRefus)
        return QStringLiteral("Le serveur a refusé : ") + *summary.dernierRefus
            + QStringLiteral("\nTant que ce n’est pas réglé, le stock affiché ici n’est pas celui que voient les "
                             "autres téléphones.");
    return QStringLiteral("Les autres téléphones de la boutique verront ces quantités après l’envoi, qui repart "
                          "tout seul dès que le réseau le permet.");
}

QCoro::Task<> UnsentStockBanner::voirCeQuiAttend()
{
    const ScreenGuard guard(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // The overview may rebuild this banner meanwhile: the callback is kept apart from it.
    const std::function<void()> onReturn = m_onReturn;
    // The members are read before the wait; after it, only the local copy of the callback is used.
    auto opening = navigator->push(new PendingOperationsScreen(m_container, m_shopId));
    co_await guard(opening);
    if (onReturn)
        onReturn();
}

#include "moc_stock_overview_parts.cpp"
