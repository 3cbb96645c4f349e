/*
 * Shows a shop's layaways under the total held for customers, with a button to start a new one.
 * The state is the list, the error and the loading flag: charger() changes them and render()
 * rebuilds the body from them, so a change to any of them needs a render() to become visible. A
 * load may draw twice, once from the device's copy and once from the repository's main answer.
 * Tapping a tile or the button pushes another screen, and coming back from it can start a new
 * load.
 */
#include "features/sales/presentation/layaway_list_screen.h"

#include "core/formatting/money_format.h"
#include "design/app_icons.h"
#include "design/app_spacing.h"
#include "design/app_theme.h"
#include "features/sales/data/layaway_providers.h"
#include "features/sales/presentation/layaway_detail_screen.h"
#include "features/sales/presentation/open_layaway_screen.h"
#include "features/shop/domain/shop.h"
#include "platform/errors/app_errors.h"
#include "platform/errors/message_d_etat.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/barre_d_attente.h"
#include "shared/widgets/bouton_flottant.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/carte_heros.h"
#include "shared/widgets/corps_d_ecran.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/message_au_centre.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/zone_defilante.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

namespace {

// The state icon at the end of a tile.
QLabel* etiquette(const Layaway& layaway)
{
    // The order of the tests matters: a handed-over layaway may also be fully paid, so the two
    // closed states are tested before fullyPaid(). The two pixmap branches return early because
    // QLabel::setText replaces the label's content, and falling through with an empty glyph would
    // wipe the icon.
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("etat-") + layaway.id);
    QString glyph;
    QColor color = AppColors::onSurfaceVariant;
    if (layaway.status == LayawayStatus::cancelled) {
        glyph = QStringLiteral("↺");
        label->setToolTip(QStringLiteral("Remboursée"));
    } else if (layaway.status == LayawayStatus::handedOver) {
        glyph = QStringLiteral("✓");
        color = AppColors::success;
        label->setToolTip(QStringLiteral("Remise"));
    } else if (layaway.fullyPaid()) {
        label->setPixmap(appIcon(AppIcon::inventory, AppColors::success).pixmap(24, 24));
        label->setToolTip(QStringLiteral("Entièrement payée"));
        return label;
    } else {
        label->setPixmap(appIcon(AppIcon::wallet, color).pixmap(24, 24));
        label->setToolTip(QStringLiteral("En cours"));
        return label;
    }
    label->setText(glyph);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 20px; font-weight: bold;").arg(color.name()));
    return label;
}

} // namespace

// The app bar, the body and the menu are stacked once here, and render() later swaps only the body
// inside m_bodyLayout, which must therefore exist before the first render(). The shop argument has
// been moved from by the initialiser list, so the code below reads m_shop.
LayawayListScreen::LayawayListScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop))
{
    setObjectName(QStringLiteral("layaway-list-screen"));
    auto* layout = colonneDEcran(this);
    auto* bar = new AppBar(QStringLiteral("Épargnes clients"));
    bar->addRefreshAction(QStringLiteral("actualiser"), [this] { charger(); });
    layout->addWidget(bar);
    m_bodyLayout = colonneDuCorps(layout);
    layout->addWidget(new MenuPrincipal(container, QVariant::fromValue(m_shop), SectionMenu::plus));

    m_fab
        = new BoutonFlottant(appIcon(AppIcon::wallet, AppColors::onPrimary), QStringLiteral("Nouvelle épargne"), this);
    m_fab->setObjectName(QStringLiteral("nouvelle-epargne"));
    connect(m_fab, &QPushButton::clicked, this, [this] { nouvelle(); });

    // m_loading starts out true, so this first pass draws the busy indicator.
    render();
    // From the event loop, so that whoever built the screen hears chargementTermine.
    QTimer::singleShot(0, this, [this] { charger(); });
}

// Gives 0 until a list has been read. Closed layaways are skipped: with 3000 and 2000 paid on two
// active ones and 5000 on one handed over, the result is 5000.
double LayawayListScreen::detenu() const
{
    double sum = 0;
    if (m_layaways)
        for (const Layaway& l : *m_layaways)
            if (l.status == LayawayStatus::active)
                sum += l.paidAmount();
    return sum;
}

QCoro::Task<> LayawayListScreen::charger()
{
    const ScreenGuard guard(this);
    LayawayRepository& repository = m_container.read(layawayRepositoryProvider);
    const QString shopId = m_shop.id;
    // Marks this load as the newest; the number is compared after the wait to find out whether
    // another load has begun since.
    const quint64 generation = m_generation.begin();
    m_loading = true;
    m_error.reset();
    render();
    // The device's copy shows first, unless the server's answer is already there.
    auto fresh = std::make_shared<bool>(false);
    // Started without being awaited, so the device's copy and the listLayaways() read below
    // proceed side by side. Everything is passed as a parameter because a coroutine keeps its
    // parameters in its own frame, whereas captures would live in this temporary lambda and be
    // gone after the first suspension.
    [](LayawayListScreen* screen, LayawayRepository& repository, QString shopId,
        std::shared_ptr<bool> fresh) -> QCoro::Task<> {
        const ScreenGuard guard(screen);
        auto reading = repository.epargnesEnCache(shopId);
        const std::optional<QList<Layaway>> kept = co_await guard(reading);
        // fresh turns true when the other read has ended, in success or failure, and a late copy
        // must not cover that outcome. An empty copy is ignored too, so the busy indicator stays
        // instead of a premature "no layaways" text.
        if (*fresh || !kept || kept->isEmpty())
            co_return;
        // Ends the busy state early while the other read goes on. chargementTermine is not emitted
        // here; it waits for that read.
        screen->m_layaways = kept;
        screen->m_loading = false;
        screen->render();
    }(this, repository, shopId, fresh);

    std::optional<QList<Layaway>> read;
    // Kept aside rather than turned into a message in the catch, so that an overtaken load can be
    // dropped before its error reaches the screen.
    std::exception_ptr failure;
    try {
        auto reading = repository.listLayaways(shopId);
        read = co_await guard(reading);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    *fresh = true;
    // If a refresh starts load 2 while load 1 is waiting, load 1 stops here whatever it brought
    // back, and only load 2 updates the screen and emits the signal.
    if (!m_generation.isLatest(generation))
        co_return;
    if (read) {
        m_layaways = read;
    } else {
        // m_layaways is left as it was, so shownLayaways() and detenu() still answer from the
        // earlier list while the body shows the error.
        m_error = messageDEtatOu(failure, QStringLiteral("Impossible de charger les épargnes. Réessayez."));
    }
    m_loading = false;
    render();
    emit chargementTermine();
}

QCoro::Task<> LayawayListScreen::ouvrir(Layaway layaway)
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const ScreenGuard guard(this);
    auto pushing = navigator->push(new LayawayDetailScreen(m_container, m_shop, layaway));
    co_await guard(pushing);
    // Reloads whatever the detail screen returned, since an instalment, a hand-over or a refund
    // may have changed the amounts. The load is started, not awaited.
    charger();
}

QCoro::Task<> LayawayListScreen::nouvelle()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const ScreenGuard guard(this);
    auto pushing = navigator->push(new OpenLayawayScreen(m_container, m_shop));
    // Closing without a result gives an invalid QVariant, whose toBool() is false, so the list is
    // reloaded only when the pushed screen reports true.
    const QVariant result = co_await guard(pushing);
    if (result.toBool())
        charger();
}

void LayawayListScreen::render()
{
    replaceScreenBody(m_bodyLayout, m_body, nullptr);
    // Loading wins over an error, and an error over the list. charger() clears m_error before it
    // renders, so an old message does not come back during a new load.
    if (m_loading) {
        m_body = auCentre(new BusyIndicator(36, AppColors::primary));
    } else if (m_error) {
        m_body = messageAuCentre(*m_error, QStringLiteral("epargnes-erreur"));
    } else {
        m_body = contenu();
    }
    m_bodyLayout->addWidget(m_body);
}

QWidget* LayawayListScreen::contenu()
{
    auto* inner = new QWidget;
    auto* rows = new QVBoxLayout(inner);
    rows->setContentsMargins(QMargins(16, 8, 16, 0) + listPaddingUnderFab(this, true));
    rows->setSpacing(8);
    QScrollArea* scroll = zoneDefilante(inner);
    scroll->setObjectName(QStringLiteral("epargnes-liste"));

    auto* banner = new CarteHeros(QStringLiteral("Argent détenu pour les clients"),
        formatMoneyForDocument(detenu(), m_shop.currency),
        QStringLiteral("Cet argent n’est pas encore à vous : il faudra livrer la marchandise ou le rendre."),
        appIcon(AppIcon::wallet, Qt::white));
    banner->setObjectName(QStringLiteral("bandeau-detenu"));
    rows->addWidget(banner);

    // The banner above is added in every case; a list not yet read is treated as an empty one.
    const QList<Layaway> all = m_layaways.value_or(QList<Layaway>());
    // The empty text needs a list with no layaways at all. A shop with only closed ones gets the
    // banner and then the "Terminées" section.
    if (all.isEmpty()) {
        auto* empty = new QWidget;
        empty->setObjectName(QStringLiteral("epargnes-vide"));
        auto* column = new QVBoxLayout(empty);
        auto* icon = new QLabel;
        icon->setPixmap(appIcon(AppIcon::wallet, AppColors::onSurfaceVariant).pixmap(48, 48));
        column->addWidget(icon, 0, Qt::AlignCenter);
        column->addWidget(
            styledLabel(QStringLiteral("Aucune épargne en cours"), TextRole::titleMedium), 0, Qt::AlignCenter);
        QLabel* why = styledLabel(
            QStringLiteral("Un client peut payer un produit petit à petit et le retirer quand il a fini de payer."),
            TextRole::bodyMedium, AppColors::onSurfaceVariant);
        why->setWordWrap(true);
        why->setAlignment(Qt::AlignCenter);
        column->addWidget(why);
        rows->addWidget(empty);
    }
    // Two passes over the same list put active layaways first and keep the received order within
    // each group: active A, cancelled B, active C are shown as A, C, then B.
    for (const Layaway& l : all)
        if (l.status == LayawayStatus::active)
            rows->addWidget(tuile(l));
    if (std::any_of(all.cbegin(), all.cend(), [](const Layaway& l) { return l.status != LayawayStatus::active; })) {
        QLabel* heading = styledLabel(QStringLiteral("Terminées"), TextRole::titleMedium);
        heading->setObjectName(QStringLiteral("epargnes-terminees"));
        rows->addSpacing(8);
        rows->addWidget(heading);
        for (const Layaway& l : all)
            if (l.status != LayawayStatus::active)
                rows->addWidget(tuile(l));
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    rows->addStretch();
    return scroll;
}

QWidget* LayawayListScreen::tuile(const Layaway& layaway)
{
    // The layaway is captured by copy: the parameter refers to an element of the list, and the
    // card can still be tapped after that list has been replaced.
    auto* card = new CarteATaper([this, layaway] { ouvrir(layaway); });
    card->setObjectName(QStringLiteral("epargne-") + layaway.id);
    auto* row = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->addWidget(styledLabel(layaway.customerName.value_or(QStringLiteral("Client")), TextRole::titleSmall));
    if (layaway.status == LayawayStatus::active) {
        QLabel* amounts = styledLabel(formatMoneyForDocument(layaway.paidAmount(), layaway.currency)
                + QStringLiteral(" versés · reste ")
                + formatMoneyForDocument(layaway.remainingAmount(), layaway.currency),
            TextRole::bodySmall, AppColors::onSurfaceVariant);
        amounts->setObjectName(QStringLiteral("montants-") + layaway.id);
        texts->addWidget(amounts);
        auto* progress = new QProgressBar;
        progress->setObjectName(QStringLiteral("progression-") + layaway.id);
        progress->setRange(0, 1000);
        progress->setTextVisible(false);
        progress->setMaximumHeight(6);
        // The bar runs from 0 to 1000: 5000 paid out of 20000 gives 0.25 and a value of 250. A
        // zero total would mean dividing by zero, so it shows an empty bar, and the clamp keeps an
        // overpaid layaway at 1000.
        const double ratio
            = layaway.totalAmount > 0 ? std::clamp(layaway.paidAmount() / layaway.totalAmount, 0.0, 1.0) : 0.0;
        progress->setValue(int(ratio * 1000));
        texts->addWidget(progress);
    } else {
        texts->addWidget(styledLabel(formatMoneyForDocument(layaway.totalAmount, layaway.currency), TextRole::bodySmall,
            AppColors::onSurfaceVariant));
    }
    // Tested outside the status branches, so a closed layaway with an unsent instalment shows the
    // notice as well.
    if (layaway.hasPendingPayments()) {
        QLabel* waiting = styledLabel(
            QStringLiteral("Un versement attend d’être transmis."), TextRole::bodySmall, AppColors::warning);
        waiting->setObjectName(QStringLiteral("en-attente-") + layaway.id);
        texts->addWidget(waiting);
    }
    // The stretch factor gives the spare width to the texts, which keeps the state icon at the
    // right edge.
    row->addLayout(texts, 1);
    row->addWidget(etiquette(layaway), 0, Qt::AlignVCenter);
    card->body()->addLayout(row);
    return card;
}

#include "moc_layaway_list_screen.cpp"
