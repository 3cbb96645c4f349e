/*
 * Shows one layaway with its payments and lets the shop take an instalment, hand the goods over or
 * refund. `m_epargne` is the state on display, and `render` rebuilds the whole body from it after
 * a change. An instalment is recorded and shown first, then sent, then the layaway is read again.
 * The hand-over and the refund both go through `agir`, which keeps the buttons disabled with
 * `m_busy` until the action and the reread are over. The methods that wait hold a ScreenGuard,
 * since the screen can be closed in the meantime.
 */
#include "features/sales/presentation/layaway_detail_screen.h"

#include "core/formatting/date_format.h"
#include "core/formatting/money_format.h"
#include "core/network/offline_guard.h"
#include "core/providers/core_providers.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/sales/data/cash_session_providers.h"
#include "features/sales/data/layaway_providers.h"
#include "features/sales/domain/payment_method_labels.h"
#include "features/sales/presentation/layaway_payment_dialog.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <algorithm>

namespace {

// Starts from the font that the role gave the label, so only the weight changes and the size stays
// that of the role.
QLabel* gras(const QString& text, TextRole role, const QColor& color = {})
{
    QLabel* label = styledLabel(text, role, color);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QWidget* bandeau(const QString& text, const QColor& color)
{
    auto* box = wrappingLabel(text);
    box->setObjectName(QStringLiteral("bandeau-fermeture"));
    // The background is the text colour at 12 % opacity. It has to be written with HexArgb, as the
    // plain name() leaves the alpha out and would give text and background the same colour.
    QColor pale = color;
    pale.setAlphaF(0.12);
    box->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; padding: 12px; }")
                           .arg(pale.name(QColor::HexArgb), color.name()));
    return box;
}

} // namespace

// The parameters are moved into the members, so the body reads `m_epargne` and not `layaway`. The
// title is set here once and later rereads do not touch it; without a customer name it is
// "Épargne". The first render() does not wait for the goods' names, which are added by a second
// one.
LayawayDetailScreen::LayawayDetailScreen(ProviderContainer& container, Shop shop, Layaway layaway, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop)), m_epargne(std::move(layaway))
{
    setObjectName(QStringLiteral("layaway-detail-screen"));
    auto* layout = colonneDEcran(this);
    layout->addWidget(new AppBar(m_epargne.customerName.value_or(QStringLiteral("Épargne"))));
    m_bodyLayout = colonneDuCorps(layout);
    // Each sending pass may have delivered an instalment or changed the status on the server.
    container.listen<int>(syncTickProvider, this, [this](const int&, const int&) { recharger(); });
    render();
    nommerLaMarchandise();
}

// Looks up the product of each line among the shop's local products and joins the names for the
// summary. The constructor starts it without waiting, so the result arrives through a new
// render().
QCoro::Task<> LayawayDetailScreen::nommerLaMarchandise()
{
    const ScreenGuard guard(this);
    QList<Product> products;
    try {
        auto reading = m_container.read(catalogRepositoryProvider).localProducts(m_shop.id, true);
        products = co_await guard(reading);
    } catch (const std::exception&) {
        co_return; // the screen shows the amounts without the goods' name
    }
    QStringList names;
    // The lines are read after the wait, so they are those of the layaway shown at that moment.
    for (const LayawayLine& line : std::as_const(m_epargne.lines)) {
        const auto found = std::find_if(
            products.cbegin(), products.cend(), [&line](const Product& p) { return p.id == line.productId; });
        // A product that is not found is left out of the text. If none is found the text stays
        // empty and no second drawing is needed.
        if (found == products.cend())
            continue;
        // One "Marmite" and three "Bol" give "Marmite, Bol × 3".
        names << (line.quantity == 1 ? found->name
                                     : found->name + QStringLiteral(" × ") + formatQuantity(line.quantity));
    }
    m_marchandise = names.join(QStringLiteral(", "));
    if (!m_marchandise.isEmpty())
        render();
}

// Asks for an instalment, records it and shows it at once. The order matters: nothing on screen
// changes until the repository has returned the stored payment, and sending starts only after the
// merchant has been told.
QCoro::Task<> LayawayDetailScreen::encaisser()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const ScreenGuard guard(this);
    // The dialog is given the amount still due at the moment it opens.
    auto asking = navigator->showDialog(new LayawayPaymentDialog(m_epargne.remainingAmount(), m_epargne.currency));
    const QVariant result = co_await guard(asking);
    // A dialog closed with anything other than a VersementSaisi stops here, before anything is
    // recorded.
    if (!result.canConvert<VersementSaisi>() || !result.isValid())
        co_return;
    const VersementSaisi versement = result.value<VersementSaisi>();
    // Declared outside the try so that an empty value can stand for a failed recording afterwards.
    std::optional<LayawayPayment> payment;
    try {
        auto recording = m_container.read(layawayRepositoryProvider)
                             .recordPayment(m_epargne.id, versement.method, m_shop.id, versement.amount);
        payment = co_await guard(recording);
    } catch (const std::exception&) {
        // Nothing was stored: the screen stays as it was.
    }
    if (!payment)
        co_return;
    // The payment is merged into the layaway on display, so it appears without waiting for the
    // sending.
    m_epargne = m_epargne.avecVersementsEnAttente({ *payment });
    render();
    direAuCommercant(formatMoneyForDocument(payment->amount, m_epargne.currency) + QStringLiteral(" encaissés."));
    emit versementEnregistre();
    // Not awaited: this method ends while the sending and the reread carry on by themselves.
    relireQuandLEnvoiEstFini();
}

// The reread follows the sending whether that succeeded or failed, so the screen picks up whatever
// state the payment reached.
QCoro::Task<> LayawayDetailScreen::relireQuandLEnvoiEstFini()
{
    const ScreenGuard guard(this);
    try {
        auto sending = m_container.read(layawayRepositoryProvider).flushPending();
        co_await guard(sending);
    } catch (const std::exception&) {
    }
    auto reading = recharger();
    co_await guard(reading);
}

// Reads the shop's layaways, takes the one with the same id and redraws. Called on each sync tick,
// after an instalment and after a successful hand-over or refund.
QCoro::Task<> LayawayDetailScreen::recharger()
{
    const ScreenGuard guard(this);
    const QString id = m_epargne.id;
    try {
        auto reading = m_container.read(layawayRepositoryProvider).listLayaways(m_shop.id);
        const QList<Layaway> all = co_await guard(reading);
        // If the id is not in the list, `m_epargne` and the drawing stay as they are.
        // `relectureTerminee` is emitted in that case too, and after a failed reading.
        for (const Layaway& l : all) {
            if (l.id == id) {
                m_epargne = l;
                render();
                break;
            }
        }
    } catch (const std::exception&) {
        // The screen keeps what it shows.
    }
    emit relectureTerminee();
}

// The hand-over is `agir` with true and the refund below is `agir` with false; everything else is
// decided there.
QCoro::Task<> LayawayDetailScreen::remettre()
{
    const ScreenGuard guard(this);
    auto acting = agir(true);
    co_await guard(acting);
}

QCoro::Task<> LayawayDetailScreen::rembourser()
{
    const ScreenGuard guard(this);
    auto acting = agir(false);
    co_await guard(acting);
}

// The hand-over and the refund: the same confirmation, busy flag and failure texts.
QCoro::Task<> LayawayDetailScreen::agir(bool remise)
{
    // Refuses a second action while one is running. `m_busy` is raised only after the
    // confirmation, so it is tested again once the dialog has closed.
    if (m_busy)
        co_return;
    const ScreenGuard guard(this);
    const QString currency = m_epargne.currency;
    QString title, text, confirm, fallback;
    if (remise) {
        // With 50 000 agreed and 30 000 paid, the question announces a debt of 20 000. With
        // nothing left, it speaks only of the sale and the stock.
        const double remaining = m_epargne.remainingAmount();
        title = QStringLiteral("Remettre la marchandise ?");
        text = remaining > 0
            ? QStringLiteral("Il reste ") + formatMoneyForDocument(remaining, currency)
                + QStringLiteral(" à payer. Ce montant deviendra une dette du client, suivie comme n’importe quelle "
                                 "vente à crédit.")
            : QStringLiteral("Le client a tout versé. La vente sera enregistrée et le stock mis à jour.");
        confirm = QStringLiteral("Remettre");
        fallback = QStringLiteral("Impossible de remettre la marchandise. Réessayez.");
    } else {
        title = QStringLiteral("Rembourser et fermer ?");
        text = QStringLiteral("Les ") + formatMoneyForDocument(m_epargne.paidAmount(), currency)
            + QStringLiteral(" versés seront rendus au client, et l’épargne fermée. Ce geste ne s’annule pas.");
        confirm = QStringLiteral("Rembourser");
        fallback = QStringLiteral("Impossible de rembourser. Réessayez.");
    }
    // The last argument is built from the button's label, "confirmer-remettre" or
    // "confirmer-rembourser", so rewording the label changes it too.
    auto asking = confirmerDansDialogue(
        this, title, text, QStringLiteral("Annuler"), confirm, QStringLiteral("confirmer-") + confirm.toLower());
    const bool yes = co_await guard(asking);
    // Another action may have been confirmed while this dialog was open. Both a refusal and that
    // case emit `actionTerminee`, so whoever waits for the end of the action is not left hanging.
    if (!yes || m_busy) {
        emit actionTerminee();
        co_return;
    }
    // Raised before render(), because the buttons read the flag only when they are built.
    m_busy = true;
    render();
    LayawayRepository& repository = m_container.read(layawayRepositoryProvider);
    // The ids are copied before the waits below. Those do not go through the guard, so the screen
    // and its members may be gone while they run.
    const QString shopId = m_shop.id;
    const QString id = m_epargne.id;
    // The failure is kept until the screen is known to be alive, since showing the message needs
    // it.
    std::exception_ptr failure;
    // Confirmed, the hand-over or the refund is sent even if the screen is left meanwhile.
    try {
        if (remise) {
            // Client id of the till session open on this device. It stays empty when no session is
            // open or the lookup fails, and the hand-over is sent all the same.
            std::optional<QString> tillId;
            try {
                CashSessionRepository& tills = m_container.read(cashSessionRepositoryProvider);
                try {
                    auto current = tills.fetchCurrent(shopId, false);
                    co_await std::move(current);
                } catch (...) {
                    // Only brings the device's till up to date.
                }
                // Read after the fetch above, so that it sees the session as the fetch left it.
                // When the fetch fails, the session already known on the device is used.
                auto local = tills.localOpenSession(shopId);
                const std::optional<CashSession> open = co_await std::move(local);
                if (open)
                    tillId = open->clientSessionId;
            } catch (...) {
                tillId.reset();
            }
            auto handing = repository.handOver(tillId, id, shopId);
            co_await std::move(handing);
        } else {
            auto cancelling = repository.cancel(id, shopId);
            co_await std::move(cancelling);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // No member may be touched between the waits above and this test. If the screen has been left,
    // the action is done but there is nobody to tell and no signal is emitted.
    if (!guard.alive())
        co_return;
    if (failure) {
        direAuCommercant(messageOuRepli(failure, fallback), true);
    } else {
        // The reread comes before the message, so the new status is drawn when the merchant reads
        // it. `m_busy` is still set, which keeps any buttons drawn by the reread disabled.
        auto reading = recharger();
        co_await guard(reading);
        direAuCommercant(remise ? QStringLiteral("Marchandise remise, vente enregistrée.")
                                : QStringLiteral("Épargne remboursée et fermée."));
    }
    // Lowered before the last render(), which builds the buttons enabled again, or leaves them out
    // if the layaway is no longer active.
    m_busy = false;
    render();
    emit actionTerminee();
}

// Without a Navigator around the screen the message is dropped silently.
void LayawayDetailScreen::direAuCommercant(const QString& message, bool error)
{
    if (Navigator* navigator = Navigator::of(this)) {
        SnackBar snackBar;
        snackBar.message = message;
        snackBar.error = error;
        navigator->showSnackBar(snackBar);
    }
}

// Replaces the whole body instead of updating it, so a change to `m_epargne`, `m_marchandise` or
// `m_busy` shows only after a call to this method.
void LayawayDetailScreen::render()
{
    if (m_body) {
        m_bodyLayout->removeWidget(m_body);
        // deleteLater() leaves the old widgets alive until control is back in the event loop, so a
        // button whose click is still being handled is not destroyed under it.
        m_body->deleteLater();
    }
    m_body = new QWidget;
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Redrawn at every sync tick: the payments stay where the user scrolled to.
    m_position.suivre(scroll);
    auto* inner = new QWidget;
    auto* rows = new QVBoxLayout(inner);
    rows->setContentsMargins(16, 16, 16, 16);
    rows->setSpacing(8);
    rows->addWidget(sommaire());
    // Only a closed layaway gets a banner; an active one gets the action bar further down instead.
    if (m_epargne.status == LayawayStatus::handedOver)
        rows->addWidget(bandeau(QStringLiteral("Marchandise remise. La vente est enregistrée."), AppColors::success));
    else if (m_epargne.status == LayawayStatus::cancelled)
        rows->addWidget(bandeau(QStringLiteral("Épargne remboursée. Rien n’a été vendu."), AppColors::outline));
    rows->addSpacing(8);
    rows->addWidget(gras(QStringLiteral("Versements"), TextRole::titleMedium));
    rows->addWidget(styledLabel(QStringLiteral("Ouverte le ") + formatDate(m_epargne.createdAt), TextRole::bodySmall,
        AppColors::onSurfaceVariant));
    const QList<LayawayPayment> payments = m_epargne.paymentsChronologiques();
    if (payments.isEmpty())
        rows->addWidget(styledLabel(QStringLiteral("Aucun versement pour l’instant."), TextRole::bodyMedium));
    for (const LayawayPayment& p : payments)
        rows->addWidget(ligneDeVersement(p));
    rows->addStretch();
    scroll->setWidget(inner);
    column->addWidget(scroll, 1);

    // The bar stays outside the scroll area, so the actions remain visible however long the list
    // of payments is. Once handed over or refunded, the layaway offers no action.
    if (m_epargne.status == LayawayStatus::active) {
        auto* bar = new QWidget;
        bar->setObjectName(QStringLiteral("barre-epargne"));
        Navigator::keepClearOfSnackBars(bar); // "Rembourser" and "Remettre" stay in reach under a message
        auto* barColumn = new QVBoxLayout(bar);
        barColumn->setContentsMargins(16, 8, 16, 16);
        // Nothing left to pay: an instalment would only be refused.
        if (!m_epargne.fullyPaid()) {
            auto* encaisser = new QPushButton(
                appIcon(AppIcon::banknotes, AppColors::onPrimary), QStringLiteral("Encaisser un versement"));
            encaisser->setObjectName(QStringLiteral("encaisser"));
            encaisser->setEnabled(!m_busy);
            // The local button has the same name as the method and hides it, hence the explicit
            // `this->`.
            connect(encaisser, &QPushButton::clicked, this, [this] { this->encaisser(); });
            barColumn->addWidget(encaisser);
        }
        auto* pair = new QHBoxLayout;
        auto* refund = new QPushButton(QStringLiteral("Rembourser"));
        refund->setObjectName(QStringLiteral("rembourser"));
        refund->setProperty("variant", "outlined");
        refund->setEnabled(!m_busy);
        connect(refund, &QPushButton::clicked, this, [this] { rembourser(); });
        auto* hand = new QPushButton(appIcon(AppIcon::inventory, AppColors::primary), QStringLiteral("Remettre"));
        hand->setObjectName(QStringLiteral("remettre"));
        hand->setProperty("variant", "outlined");
        hand->setEnabled(!m_busy);
        connect(hand, &QPushButton::clicked, this, [this] { remettre(); });
        pair->addWidget(refund);
        pair->addWidget(hand);
        barColumn->addLayout(pair);
        column->addWidget(bar);
    }
    m_bodyLayout->addWidget(m_body);
}

// Builds the card with the agreed price, the amount paid and the balance. The goods' line is
// missing until `nommerLaMarchandise` has found at least one name.
QWidget* LayawayDetailScreen::sommaire()
{
    auto* card = new Carte;
    card->setObjectName(QStringLiteral("sommaire"));
    if (!m_marchandise.isEmpty()) {
        QLabel* goods = gras(QStringLiteral("Pour : ") + m_marchandise, TextRole::titleMedium);
        goods->setObjectName(QStringLiteral("marchandise"));
        goods->setWordWrap(true);
        card->body()->addWidget(goods);
    }
    // Adds one row to the card: the label takes the free width, which pushes the figure to the
    // right. `key` becomes the figure's object name, and `strong` picks bold text with a larger
    // figure.
    const auto ligne = [&](const QString& label, double amount, const QString& key, bool strong) {
        auto* row = new QHBoxLayout;
        const TextRole role = strong ? TextRole::titleMedium : TextRole::bodyMedium;
        row->addWidget(strong ? gras(label, role) : styledLabel(label, role), 1);
        QLabel* figure = strong ? gras(formatMoneyForDocument(amount, m_epargne.currency), TextRole::titleLarge)
                                : styledLabel(formatMoneyForDocument(amount, m_epargne.currency), role);
        figure->setObjectName(key);
        row->addWidget(figure);
        card->body()->addLayout(row);
    };
    ligne(QStringLiteral("Prix convenu"), m_epargne.totalAmount, QStringLiteral("prix-convenu"), false);
    ligne(QStringLiteral("Déjà versé"), m_epargne.paidAmount(), QStringLiteral("deja-verse"), false);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    card->body()->addWidget(divider);
    // With 50 000 agreed and 30 000 paid, this row shows 20 000.
    ligne(QStringLiteral("Reste à payer"), m_epargne.remainingAmount(), QStringLiteral("reste-a-payer"), true);
    // The status is tested as well, so the invitation to collect the goods disappears after the
    // hand-over.
    if (m_epargne.status == LayawayStatus::active && m_epargne.fullyPaid()) {
        QLabel* done = styledLabel(
            QStringLiteral("Entièrement payée : le client peut emporter."), TextRole::bodyMedium, AppColors::success);
        done->setObjectName(QStringLiteral("entierement-payee"));
        card->body()->addWidget(done);
    }
    return card;
}

// Builds the card of one payment. A payment still pending has a clock and the note "à
// transmettre", the others a check mark. The payment's id is part of the object names, which tells
// the rows apart.
QWidget* LayawayDetailScreen::ligneDeVersement(const LayawayPayment& payment)
{
    auto* card = new Carte;
    card->setObjectName(QStringLiteral("versement-") + payment.id);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel;
    if (payment.pending)
        icon->setPixmap(appIcon(AppIcon::clock, AppColors::warning).pixmap(20, 20));
    else
        icon->setText(QStringLiteral("✓"));
    // The style colours text only: the check mark turns green, while the clock is a pixmap that
    // already has its warning colour.
    icon->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(AppColors::success.name()));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(gras(formatMoneyForDocument(payment.amount, m_epargne.currency), TextRole::titleSmall));
    texts->addWidget(
        styledLabel(formatDateTime(payment.recordedAt) + QStringLiteral(" · ") + paymentMethodLabel(payment.method),
            TextRole::bodySmall, AppColors::onSurfaceVariant));
    // The line naming who took the payment appears only when that label is known.
    if (payment.recordedByLabel)
        texts->addWidget(styledLabel(QStringLiteral("Encaissé par ") + *payment.recordedByLabel, TextRole::labelSmall,
            AppColors::onSurfaceVariant));
    row->addLayout(texts, 1);
    if (payment.pending) {
        QLabel* note = styledLabel(QStringLiteral("à transmettre"), TextRole::bodySmall, AppColors::warning);
        note->setObjectName(QStringLiteral("a-transmettre-") + payment.id);
        row->addWidget(note);
    }
    card->body()->addLayout(row);
    return card;
}

#include "moc_layaway_detail_screen.cpp"
