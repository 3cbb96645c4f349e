/*
 * Loads the stock movements of one shop and draws them as a list of cards, with banners above for
 * stale data, unsent movements, an error or a singled-out product. load() fills the members in
 * stages, first from the saved copy and then from the repository's listing, and calls render()
 * after a stage that changed them. render() rebuilds the body from those members alone, so a
 * change of state shows once render() runs again. Filtering happens at drawing time in
 * visibleMovements(); m_movements keeps the full list. The two free functions at the end find the
 * requested shop for an owner and push this screen.
 */
#include "features/inventory/presentation/stock_history_screen.h"

#include "core/formatting/money_format.h"
#include "core/providers/core_providers.h"
#include "core/session/droits.h"
#include "core/session/session_store.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "features/inventory/data/inventory_providers.h"
#include "features/shop/data/shop_providers.h"
#include "features/shop/data/shop_repository.h"
#include "platform/errors/app_errors.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/corps_d_ecran.h"
#include "shared/widgets/dropdown_form_field.h"
#include "shared/widgets/history_filters.h"
#include "shared/widgets/liste_en_colonnes.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/stale_data_banner.h"
#include "shared/widgets/status_chip.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/tuile_avatar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {

// The colour is taken by value, so the caller's stays opaque; the copy keeps its hue at 15 %
// opacity and serves as the tile background behind the same colour at full strength.
QColor pale(QColor color)
{
    color.setAlphaF(0.15f);
    return color;
}

// The sheet's working filter: only "Appliquer" hands it to the screen.
class FiltreMouvementsSheet : public HistoryFilterSheet
{
public:
    // The filter is shared with openFilterSheet(), which reads it back once the sheet has closed;
    // the sheet itself may be gone by then. The clock is held by reference and must outlive the
    // sheet.
    FiltreMouvementsSheet(std::shared_ptr<FiltreMouvements> travail, Clock& clock)
        : HistoryFilterSheet({}), m_travail(std::move(travail)), m_clock(clock)
    {
        auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
        // A layout of its own keeps the place of the date field. redessiner() replaces that field,
        // and without this slot the new one would land below the type and the buttons.
        m_dates = new QVBoxLayout;
        layout->addLayout(m_dates);
        m_type = new DropdownFormField(QStringLiteral("Type de mouvement"));
        m_type->setObjectName(QStringLiteral("stockHistoryFilterTypeDropdown"));
        // The empty code stands for "no type chosen"; it is turned into an absent filter below,
        // and back into the empty code by redessiner().
        QList<DropdownFormField::Choice> choices { { QString(), QStringLiteral("Tous les types") } };
        for (const LibelleDeCode& type : typesDeMouvement())
            choices.append({ type.first, type.second });
        m_type->setChoices(choices);
        // An empty code must become nullopt: stored as an empty string it would count as an active
        // filter and hide the movements that have a type.
        connect(m_type, &DropdownFormField::chosen, this, [this](const QString& code) {
            m_travail->type = code.isEmpty() ? std::nullopt : std::optional<QString>(code);
        });
        layout->addWidget(m_type);
        // Resetting writes into the shared object rather than replacing the pointer, so
        // openFilterSheet() sees the cleared filter too. The screen's own filter does not change
        // until the sheet is accepted.
        layout->addWidget(new HistoryFilterActions([this] {
            *m_travail = FiltreMouvements();
            redessiner();
        }));
        // Creates the first date field. It must come after m_type exists, as redessiner() also
        // sets the type's value.
        redessiner();
    }

private:
    // Brings both fields in line with the working filter. The date field gets its dates through
    // its constructor, so it is built anew, while the dropdown just takes a new value.
    void redessiner()
    {
        if (m_dateField) {
            m_dates->removeWidget(m_dateField);
            // The call may come from this very field's callback, so it is deleted later, once its
            // own code has returned.
            m_dateField->deleteLater();
        }
        m_dateField = new HistoryDateRangeField(
            m_travail->debut, m_travail->fin,
            [this](QDate debut, QDate fin) {
                m_travail->debut = debut;
                m_travail->fin = fin;
                redessiner();
            },
            m_clock);
        m_dateField->setObjectName(QStringLiteral("filtre-dates-mouvements"));
        m_dates->addWidget(m_dateField);
        m_type->setValue(m_travail->type.value_or(QString()));
    }

    std::shared_ptr<FiltreMouvements> m_travail;
    Clock& m_clock;
    QVBoxLayout* m_dates;
    QWidget* m_dateField = nullptr;
    DropdownFormField* m_type;
};

// Gives a copy of the first shop with this id, or nothing when none matches or the list is empty.
std::optional<Shop> choisir(const QList<Shop>& shops, const QString& shopId)
{
    for (const Shop& shop : shops) {
        if (shop.id == shopId)
            return shop;
    }
    return std::nullopt;
}

} // namespace

// Draws the loading state at once and starts the first load from the event loop, after the
// constructor has returned, so the creator can still connect to chargementTermine(). With the
// screen as the timer's context, nothing runs if it is destroyed before.
StockHistoryScreen::StockHistoryScreen(
    ProviderContainer& container, Shop shop, std::optional<QString> productId, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop)), m_produit(std::move(productId))
{
    setObjectName(QStringLiteral("stock-history-screen"));
    auto* layout = colonneDEcran(this);
    m_bar = new AppBar(QStringLiteral("Historique des mouvements de stock"));
    m_filterButton = new HistoryFilterButton(filtreActif(), [this] { openFilterSheet(); });
    m_bar->layout()->addWidget(m_filterButton);
    m_refresh = m_bar->addAction(appIcon(AppIcon::refresh, AppColors::onSurface), QStringLiteral("Synchroniser"));
    m_refresh->setObjectName(QStringLiteral("synchroniser"));
    connect(m_refresh, &QToolButton::clicked, this, [this] { load(); });
    layout->addWidget(m_bar);
    m_bodyLayout = colonneDuCorps(layout);

    // A tick whose number has changed reloads silently, so the list stays in place with no spinner
    // while the user reads it.
    container.listen<int>(syncTickProvider, this, [this](int previous, int next) {
        if (previous != next)
            load(true);
    });
    // The bar, the filter button, the refresh button and the body layout must all exist before
    // this first drawing, which uses them.
    render();
    QTimer::singleShot(0, this, [this] { load(); });
}

// One date alone is enough to count as active, and so is a singled-out product, although it is not
// part of m_filtre. The answer lights the filter button and picks the message for an empty list.
bool StockHistoryScreen::filtreActif() const
{
    return m_filtre.debut || m_filtre.fin || m_filtre.type || m_produit;
}

// A movement must pass each criterion that is set; an absent one lets everything through. The
// order of m_movements is kept.
QList<StockMovement> StockHistoryScreen::visibleMovements() const
{
    QList<StockMovement> out;
    for (const StockMovement& m : m_movements) {
        if (!withinDateRange(m.recordedAt, m_filtre.debut, m_filtre.fin))
            continue;
        if (m_filtre.type && m.type != *m_filtre.type)
            continue;
        if (m_produit && m.productId != *m_produit)
            continue;
        out.append(m);
    }
    return out;
}

// The screen receives just a product id, so the name is looked up in the loaded movements,
// whatever the filter hides. There is none before the first load, or when no movement of that
// product carries a name; the banner then uses a general wording.
std::optional<QString> StockHistoryScreen::nomDuProduitEnAvant() const
{
    if (!m_produit)
        return std::nullopt;
    for (const StockMovement& m : m_movements) {
        if (m.productId == *m_produit && m.productName && !m.productName->isEmpty())
            return m.productName;
    }
    return std::nullopt;
}

// Drops the product but keeps the dates and the type, so the list may still be filtered
// afterwards.
void StockHistoryScreen::toutVoir()
{
    m_produit.reset();
    m_position.revenirEnHaut();
    render();
}

// Runs in four stages: saved movements, sending of unsent ones, listing, count of what is still
// unsent. Loads can overlap, through a tick or a press on refresh, so outdated() is checked after
// the waits and before members are written; an overtaken load leaves the rest to the later one.
QCoro::Task<> StockHistoryScreen::load(bool silencieux)
{
    const ScreenGuard guard(this);
    const quint64 request = m_loadRequest.begin();
    const auto outdated = [&] { return !m_loadRequest.isLatest(request); };
    InventoryRepository& stock = m_container.read(inventoryRepositoryProvider);
    // A silent load leaves the previous error on screen until a listing succeeds, so the message
    // does not flicker at each tick.
    if (!silencieux) {
        m_loading = true;
        m_error.reset();
        render();
    }

    auto readingSaved = stock.cachedMovements(m_shop.id);
    const std::optional<QList<StockMovement>> saved = co_await guard(readingSaved);
    if (outdated())
        co_return;
    // Saved movements end the loading state early: the list shows and refresh is enabled again
    // while the later stages go on. An absent value, unlike an empty list, keeps the spinner.
    if (saved) {
        m_movements = *saved;
        m_loading = false;
        render();
    }

    // A failed sending does not stop the load: the history is still asked for, and the count read
    // at the end tells how many movements are waiting.
    try {
        // What was recorded offline reaches the server before its history is asked for.
        auto sending = stock.flushPending();
        co_await guard(sending);
    } catch (const std::exception&) {
    }
    if (outdated())
        co_return;

    try {
        auto reading = stock.listMovements(m_shop.id);
        const CachedResult<QList<StockMovement>> result = co_await guard(reading);
        if (outdated())
            co_return;
        // The listing may itself come from the cache; fromCache and syncedAt are kept with the
        // data so that render() can date it in the banner.
        m_movements = result.data;
        m_fromCache = result.fromCache;
        m_dataTime = result.syncedAt;
        m_error.reset();
    } catch (const StateError& error) {
        if (outdated())
            co_return;
        m_error = error.message();
    } catch (const std::exception&) {
        if (outdated())
            co_return;
        m_error = QStringLiteral("Hors ligne — impossible de charger l'historique.");
    }

    // Starts from the last known count, which therefore stays if the counting fails.
    int pending = m_pendingCount;
    try {
        auto counting = stock.pendingMovementsCount(m_shop.id);
        pending = co_await guard(counting);
    } catch (const std::exception&) {
    }
    if (outdated())
        co_return;
    m_pendingCount = pending;
    // Needed for silent loads as well: one that overtakes a normal load must end the loading state
    // the other had begun, or refresh would stay disabled.
    m_loading = false;
    render();
    // Reached by a load that was not overtaken, whether the listing succeeded or ended in m_error.
    emit chargementTermine();
}

// Works on a copy of the current filter, so leaving the sheet without applying changes nothing on
// the screen. Movements are not loaded again: the new filter applies to those already held.
QCoro::Task<> StockHistoryScreen::openFilterSheet()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const ScreenGuard guard(this);
    auto travail = std::make_shared<FiltreMouvements>(m_filtre);
    auto showing = navigator->showBottomSheet(new FiltreMouvementsSheet(travail, clockOf(m_container)));
    const QVariant answer = co_await guard(showing);
    // A sheet closed without an answer gives an invalid QVariant, which reads as false.
    if (!answer.toBool())
        co_return;
    m_filtre = *travail;
    // The old scroll position belonged to another selection of movements, so the list restarts
    // from the top.
    m_position.revenirEnHaut();
    render();
}

QWidget* StockHistoryScreen::banniereProduitEnAvant()
{
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("produit-en-avant"));
    strip->setAttribute(Qt::WA_StyledBackground);
    // The selector by object name keeps the background on the strip, so the label and the button
    // inside do not inherit the rule.
    strip->setStyleSheet(
        QStringLiteral("#produit-en-avant { background: %1; }").arg(AppColors::secondaryContainer.name()));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(16, 4, 8, 4);
    auto* icon = new QLabel;
    icon->setPixmap(appIcon(AppIcon::filter, AppColors::primary, 18).pixmap(18, 18));
    row->addWidget(icon);
    const std::optional<QString> name = nomDuProduitEnAvant();
    auto* text = styledLabel(name ? QStringLiteral("Mouvements de « ") + *name + QStringLiteral(" »")
                                  : QStringLiteral("Mouvements d'un seul produit"),
        TextRole::bodyMedium);
    text->setObjectName(QStringLiteral("produit-en-avant-texte"));
    row->addWidget(text, 1);
    auto* all = new QPushButton(QStringLiteral("Tout voir"));
    all->setObjectName(QStringLiteral("mouvements-tout-voir"));
    all->setProperty("variant", QStringLiteral("text"));
    connect(all, &QPushButton::clicked, this, [this] { toutVoir(); });
    row->addWidget(all);
    return strip;
}

// Builds the card of one movement from its own data; the shop is used just for the currency of the
// unit cost.
QWidget* StockHistoryScreen::buildCard(const StockMovement& m) const
{
    // Only a change above zero is a rise; zero takes the down arrow and the error colour like a
    // fall.
    const bool hausse = m.quantityChange > 0;
    const QColor color = hausse ? AppColors::primary : AppColors::error;
    auto* card = new Carte;
    card->setObjectName(QStringLiteral("mouvement-") + m.id);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(
        new TuileAvatar(hausse ? QStringLiteral("↑") : QStringLiteral("↓"), 40, pale(color), color), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* title = styledLabel(m.productName.value_or(QStringLiteral("Produit supprimé")), TextRole::titleSmall);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setWordWrap(true);
    texts->addWidget(title);
    // One label holds up to three lines: type, date and balance, then the note and the author's
    // e-mail when they are present and not empty.
    QString detail = libelleDuTypeDeMouvement(m.type) + QStringLiteral(" · ")
        + m.recordedAt.toString(QStringLiteral("dd/MM/yyyy HH:mm")) + QStringLiteral(" · solde : ")
        + formatQuantity(m.balanceAfter);
    if (m.note && !m.note->isEmpty())
        detail += QLatin1Char('\n') + *m.note;
    if (m.recordedByUserEmail && !m.recordedByUserEmail->isEmpty())
        detail += QStringLiteral("\nPar ") + *m.recordedByUserEmail;
    QLabel* lines = styledLabel(detail, TextRole::bodySmall, AppColors::onSurfaceVariant);
    lines->setObjectName(QStringLiteral("mouvement-detail"));
    lines->setWordWrap(true);
    texts->addWidget(lines);
    // The row is made only when it has a chip to hold, otherwise it would add spacing for nothing.
    // Both chips can appear together.
    if (m.lossReason || m.unitCost) {
        auto* chips = new QHBoxLayout;
        if (m.lossReason)
            chips->addWidget(new StatusChip(libelleDeLaRaisonDePerte(*m.lossReason), AppColors::error));
        if (m.unitCost)
            chips->addWidget(
                new StatusChip(QStringLiteral("achat : ") + formatMoneyForDocument(*m.unitCost, m_shop.currency),
                    AppColors::filterBlue));
        chips->addStretch(1);
        texts->addLayout(chips);
    }
    row->addLayout(texts, 1);
    // The plus sign is added by hand for a rise; a negative change is passed to the formatter as
    // it is.
    QLabel* quantity = styledLabel(
        (hausse ? QStringLiteral("+") : QString()) + formatQuantity(m.quantityChange), TextRole::titleMedium, color);
    quantity->setObjectName(QStringLiteral("mouvement-quantite"));
    QFont strong = quantity->font();
    strong.setBold(true);
    quantity->setFont(strong);
    row->addWidget(quantity, 0, Qt::AlignTop);
    card->body()->addLayout(row);
    return card;
}

// Safe to call after any change of state: it updates both bar buttons, then asks for a new body
// and fills it from top to bottom, with early returns for loading and empty lists.
void StockHistoryScreen::render()
{
    m_refresh->setEnabled(!m_loading);
    m_filterButton->setActif(filtreActif());
    QVBoxLayout* body = nouveauCorps(m_bodyLayout, m_body);
    // The spinner replaces the body only when there is nothing to show; a reload over existing
    // movements keeps them visible.
    if (m_loading && m_movements.isEmpty()) {
        body->addWidget(new BusyIndicator(32, AppColors::primary), 0, Qt::AlignCenter);
        return;
    }
    // Gives the messages the same 16 pixel side margins as the list. The product banner goes in
    // without it, as its background spans the full width and it has margins of its own.
    const auto avecMarges = [](QWidget* widget) {
        auto* holder = new QWidget;
        auto* l = new QVBoxLayout(holder);
        l->setContentsMargins(16, 0, 16, 0);
        l->addWidget(widget);
        return holder;
    };
    if (m_fromCache && m_dataTime.isValid())
        body->addWidget(avecMarges(new StaleDataBanner(m_dataTime)));
    if (m_pendingCount > 0) {
        QLabel* pending = styledLabel(
            QString::number(m_pendingCount) + QStringLiteral(" mouvement(s) en attente de synchronisation."),
            TextRole::titleSmall);
        pending->setObjectName(QStringLiteral("mouvements-en-attente"));
        body->addWidget(avecMarges(pending));
    }
    if (m_error) {
        QLabel* error = styledLabel(*m_error, TextRole::bodyMedium, AppColors::error);
        error->setObjectName(QStringLiteral("erreur-historique"));
        error->setWordWrap(true);
        body->addWidget(avecMarges(error));
    }
    if (m_produit)
        body->addWidget(banniereProduitEnAvant());

    const QList<StockMovement> visible = visibleMovements();
    // With a filter on, the error alone would not explain the empty list, since movements may be
    // loaded but hidden; the search message below is then shown as well.
    if (visible.isEmpty() && m_error && !filtreActif()) {
        // The error already says there is nothing to show: one message.
        body->addStretch(1);
        return;
    }
    if (visible.isEmpty()) {
        QLabel* empty = styledLabel(filtreActif() ? QStringLiteral("Aucun mouvement ne correspond à votre recherche.")
                                                  : QStringLiteral("Aucun mouvement de stock pour le moment."),
            TextRole::bodyMedium, AppColors::onSurfaceVariant);
        empty->setObjectName(QStringLiteral("historique-vide"));
        empty->setAlignment(Qt::AlignCenter);
        body->addWidget(empty, 1);
        return;
    }
    ListeEnColonnes::Options options;
    options.padding = QMargins(16, 8, 16, 16);
    options.spacing = 8;
    // The callback keeps its own copy of the list, because cards may be asked for after render()
    // has returned. Copying a QList shares its data, so this costs little.
    auto* list = new ListeEnColonnes(
        int(visible.size()), [this, visible](int i) { return buildCard(visible.at(i)); }, options);
    list->setObjectName(QStringLiteral("liste-mouvements"));
    // Redrawn at every sync tick: the list stays where the user scrolled to.
    m_position.suivre(list);
    body->addWidget(list, 1);
}

// The request is taken by value, as the coroutine needs it after its waits; the repository and the
// session are references and must outlive it.
QCoro::Task<std::optional<Shop>> boutiqueDesMouvements(
    ShopRepository& shops, DemandeOuvertureMouvements demande, SessionStore& session)
{
    auto readingRights = lireLesDroits(session);
    const Droits droits = co_await std::move(readingRights);
    // Checked before the shops are read, so for anyone but an owner neither the local shops nor
    // the server is asked.
    if (!droits.proprietaire())
        co_return std::nullopt;
    // A failed local reading and a shop that is not found locally lead to the same next step, the
    // refresh from the server.
    try {
        auto reading = shops.localShops();
        if (std::optional<Shop> found = choisir(co_await std::move(reading), demande.shopId))
            co_return found;
    } catch (...) {
    }
    try {
        auto refreshing = shops.refreshFromBackend();
        co_return choisir(co_await std::move(refreshing), demande.shopId);
    } catch (...) {
        co_return std::nullopt;
    }
}

// The navigator is a QPointer because it can be destroyed while the shop is being looked for; it
// is tested after that wait, just before use. Without a shop or a navigator nothing opens and no
// message is shown.
QCoro::Task<> ouvrirMouvementsDemandes(
    ProviderContainer& container, DemandeOuvertureMouvements demande, QPointer<Navigator> navigator)
{
    auto finding
        = boutiqueDesMouvements(container.read(shopRepositoryProvider), demande, container.read(sessionStoreProvider));
    const std::optional<Shop> shop = co_await std::move(finding);
    if (!shop || !navigator)
        co_return;
    auto opening = navigator->push(new StockHistoryScreen(container, *shop, demande.productId));
    co_await std::move(opening);
}

#include "moc_stock_history_screen.cpp"
