/*
 * Shows a shop's advice as a scrolling list of sections and opens the product, customer or
 * supplier invoice behind a tapped tile. load() changes the state members and render() rebuilds
 * the notice and the body from them, so a state change is visible only after a render(). A load
 * shows the kept copy first, then replaces it with what fetchAdvice() returns. The open methods
 * look up the full record behind an alert, or build a minimal one, because an alert carries only a
 * few fields. The last function registers the screen in the menu and the advice in the cache
 * warming steps.
 */
#include "features/advice/presentation/advice_screen.h"

#include "core/formatting/money_format.h"
#include "core/formatting/phone_formatter.h"
#include "core/formatting/pluriel.h"
#include "core/formatting/taux_format.h"
#include "core/providers/core_providers.h"
#include "core/sync/cache_warmer.h"
#include "core/time/clock.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/advice/data/advice_providers.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/data/catalog_repository.h"
#include "features/customer/domain/customer.h"
#include "features/customer/domain/reminder_message.h"
#include "features/customer/presentation/customer_screen_kit.h"
#include "features/customer/presentation/reminder_actions.h"
#include "features/shop/domain/shop.h"
#include "features/supplier/data/supplier_providers.h"
#include "features/supplier/data/supplier_repository.h"
#include "features/supplier/presentation/supplier_invoice_detail_screen.h"
#include "platform/errors/app_errors.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/ecran_lie.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/stale_data_banner.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/tuile_avatar.h"
#include "shared/widgets/zone_defilante.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

using namespace conseils;

namespace {

// Takes the colour by value, so the shared AppColors constant passed in keeps its own opacity.
QColor teinte(QColor c, double opacite)
{
    c.setAlphaF(opacite);
    return c;
}

QString dateLongue(const QDateTime& d)
{
    return d.date().toString(QStringLiteral("dd/MM/yyyy"));
}

// The key names the whole title row, and the count gets the same key with a suffix:
// "conseils-dettes" gives "conseils-dettes-nombre".
QWidget* titreDeSection(const QString& titre, const QColor& couleur, qsizetype nombre, const QString& cle)
{
    auto* w = new QWidget;
    w->setObjectName(cle);
    auto* r = new QHBoxLayout(w);
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(8);
    r->addWidget(styledLabel(titre, TextRole::titleMedium), 1);
    auto* compte = new QLabel(QString::number(nombre));
    compte->setObjectName(cle + QStringLiteral("-nombre"));
    // HexArgb writes the colour as #AARRGGBB, which keeps the opacity in the stylesheet; a plain
    // name() would drop it and paint the bubble in the full colour, the same as its text.
    compte->setStyleSheet(QStringLiteral("color: %1; font-weight: 800; font-size: 12px; background: %2; "
                                         "border-radius: 9px; padding: 2px 8px;")
                              .arg(couleur.name(), teinte(couleur, 0.12).name(QColor::HexArgb)));
    r->addWidget(compte);
    return w;
}

// Builds one tappable card: icon, title, detail line and, when given, a widget at the right end.
// The layouts take ownership of what is added. The tap handler is stored for later, so it must
// hold copies, not references to the advice being drawn. Tiles of one kind share the same key, so
// their object names are not unique.
QWidget* tuile(AppIcon icone, const QColor& couleur, const QString& titre, const QString& sousTitre,
    std::function<void()> tap, const QString& cle, QWidget* fin = nullptr)
{
    auto* carte = new CarteATaper(std::move(tap));
    carte->setObjectName(cle);
    auto* r = new QHBoxLayout;
    r->setSpacing(12);
    r->addWidget(new TuileAvatar(appIcon(icone, couleur, 22), 40, teinte(couleur, 0.14), couleur));
    auto* textes = new QVBoxLayout;
    textes->setSpacing(2);
    textes->addWidget(styledLabel(titre, TextRole::titleSmall));
    QLabel* sous = styledLabel(sousTitre, TextRole::bodySmall, AppColors::neutralGrey);
    sous->setObjectName(cle + QStringLiteral("-detail"));
    textes->addWidget(sous);
    r->addLayout(textes, 1);
    if (fin)
        r->addWidget(fin);
    carte->body()->addLayout(r);
    return carte;
}

// Below one day no figure is given. The plural starts at 2, as French requires: 0.5 gives "Moins
// d’un jour de stock", 1.5 keeps "jour" and 2 takes "jours".
QString joursDeStock(double jours)
{
    if (jours < 1)
        return QStringLiteral("Moins d’un jour de stock");
    return QStringLiteral("Environ ") + formatQuantity(jours) + QStringLiteral(" jour")
        + (jours >= 2 ? QStringLiteral("s") : QString()) + QStringLiteral(" de stock");
}

// daysIdle has two starting points: the last sale when there is one, otherwise the day the product
// was added. The sentence must follow lastSaleDate, or the same number would be given the wrong
// meaning.
QString inactivite(const DormantProduct& p)
{
    if (p.lastSaleDate)
        return QStringLiteral("Dernière vente il y a ") + QString::number(p.daysIdle) + QStringLiteral(" jours, le ")
            + dateLongue(*p.lastSaleDate);
    return QStringLiteral("Jamais vendu depuis son ajout, il y a ") + QString::number(p.daysIdle)
        + QStringLiteral(" jours");
}

QWidget* colonneDeTendance(const QString& legende, const TrendPoint& point, const QString& devise)
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    l->addWidget(styledLabel(legende, TextRole::bodySmall));
    l->addWidget(styledLabel(formatMoneyForDocument(point.currentRevenue, devise), TextRole::titleMedium));
    // Arrow and colour come from the server's direction, not from the sign of the percentage, so
    // they still show when changePercent is missing. Any value other than these two gives the grey
    // flat arrow.
    const bool hausse = point.direction == QLatin1String("UP");
    const bool baisse = point.direction == QLatin1String("DOWN");
    const QColor couleur = hausse ? AppColors::primary : baisse ? AppColors::error : AppColors::neutralGrey;
    auto* r = new QHBoxLayout;
    r->setSpacing(4);
    auto* icone = new QLabel(hausse ? QStringLiteral("↗") : baisse ? QStringLiteral("↘") : QStringLiteral("→"));
    icone->setStyleSheet(QStringLiteral("color: %1; font-size: 18px;").arg(couleur.name()));
    r->addWidget(icone);
    QLabel* texte = styledLabel(AdviceScreen::texteDeVariation(point.changePercent), TextRole::bodyMedium, couleur);
    texte->setObjectName(QStringLiteral("conseils-variation"));
    r->addWidget(texte, 1);
    l->addLayout(r);
    return w;
}

} // namespace

AdviceScreen::AdviceScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop))
{
    setObjectName(QStringLiteral("advice-screen"));
    auto* layout = colonneDEcran(this);
    auto* bar = new AppBar(QStringLiteral("Conseils"));
    m_refresh = bar->addRefreshAction(QStringLiteral("conseils-actualiser"));
    layout->addWidget(bar);
    m_noticeLayout = new QVBoxLayout;
    m_noticeLayout->setContentsMargins(16, 16, 16, 0);
    layout->addLayout(m_noticeLayout);
    m_bodyLayout = colonneDuCorps(layout);
    layout->addWidget(new MenuPrincipal(m_container, QVariant::fromValue(m_shop), SectionMenu::plus));
    connect(m_refresh, &QToolButton::clicked, this, [this] { load(); });
    // Gives the screen a body before the first load. render() uses the refresh button and both
    // layouts, so it has to come after they are created.
    render();
    // A QCoro task runs at once up to its first wait, so a direct call would start loading inside
    // the constructor. The timer lets the caller place the screen and connect its signals first,
    // and having this as context drops the call if the screen is destroyed before.
    QTimer::singleShot(0, this, [this] { load(); });
}

// A missing percentage is not zero: it means there is no earlier figure to compare with, so it
// gets a sentence, while 0 is formatted as a percentage.
QString AdviceScreen::texteDeVariation(const std::optional<double>& changePercent)
{
    if (!changePercent)
        return QStringLiteral("Pas encore de comparaison possible");
    return formatPercent(*changePercent, PercentRounding::tenthsWithPoint, PercentSign::plusMinus);
}

// Expects a date that is today or earlier, as any other day is worded as passed. With today on 5
// March 2025, a date of 2 March gives "échéance dépassée le 02/03/2025".
QString AdviceScreen::libelleEcheance(const QDateTime& dueDate, const QDate& today)
{
    if (dueDate.date() == today)
        return QStringLiteral("échéance aujourd’hui");
    return QStringLiteral("échéance dépassée le ") + dateLongue(dueDate);
}

// Runs in two steps: the kept copy appears as soon as it is read, then fetchAdvice() supplies the
// result that stays. Each wait goes through the guard, because the screen may be closed meanwhile
// and the lines after the wait use its members.
QCoro::Task<> AdviceScreen::load()
{
    const ScreenGuard guard(this);
    AdviceRepository& repo = m_container.read(adviceRepositoryProvider);
    m_loading = true;
    m_error.reset();
    render();
    auto readingCopy = repo.cachedAdvice(m_shop.id);
    std::optional<Advice> copie = co_await guard(readingCopy);
    // Without a copy the progress bar stays until fetchAdvice() ends.
    if (copie) {
        m_advice = std::move(copie);
        m_loading = false;
        render();
    }
    try {
        auto fetching = repo.fetchAdvice(m_shop.id);
        // This may itself be a kept copy or a local advice, since fetchAdvice() falls back on its
        // own. fromCache and syncedAt are therefore stored with the data: render() needs them to
        // choose the notice.
        const CachedResult<Advice> result = co_await guard(fetching);
        m_advice = result.data;
        m_fromCache = result.fromCache;
        m_syncedAt = result.syncedAt;
    } catch (const StateError& e) {
        // The repository's message is already a sentence for the user, so it is shown as it
        // stands. Other exceptions get a general text below, and this more specific handler has to
        // come first.
        m_error = e.message();
    } catch (const std::exception&) {
        m_error = QStringLiteral("Hors ligne — impossible de charger les conseils.");
    }
    m_loading = false;
    render();
    // Reached after a failure too, since both handlers only record a message.
    emit chargementTermine();
}

// Drops the notice and the body and builds both again from the current state. Deleting a widget
// also takes it out of its layout, so nothing has to be removed first.
void AdviceScreen::render()
{
    m_refresh->setEnabled(!m_loading);
    delete m_notice;
    // Neither branch below may apply, and the pointer would then still name the deleted widget
    // when it is tested before being added.
    m_notice = nullptr;
    // Tested before the stale banner because a local advice satisfies that condition too: the
    // repository returns it with fromCache true and the current time. The banner would then
    // present it as a server copy from just now, and hide that several kinds of advice are absent.
    if (m_advice && m_advice->fromLocalProducts) {
        auto* box = new QFrame;
        box->setObjectName(QStringLiteral("conseils-locaux"));
        // The selector limits the background and the rounded corners to this frame; without it the
        // labels inside would take them too.
        box->setStyleSheet(QStringLiteral("#conseils-locaux { background: %1; border-radius: 14px; }")
                               .arg(AppColors::offlineBackground.name()));
        auto* r = new QHBoxLayout(box);
        r->setContentsMargins(12, 12, 12, 12);
        auto* icone = new QLabel;
        icone->setPixmap(appIcon(AppIcon::cloudOff, AppColors::offline, 22).pixmap(22, 22));
        r->addWidget(icone, 0, Qt::AlignTop);
        r->addWidget(styledLabel(QStringLiteral("Hors ligne : voici les conseils tirés de vos produits (stocks bas, "
                                                "péremptions proches). Les produits qui ne se vendent plus, les "
                                                "ruptures à prévoir et les dettes à relancer reviendront avec le "
                                                "réseau."),
                         TextRole::bodyMedium),
            1);
        m_notice = box;
    } else if (m_fromCache && m_syncedAt) {
        m_notice = new StaleDataBanner(*m_syncedAt);
    }
    if (m_notice)
        m_noticeLayout->addWidget(m_notice);
    delete m_body;
    m_body = buildBody();
    m_bodyLayout->addWidget(m_body);
}

// The order of the tests decides what is seen: loading hides everything else, and an error hides
// an advice left from an earlier load. Each branch returns a new widget without a parent, which
// render() hands to the body layout; with nothing to show it is an empty one, so render() needs no
// null check.
QWidget* AdviceScreen::buildBody()
{
    if (m_loading) {
        auto* w = new QWidget;
        auto* l = new QVBoxLayout(w);
        auto* anneau = new QProgressBar;
        // A range from 0 to 0 makes the bar a busy indicator, as there is no progress to measure.
        anneau->setRange(0, 0);
        anneau->setTextVisible(false);
        anneau->setFixedSize(120, 6);
        l->addWidget(anneau, 0, Qt::AlignCenter);
        return w;
    }
    if (m_error) {
        QLabel* texte = styledLabel(*m_error, TextRole::bodyLarge);
        texte->setObjectName(QStringLiteral("conseils-erreur"));
        texte->setAlignment(Qt::AlignCenter);
        texte->setContentsMargins(24, 24, 24, 24);
        return texte;
    }
    if (!m_advice)
        return new QWidget;
    return zoneDefilante(buildContent(*m_advice));
}

// Works in two passes: first every alert becomes a tile in one of the lists, then the sections are
// laid out in display order. Tiles have no owner until section() adds them to the layout, so each
// list filled here must be passed to section().
QWidget* AdviceScreen::buildContent(const Advice& a)
{
    auto* contenu = new QWidget;
    auto* l = new QVBoxLayout(contenu);
    l->setContentsMargins(16, 16, 16, 16);
    l->setSpacing(0);
    const QString devise = a.currency;
    if (a.salesTrend) {
        auto* carte = new Carte;
        carte->setObjectName(QStringLiteral("conseils-tendance"));
        carte->body()->setContentsMargins(16, 16, 16, 16);
        carte->body()->addWidget(styledLabel(QStringLiteral("Tendance de vente"), TextRole::labelLarge));
        carte->body()->addSpacing(12);
        auto* colonnes = new QHBoxLayout;
        colonnes->setSpacing(16);
        colonnes->addWidget(
            colonneDeTendance(QStringLiteral("Ce mois-ci vs mois dernier"), a.salesTrend->month, devise), 1);
        colonnes->addWidget(
            colonneDeTendance(QStringLiteral("7 derniers jours vs 7 précédents"), a.salesTrend->week, devise), 1);
        carte->body()->addLayout(colonnes);
        l->addWidget(carte);
        l->addSpacing(16);
    }
    // The sales trend is left out of this test: its card can stand above the message saying there
    // is no alert.
    const bool vide = a.lowStockAlerts.isEmpty() && a.soonOutOfStock.isEmpty() && a.dormantProducts.isEmpty()
        && a.expiringSoonAlerts.isEmpty() && a.overdueDebts.isEmpty() && a.overdueSupplierInvoices.isEmpty();
    if (vide) {
        auto* carte = new Carte;
        carte->setObjectName(QStringLiteral("conseils-rien"));
        carte->body()->setContentsMargins(16, 16, 16, 16);
        carte->body()->addWidget(
            styledLabel(a.fromLocalProducts ? QStringLiteral("Aucun stock bas ni péremption proche dans vos produits.")
                                            : QStringLiteral("Aucune alerte pour le moment — tout va bien !"),
                TextRole::bodyMedium));
        l->addWidget(carte);
        l->addStretch();
        return contenu;
    }
    // Becomes null when the screen is destroyed, so a late tap does nothing.
    QPointer<AdviceScreen> self(this);
    // Makes one tap handler per product. The id is copied because the advice passed in belongs to
    // the screen, and a later load replaces it.
    const auto ouvrirProduit = [self](const QString& id) {
        return [self, id] {
            if (self)
                self->openProduct(id);
        };
    };
    // An empty list leaves no title and no gap. The number beside the title is the number of
    // tiles, so it cannot differ from what is listed.
    const auto section = [l](const QString& titre, const QColor& couleur, const QList<QWidget*>& tuiles,
                             const QString& cle, bool espaceApres = true) {
        if (tuiles.isEmpty())
            return;
        l->addWidget(titreDeSection(titre, couleur, tuiles.size(), cle));
        l->addSpacing(8);
        for (QWidget* t : tuiles) {
            l->addWidget(t);
            l->addSpacing(8);
        }
        if (espaceApres)
            l->addSpacing(16);
    };
    const auto tuileStockBas = [&](const LowStockAlert& s) {
        return tuile(AppIcon::warning, s.currentStock > 0 ? AppColors::offline : AppColors::error, s.productName,
            QStringLiteral("Stock : ") + formatQuantity(s.currentStock) + QStringLiteral(" / seuil : ")
                + formatQuantity(s.minStock),
            ouvrirProduit(s.productId), QStringLiteral("conseil-stock-bas"));
    };
    QList<QWidget*> rupture, bientot, perimes, dormantsMois, dormants20, dettes, factures;
    // Splits the low stock alerts at zero, the same limit that chooses the tile's colour: 0 in
    // stock for a threshold of 5 goes to "Produits en rupture", 3 for the same threshold to
    // "Bientôt en rupture". A negative stock counts as out of stock.
    for (const LowStockAlert& s : a.lowStockAlerts)
        (s.currentStock <= 0 ? rupture : bientot).append(tuileStockBas(s));
    // These join the section that already holds the low stock tiles, after them. Nothing merges
    // the two sources, so a product present in both lists has two tiles, one with its threshold
    // and one with its sales rate.
    for (const SoonOutOfStockAlert& s : a.soonOutOfStock)
        bientot.append(tuile(AppIcon::statistics, AppColors::offline, s.productName,
            joursDeStock(s.daysOfStockLeft) + QStringLiteral(" — il en reste ") + formatQuantity(s.currentStock)
                + QStringLiteral(", vous en vendez ") + formatQuantity(s.soldPerDay) + QStringLiteral(" par jour"),
            ouvrirProduit(s.productId), QStringLiteral("conseil-rupture-a-prevoir")));
    for (const ExpiringSoonAlert& e : a.expiringSoonAlerts)
        perimes.append(tuile(AppIcon::calendar, AppColors::offline, e.productName,
            QStringLiteral("Périme le ") + dateLongue(e.expiryDate), ouvrirProduit(e.productId),
            QStringLiteral("conseil-peremption")));
    for (const DormantProduct& d : a.dormantProducts) {
        QString detail
            = inactivite(d) + QStringLiteral(" — ") + formatQuantity(d.currentStock) + QStringLiteral(" en stock");
        // Without a purchase price there is no amount to give, and the detail ends with the
        // quantity in stock.
        if (d.immobilizedValue)
            detail += QStringLiteral(", ") + formatMoneyForDocument(*d.immobilizedValue, devise)
                + QStringLiteral(" immobilisés");
        (d.daysIdle > 30 ? dormantsMois : dormants20)
            .append(tuile(AppIcon::night, AppColors::neutralGrey, d.productName, detail, ouvrirProduit(d.productId),
                QStringLiteral("conseil-dormant")));
    }
    // Read once, so that all the debts and invoices of one rendering are compared with the same
    // day, even around midnight.
    const QDate aujourdhui = clockOf(m_container).now().date();
    for (const DebtReminder& d : a.overdueDebts) {
        // The reminder text is prepared from the same amount and due date as the tile, so what the
        // customer receives matches what the owner reads.
        ReminderTarget cible { m_shop.id, d.customerId, d.customerName, d.customerPhone,
            buildReminderMessage(d.customerName, d.amountDue, devise, d.dueDate.date()), d.saleId, true };
        dettes.append(tuile(
            AppIcon::person, AppColors::error, d.customerName,
            formatPhoneForDisplay(d.customerPhone) + QStringLiteral(" · ") + formatMoneyForDocument(d.amountDue, devise)
                + QStringLiteral(" · ") + libelleEcheance(d.dueDate, aujourdhui),
            [self, d] {
                if (self)
                    self->openCustomer(d);
            },
            QStringLiteral("conseil-dette"), new ReminderActions(m_container, cible)));
    }
    // Supplier name and phone may both be missing from an alert; the tile then shows "Fournisseur
    // inconnu" and a dash, and can still be opened through the invoice id.
    for (const OverdueSupplierInvoice& f : a.overdueSupplierInvoices)
        factures.append(tuile(
            AppIcon::truck, AppColors::error, f.supplierName.value_or(QStringLiteral("Fournisseur inconnu")),
            (f.supplierPhone ? formatPhoneForDisplay(*f.supplierPhone) : QStringLiteral("—")) + QStringLiteral(" · ")
                + formatMoneyForDocument(f.amountDue, devise) + QStringLiteral(" · ")
                + libelleEcheance(f.dueDate, aujourdhui),
            [self, f] {
                if (self)
                    self->openSupplierInvoice(f);
            },
            QStringLiteral("conseil-facture")));

    section(QStringLiteral("Produits en rupture"), AppColors::error, rupture, QStringLiteral("conseils-rupture"));
    section(
        QStringLiteral("Bientôt en rupture"), AppColors::offline, bientot, QStringLiteral("conseils-bientot-rupture"));
    section(QStringLiteral("Bientôt périmés"), AppColors::offline, perimes, QStringLiteral("conseils-peremption"));
    // An absent total counts as zero, so the box appears only when there is an amount to announce.
    // It comes just before the dormant products it sums up.
    if (!a.dormantProducts.isEmpty() && a.dormantValue.value_or(0) > 0) {
        auto* box = new QFrame;
        box->setObjectName(QStringLiteral("conseil-stock-qui-dort"));
        box->setStyleSheet(QStringLiteral("#conseil-stock-qui-dort { background: %1; border-radius: 12px; }")
                               .arg(AppColors::offlineBackground.name()));
        auto* b = new QVBoxLayout(box);
        b->setContentsMargins(16, 16, 16, 16);
        b->setSpacing(8);
        const qsizetype n = a.dormantProducts.size();
        auto* r = new QHBoxLayout;
        auto* icone = new QLabel;
        icone->setPixmap(appIcon(AppIcon::piggyBank, AppColors::offline, 22).pixmap(22, 22));
        r->addWidget(icone);
        // The number of products covers all the dormant ones, including those without a purchase
        // price, which add nothing to the amount. "Au moins" tells that the total is partial, and
        // the line below gives the number left out. With 5 products of which 2 have no price, the
        // title says 5 and the line says 2.
        r->addWidget(styledLabel((a.dormantValueIsPartial ? QStringLiteral("Au moins ") : QString())
                             + formatMoneyForDocument(*a.dormantValue, devise) + QStringLiteral(" immobilisés dans ")
                             + QString::number(n) + QStringLiteral(" produit") + marqueDuPluriel(n),
                         TextRole::titleSmall),
            1);
        b->addLayout(r);
        b->addWidget(styledLabel(QStringLiteral("Cet argent ne travaille pas : tant que ces produits restent en rayon, "
                                                "il ne sert ni à acheter ce qui se vend, ni à payer un fournisseur. "
                                                "Baissez le prix, proposez-les en lot, ou rendez-les à votre "
                                                "fournisseur."),
            TextRole::bodyMedium));
        const auto m = std::count_if(a.dormantProducts.begin(), a.dormantProducts.end(),
            [](const DormantProduct& d) { return !d.immobilizedValue; });
        // The verb agrees with the count: 1 gives "1 produit n’a pas", 3 gives "3 produits n’ont
        // pas".
        if (m >= 1)
            b->addWidget(styledLabel(QString::number(m) + QStringLiteral(" produit")
                    + (m == 1 ? QStringLiteral(" n’a") : QStringLiteral("s n’ont"))
                    + QStringLiteral(" pas de prix d’achat : ce total ne les compte pas."),
                TextRole::bodySmall, AppColors::neutralGrey));
        l->addWidget(box);
        l->addSpacing(16);
    }
    section(QStringLiteral("Ne se vendent plus depuis plus d’un mois"), AppColors::neutralGrey, dormantsMois,
        QStringLiteral("conseils-dormants-mois"));
    section(QStringLiteral("Ne se vendent plus depuis plus de 20 jours"), AppColors::neutralGrey, dormants20,
        QStringLiteral("conseils-dormants-20-jours"));
    section(QStringLiteral("Dettes à relancer"), AppColors::error, dettes, QStringLiteral("conseils-dettes"));
    section(QStringLiteral("Factures fournisseur en retard"), AppColors::error, factures,
        QStringLiteral("conseils-factures"), false);
    // Takes the remaining height, so that a short list stays at the top.
    l->addStretch();
    return contenu;
}

// Hides the current message first, so the new one does not wait behind it. Without a Navigator
// above the screen, the message is dropped.
void AdviceScreen::showSnack(const QString& text)
{
    if (Navigator* navigator = Navigator::of(this)) {
        navigator->snackBars()->hideCurrent();
        navigator->showSnackBar({ text, {}, {}, 4000 });
    }
}

// Looks for the product on the device first, then in a refreshed catalogue, and opens its page or
// says it cannot be found. The id is taken by value because the coroutine goes on after the tap
// handler has returned; the search lambda refers to that copy.
QCoro::Task<> AdviceScreen::openProduct(QString productId)
{
    const ScreenGuard guard(this);
    // Read once: the screen may be closed during any wait below, and its members with it.
    const QString shopId = m_shop.id;
    CatalogRepository& catalog = m_container.read(catalogRepositoryProvider);
    const auto chercher = [&productId](const QList<Product>& produits) -> std::optional<Product> {
        for (const Product& p : produits)
            if (p.id == productId)
                return p;
        return std::nullopt;
    };
    std::optional<Product> trouve;
    try {
        auto reading = catalog.localProducts(shopId, true);
        const QList<Product> locaux = co_await guard(reading);
        trouve = chercher(locaux);
        if (!trouve) {
            // A failed refresh must not end the search, so it has its own handler, and the device
            // is read once more below. That second read also serves when the refresh worked but
            // its answer did not contain the product.
            try {
                auto refreshing = catalog.refreshFromBackend(shopId, true);
                const CatalogRefresh lus = co_await guard(refreshing);
                trouve = chercher(lus.products.toList());
            } catch (const std::exception&) {
            }
            if (!trouve) {
                auto again = catalog.localProducts(shopId, true);
                const QList<Product> relus = co_await guard(again);
                trouve = chercher(relus);
            }
        }
    } catch (const std::exception&) {
        // Any other failure counts as not found, so the user gets a message rather than a tap
        // without effect.
        trouve.reset();
    }
    if (!trouve)
        showSnack(QStringLiteral("Produit introuvable — il a peut-être été modifié depuis."));
    else
        ouvrirLEcranLie(m_container, this, QStringLiteral("fiche-produit"),
            { { QStringLiteral("shop"), QVariant::fromValue(m_shop) },
                { QStringLiteral("product"), QVariant::fromValue(*trouve) } });
    emit ouvertureTerminee();
}

// Needs no wait: the customer is built from the alert's own fields. The signal is sent only when
// ouvrirLEcranLie() reports success, unlike the two other open methods, which also send it after
// showing a failure message.
void AdviceScreen::openCustomer(const DebtReminder& debt)
{
    const Customer customer = customer_ui::clientMinimal(
        debt.customerId, m_shop.id, debt.customerName, debt.customerPhone, clockOf(m_container).now());
    if (ouvrirLEcranLie(m_container, this, QStringLiteral("fiche-client"),
            { { QStringLiteral("shop"), QVariant::fromValue(m_shop) },
                { QStringLiteral("customer"), QVariant::fromValue(customer) } }))
        emit ouvertureTerminee();
}

// Finds the invoice's supplier on the device, then after a refresh, and otherwise builds a minimal
// one, so that an unknown supplier does not prevent the invoice from opening. A failure of the
// first local read is not caught here: it goes up to openSupplierInvoice(), which turns it into a
// message.
QCoro::Task<std::optional<Supplier>> AdviceScreen::fournisseurDeLaFacture(
    SupplierInvoice invoice, conseils::OverdueSupplierInvoice alert)
{
    const ScreenGuard guard(this);
    // Read once: the screen may be closed during any wait below, and its members with it.
    const QString shopId = m_shop.id;
    SupplierRepository& repo = m_container.read(supplierRepositoryProvider);
    const auto chercher = [&invoice](const QList<Supplier>& liste) -> std::optional<Supplier> {
        // An invoice may name its supplier by either id, so both are compared; testing only the
        // first would miss a supplier known by its clientSupplierId.
        for (const Supplier& s : liste)
            if (s.id == invoice.supplierId || s.clientSupplierId == invoice.supplierId)
                return s;
        return std::nullopt;
    };
    auto reading = repo.localSuppliers(shopId, true);
    const QList<Supplier> locaux = co_await guard(reading);
    std::optional<Supplier> trouve = chercher(locaux);
    if (!trouve) {
        // A failed refresh is ignored on purpose: the supplier built below is enough to go on.
        try {
            auto refreshing = repo.refreshFromBackend(shopId);
            co_await guard(refreshing);
            auto again = repo.localSuppliers(shopId, true);
            const QList<Supplier> relus = co_await guard(again);
            trouve = chercher(relus);
        } catch (const std::exception&) {
        }
    }
    if (trouve)
        co_return *trouve;
    // Both ids receive the invoice's supplier id, since nothing tells which kind it is. Name and
    // phone come from the alert, and the creation date is borrowed from the invoice.
    Supplier s;
    s.id = invoice.supplierId;
    s.clientSupplierId = invoice.supplierId;
    s.shopId = shopId;
    s.name = alert.supplierName.value_or(QStringLiteral("Fournisseur"));
    s.phone = alert.supplierPhone.value_or(QString());
    s.createdAt = invoice.createdAt;
    s.active = true;
    co_return s;
}

// The alert keeps the invoice id but not the supplier's, so the full invoice is looked up first
// and leads to the supplier. Failures only set a message, shown at one place after the handlers.
QCoro::Task<> AdviceScreen::openSupplierInvoice(OverdueSupplierInvoice alert)
{
    const ScreenGuard guard(this);
    std::optional<QString> message;
    try {
        auto listing = m_container.read(supplierRepositoryProvider).listInvoices(m_shop.id);
        const QList<SupplierInvoice> invoices = co_await guard(listing);
        std::optional<SupplierInvoice> facture;
        for (const SupplierInvoice& i : invoices)
            if (i.id == alert.invoiceId) {
                facture = i;
                break;
            }
        if (!facture) {
            message = QStringLiteral("Facture introuvable — elle a peut-être été modifiée depuis.");
        } else {
            auto finding = fournisseurDeLaFacture(*facture, alert);
            const std::optional<Supplier> supplier = co_await guard(finding);
            if (!supplier)
                co_return;
            // The detail screen is created only when there is a Navigator to receive it, so it is
            // never left without an owner.
            if (Navigator* navigator = Navigator::of(this))
                navigator->push(new SupplierInvoiceDetailScreen(m_container, m_shop, *supplier, *facture));
        }
    } catch (const StateError&) {
        message = QStringLiteral("Hors ligne : impossible d'ouvrir cette facture.");
    } catch (const std::exception&) {
        message = QStringLiteral("Impossible d'ouvrir cette facture pour le moment. Réessayez.");
    }
    if (message)
        showSnack(*message);
    emit ouvertureTerminee();
}

// Registers the advice in three places: the menu entry, the screen that others open by its key,
// and the cache warming steps. It must run on the container before any of them is used.
void enregistrerEcransDeConseils(ProviderContainer& container)
{
    RegistreDuMenu& menu = container.read(registreDuMenuProvider);
    menu.enregistrerEcran(QStringLiteral("Conseils"),
        [](const ContexteDuMenu& c) { return new AdviceScreen(*c.container, c.shop.value<Shop>()); });
    menu.enregistrerEcranLie(QStringLiteral("conseils"), [](ProviderContainer& c, const QVariantMap& argument) {
        // A missing "shop" argument gives a default Shop rather than an error, so callers have to
        // pass it under exactly this key.
        return new AdviceScreen(c, argument.value(QStringLiteral("shop")).value<Shop>());
    });
    container.read(cacheWarmStepsProvider)
        .add(QStringLiteral("conseils"), [](ProviderContainer& c, QString shopId) -> QCoro::Task<> {
            // The result is dropped: the call is made for the copy that fetchAdvice() keeps on the
            // device for later offline reading. An exception goes up to whoever runs the step. The
            // lambda captures nothing, which matters for a coroutine: captures live in the lambda
            // object and not in the coroutine's own frame.
            auto reading = c.read(adviceRepositoryProvider).fetchAdvice(shopId);
            co_await std::move(reading);
        });
}

#include "moc_advice_screen.cpp"
