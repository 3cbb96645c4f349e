/*
 * Shows the savings of one shop and lets the user contribute, withdraw, note an earlier balance or
 * cancel a movement. What is drawn comes from m_vue, m_loading and m_error: the coroutines change
 * these fields, then call render(), which throws the old body away and builds a new one. charger()
 * fills m_vue from the phone's copy and then from the repository's full read, while
 * relireDepuisLeTelephone() uses the copy alone. Button clicks start enregistrer() or annuler(),
 * and both end by reading again when something has changed.
 */
#include "features/savings/presentation/epargne_screen.h"

#include "core/formatting/money_format.h"
#include "core/providers/core_providers.h"
#include "design/app_icons.h"
#include "design/app_spacing.h"
#include "design/app_theme.h"
#include "features/savings/data/savings_providers.h"
#include "features/savings/presentation/enregistrer_epargne_screen.h"
#include "features/shop/domain/shop.h"
#include "platform/errors/app_errors.h"
#include "platform/errors/message_d_etat.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/barre_d_attente.h"
#include "shared/widgets/bouton_flottant.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/carte_heros.h"
#include "shared/widgets/corps_d_ecran.h"
#include "shared/widgets/ecran_suivi.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/message_au_centre.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/relecture_automatique.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/status_chip.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/zone_defilante.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace {

const QString impossibleDeCharger = QStringLiteral("Impossible de charger vos cotisations. Réessayez.");

// The font is taken back from the styled label, so the size and family set by the role stay and
// only the weight changes.
QLabel* gras(const QString& text, TextRole role, const QColor& color = {}, QFont::Weight weight = QFont::Bold)
{
    QLabel* label = styledLabel(text, role, color);
    QFont font = label->font();
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

} // namespace

EpargneScreen::EpargneScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop))
{
    setObjectName(QStringLiteral("epargne-screen"));
    auto* layout = colonneDEcran(this);
    auto* bar = new AppBar(QStringLiteral("Mes cotisations"));
    bar->addRefreshAction(QStringLiteral("actualiser"), [this] {
        // A refresh asked for during a load is dropped, so two runs of charger() do not write
        // m_vue, m_loading and m_error in turn.
        if (!m_chargementEnCours)
            charger();
    });
    layout->addWidget(bar);
    m_bodyLayout = colonneDuCorps(layout);
    layout->addWidget(new MenuPrincipal(container, QVariant::fromValue(m_shop), SectionMenu::plus));

    m_fab = new BoutonFlottant(appIcon(AppIcon::piggyBank, AppColors::onPrimary), QStringLiteral("Cotiser"), this);
    m_fab->setObjectName(QStringLiteral("nouvelle-cotisation"));
    connect(m_fab, &QPushButton::clicked, this, [this] { enregistrer(); });

    // render() needs m_bodyLayout, which is set above. As m_loading starts true and m_vue empty,
    // this first call draws the busy indicator.
    render();
    m_relecture = suivreLEcran(
        this, container, [this] { charger(); }, [this] { return m_chargementEnCours; },
        [this] { relireDepuisLeTelephone(); });
}

// Loads in two steps: the phone's copy is drawn as soon as it is read, then the repository's
// answer replaces it. m_loading drives the drawing and may drop after the first step, whereas
// m_chargementEnCours stays true until the second one has ended.
QCoro::Task<> EpargneScreen::charger()
{
    const ScreenGuard guard(this);
    EpargneRepository& repository = m_container.read(epargneRepositoryProvider);
    const QString shopId = m_shop.id;
    m_chargementEnCours = true;
    m_loading = true;
    m_error.reset();
    // On a reload m_vue still holds the former view, so render() keeps the list on screen and
    // shows no busy indicator.
    render();

    auto readingCopy = repository.vueEnCache(shopId);
    const std::optional<VueEpargne> copy = co_await guard(readingCopy);
    // Once vue() has answered, the copy no longer replaces what is shown. On the first load it
    // fills the wait; on a later refresh the view already on screen stays until the new answer
    // comes.
    if (copy && !m_serveurARepondu) {
        m_vue = copy;
        m_loading = false;
        render();
    }

    std::optional<VueEpargne> fresh;
    std::exception_ptr failure;
    try {
        auto reading = repository.vue(shopId);
        fresh = co_await guard(reading);
    } catch (const std::exception&) {
        // The exception is kept so that success and failure meet below, where the flags are
        // lowered and the signal is sent in both cases.
        failure = std::current_exception();
    }
    if (fresh) {
        m_serveurARepondu = true;
        m_vue = fresh;
    } else {
        // Reached after an exception, but also when vue() returns no view; failure is then a null
        // pointer. m_vue has to be emptied as well, since render() draws the error only when there
        // is no view.
        m_error = messageDEtatOu(failure, impossibleDeCharger);
        m_vue.reset();
    }
    m_loading = false;
    m_chargementEnCours = false;
    render();
    emit chargementTermine();
}

// Redraws from the phone's copy without touching the loading flags or m_error. Without a copy the
// current view stays, and the signal is sent either way.
QCoro::Task<> EpargneScreen::relireDepuisLeTelephone()
{
    const ScreenGuard guard(this);
    auto reading = m_container.read(epargneRepositoryProvider).vueEnCache(m_shop.id);
    const std::optional<VueEpargne> copy = co_await guard(reading);
    if (copy) {
        m_vue = copy;
        render();
    }
    emit relectureTerminee();
}

// Opens the entry screen with the current view, which may still be empty, and waits for it to
// close. Without a Navigator above this widget nothing happens.
QCoro::Task<> EpargneScreen::enregistrer(SensEpargne sens, std::optional<QString> institution, bool reprise)
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const ScreenGuard guard(this);
    auto pushing
        = navigator->push(new EnregistrerEpargneScreen(m_container, m_shop, m_vue, sens, institution, reprise));
    const QVariant result = co_await guard(pushing);
    // The entry is only queued at this point, so the phone's copy is read again rather than
    // calling charger(). A screen closed without a result gives an invalid QVariant, which reads
    // as false and leaves the list alone.
    if (result.toBool()) {
        auto reading = relireDepuisLeTelephone();
        co_await guard(reading);
    }
}

// The movement is taken by value: the coroutine outlives the click, and a render() during the
// dialog can destroy the tile and replace the m_vue it came from.
QCoro::Task<> EpargneScreen::annuler(MouvementEpargne mouvement)
{
    // The flag is raised before the first wait, so a click on another movement's button while the
    // dialog is open returns here, without sending annulationTerminee.
    if (m_annulationEnCours)
        co_return;
    m_annulationEnCours = true;
    const ScreenGuard guard(this);
    const QString montant = formatMoneyWhole(mouvement.amount, mouvement.currency);
    QString texte;
    // An opening balance is tested first, whatever its direction. Its text leaves out the same-day
    // limit because tuile() offers its cancel button on any day.
    if (mouvement.openingBalance)
        texte = QStringLiteral("Le montant déjà cotisé de ") + montant + QStringLiteral(" chez ")
            + mouvement.institution
            + QStringLiteral(" sera retiré de votre solde. Vous pourrez noter le bon montant ensuite.");
    else
        texte
            = (mouvement.sens == SensEpargne::retrait ? QStringLiteral("Le retrait") : QStringLiteral("La cotisation"))
            + QStringLiteral(" de ") + montant + QStringLiteral(" chez ") + mouvement.institution
            + QStringLiteral(" sera annulé. Possible le jour même seulement.");
    auto asking = confirmerDansDialogue(
        this, QStringLiteral("Annuler ce mouvement ?"), texte, QStringLiteral("Garder"), QStringLiteral("Annuler"));
    const bool oui = co_await guard(asking);
    if (oui) {
        std::exception_ptr failure;
        try {
            auto cancelling = m_container.read(epargneRepositoryProvider).annuler(m_shop.id, mouvement.id);
            co_await guard(cancelling);
        } catch (const std::exception&) {
            failure = std::current_exception();
        }
        if (failure) {
            QString message = QStringLiteral("Ce mouvement ne peut plus être annulé.");
            try {
                // Thrown again only to sort it by type: a StateError brings its own message for
                // the user, and other exceptions keep the general sentence.
                std::rethrow_exception(failure);
            } catch (const StateError& error) {
                message = error.message();
            } catch (const std::exception&) {
            }
            showSnackBar(message);
        } else {
            // Waiting for the reload keeps m_annulationEnCours raised until the new list is drawn,
            // so chargementTermine is sent before annulationTerminee.
            auto reloading = charger();
            co_await guard(reloading);
        }
    }
    m_annulationEnCours = false;
    emit annulationTerminee();
}

bool EpargneScreen::estDuJour(const QDateTime& instant) const
{
    // Both instants are turned into local time before their dates are compared. At UTC+1, a
    // movement recorded on 4 May at 23:30 UTC falls on 5 May at 00:30 and counts as 5 May. The
    // present comes from the container's clock, not directly from the system.
    return instant.toLocalTime().date() == clockOf(m_container).now().toLocalTime().date();
}

void EpargneScreen::showSnackBar(const QString& message)
{
    if (Navigator* navigator = Navigator::of(this)) {
        SnackBar snackBar;
        snackBar.message = message;
        navigator->showSnackBar(snackBar);
    }
}

// Rebuilds the whole body. A view wins over loading and error: the busy indicator and the error
// message appear only while m_vue is empty.
void EpargneScreen::render()
{
    replaceScreenBody(m_bodyLayout, m_body, nullptr);
    if (m_loading && !m_vue) {
        m_body = auCentre(new BusyIndicator(36, AppColors::primary));
    } else if (m_error && !m_vue) {
        m_body = messageAuCentre(*m_error, QStringLiteral("epargne-erreur"));
    } else if (m_vue) {
        m_body = contenu();
    } else {
        // With no view, no load and no error, a blank widget still gives m_body something to add
        // below and to replace next time.
        m_body = new QWidget;
    }
    m_bodyLayout->addWidget(m_body);
}

// m_vue must hold a value, as it is read without a test here and in carteInstitution(); render()
// calls this only in that case.
QWidget* EpargneScreen::contenu()
{
    const VueEpargne& vue = *m_vue;
    auto* inner = new QWidget;
    auto* rows = new QVBoxLayout(inner);
    // QMargins are added side by side, so the bottom margin of 0 leaves that side entirely to
    // listPaddingUnderFab().
    rows->setContentsMargins(QMargins(16, 8, 16, 0) + listPaddingUnderFab(this, true));
    rows->setSpacing(8);
    QScrollArea* scroll = zoneDefilante(inner);
    scroll->setObjectName(QStringLiteral("epargne-liste"));
    // Redrawn at every sync tick: the list stays where the user scrolled to.
    m_position.suivre(scroll);

    // Only the balances decide this; recent movements are listed further down even when it is
    // true.
    const bool vide = vue.balances.isEmpty();
    rows->addWidget(
        new CarteHeros(QStringLiteral("Mon argent placé"), formatMoneyWhole(vue.totalPlace(), vue.currency()),
            vide ? QStringLiteral("Aucune cotisation pour le moment")
                 : QStringLiteral("Cet argent est le vôtre : ce n’est pas une dépense."),
            appIcon(AppIcon::piggyBank, Qt::white)));
    if (vide) {
        QLabel* explication = styledLabel(
            QStringLiteral("Notez ici l’argent que vous confiez à une microfinance, une banque ou un collecteur. Il "
                           "ne compte pas dans vos dépenses : votre bénéfice reste juste."),
            TextRole::bodyMedium, AppColors::onSurfaceVariant);
        explication->setObjectName(QStringLiteral("epargne-vide"));
        explication->setAlignment(Qt::AlignCenter);
        explication->setWordWrap(true);
        rows->addWidget(explication);
    }
    auto* reprise = new QPushButton(
        appIcon(AppIcon::history, AppColors::primary), QStringLiteral("J’avais déjà cotisé avant : noter le montant"));
    reprise->setObjectName(QStringLiteral("reprise-cotisation"));
    reprise->setProperty("variant", "text");
    reprise->setCursor(Qt::PointingHandCursor);
    connect(reprise, &QPushButton::clicked, this, [this] { enregistrer(SensEpargne::cotisation, std::nullopt, true); });
    rows->addWidget(reprise, 0, Qt::AlignLeft);

    for (const SoldeInstitution& solde : vue.balances)
        rows->addWidget(carteInstitution(solde));
    if (!vue.recent.isEmpty()) {
        rows->addSpacing(8);
        rows->addWidget(gras(QStringLiteral("Derniers mouvements"), TextRole::titleMedium));
        for (const MouvementEpargne& mouvement : vue.recent)
            rows->addWidget(tuile(mouvement));
    }
    rows->addStretch();
    return scroll;
}

QWidget* EpargneScreen::carteInstitution(const SoldeInstitution& solde)
{
    // The key serves the object names only. The label and the clicks use the institution's name as
    // it was recorded.
    const QString cle = cleInstitution(solde.institution);
    auto* card = new Carte;
    card->setObjectName(QStringLiteral("institution-") + cle);
    auto* first = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setPixmap(appIcon(AppIcon::banknotes, AppColors::primary).pixmap(24, 24));
    first->addWidget(icon);
    first->addWidget(gras(solde.institution, TextRole::titleSmall), 1);
    QLabel* figure = gras(formatMoneyWhole(solde.solde(), solde.currency), TextRole::titleMedium);
    figure->setObjectName(QStringLiteral("solde-") + cle);
    first->addWidget(figure);
    card->body()->addLayout(first);

    QString detail = QStringLiteral("Versé ") + formatMoneyWhole(solde.contributed, solde.currency);
    if (solde.withdrawn > 0)
        detail += QStringLiteral(" · retiré ") + formatMoneyWhole(solde.withdrawn, solde.currency);
    card->body()->addWidget(styledLabel(detail, TextRole::bodySmall, AppColors::onSurfaceVariant));

    auto* buttons = new QHBoxLayout;
    // The last contributed amount only changes the button's text. The click passes the institution
    // without the amount.
    const std::optional<double> habituel = m_vue->dernierMontantCotise(solde.institution);
    const QString libelle = habituel ? QStringLiteral("Cotiser ") + formatMoneyWhole(*habituel, solde.currency)
                                     : QStringLiteral("Cotiser");
    auto* cotiser = new QPushButton(appIcon(AppIcon::piggyBank, AppColors::onPrimaryContainer), libelle);
    cotiser->setObjectName(QStringLiteral("cotiser-") + cle);
    cotiser->setToolTip(libelle);
    cotiser->setMinimumWidth(0);
    cotiser->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    cotiser->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 18px; "
                                          "padding: 8px 16px; }")
                               .arg(AppColors::primaryContainer.name(), AppColors::onPrimaryContainer.name()));
    cotiser->setCursor(Qt::PointingHandCursor);
    // The clicks need their own copy, because solde refers into m_vue, which a later reading
    // replaces.
    const QString name = solde.institution;
    connect(cotiser, &QPushButton::clicked, this, [this, name] { enregistrer(SensEpargne::cotisation, name); });
    buttons->addWidget(cotiser);
    // A balance of exactly 0 gets no withdrawal button.
    if (solde.solde() > 0) {
        auto* retirer = new QPushButton(QStringLiteral("Retirer"));
        retirer->setObjectName(QStringLiteral("retirer-") + cle);
        retirer->setProperty("variant", "text");
        retirer->setCursor(Qt::PointingHandCursor);
        connect(retirer, &QPushButton::clicked, this, [this, name] { enregistrer(SensEpargne::retrait, name); });
        buttons->addWidget(retirer);
    }
    buttons->addStretch();
    card->body()->addLayout(buttons);
    return card;
}

QWidget* EpargneScreen::tuile(const MouvementEpargne& mouvement)
{
    auto* card = new Carte;
    card->setObjectName(QStringLiteral("mouvement-") + mouvement.id);
    auto* row = new QHBoxLayout;
    // Any direction other than a contribution is drawn as a withdrawal, with the down arrow, the
    // warning colour and the minus sign.
    const bool cotisation = mouvement.sens == SensEpargne::cotisation;
    QLabel* arrow = gras(cotisation ? QStringLiteral("↑") : QStringLiteral("↓"), TextRole::titleMedium,
        cotisation ? AppColors::success : AppColors::warning);
    QFont arrowFont = arrow->font();
    arrowFont.setPixelSize(18);
    arrow->setFont(arrowFont);
    row->addWidget(arrow, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->addWidget(gras(mouvement.institution, TextRole::titleSmall));
    QStringList parts;
    parts << (mouvement.openingBalance ? QStringLiteral("Déjà cotisé avant l’application")
            : cotisation               ? QStringLiteral("Cotisation")
                                       : QStringLiteral("Retrait"));
    parts << mouvement.recordedAt.toString(QStringLiteral("dd/MM"));
    if (mouvement.fromTill)
        parts << QStringLiteral("caisse du jour");
    if (mouvement.recordedByLabel && !mouvement.recordedByLabel->isEmpty())
        parts << *mouvement.recordedByLabel;
    QLabel* detail = styledLabel(parts.join(QStringLiteral(" · ")), TextRole::bodySmall, AppColors::onSurfaceVariant);
    detail->setObjectName(QStringLiteral("detail-") + mouvement.id);
    texts->addWidget(detail);
    auto* chips = new QHBoxLayout;
    // The two chips are independent, so a movement can carry both, one or none.
    if (mouvement.cancelled)
        chips->addWidget(new StatusChip(QStringLiteral("Annulée"), AppColors::error));
    if (mouvement.enAttente)
        chips->addWidget(new StatusChip(QStringLiteral("À transmettre au serveur"), AppColors::offline));
    chips->addStretch();
    texts->addLayout(chips);
    if (mouvement.note && !mouvement.note->isEmpty()) {
        QLabel* note = styledLabel(*mouvement.note, TextRole::bodySmall);
        note->setWordWrap(true);
        texts->addWidget(note);
    }
    row->addLayout(texts, 1);

    auto* right = new QVBoxLayout;
    QLabel* amount
        = gras((cotisation ? QString() : QStringLiteral("− ")) + formatMoneyWhole(mouvement.amount, mouvement.currency),
            TextRole::titleMedium, {}, QFont::ExtraBold);
    QFont amountFont = amount->font();
    // A cancelled movement stays in the list with its amount struck through.
    amountFont.setStrikeOut(mouvement.cancelled);
    amount->setFont(amountFont);
    amount->setObjectName(QStringLiteral("montant-") + mouvement.id);
    right->addWidget(amount, 0, Qt::AlignRight);
    // A movement already cancelled or still waiting to be sent has no cancel button. Otherwise an
    // opening balance has one on any day, and other movements only on the day they were recorded:
    // a contribution from yesterday has none, an opening balance from last month has one. This is
    // decided when the tile is drawn, so a button shown before midnight stays until the next
    // render().
    if (!mouvement.cancelled && !mouvement.enAttente && (mouvement.openingBalance || estDuJour(mouvement.recordedAt))) {
        auto* cancel = new QPushButton(QStringLiteral("Annuler"));
        cancel->setObjectName(QStringLiteral("annuler-epargne-") + mouvement.id);
        cancel->setProperty("variant", "text");
        cancel->setCursor(Qt::PointingHandCursor);
        connect(cancel, &QPushButton::clicked, this, [this, mouvement] { annuler(mouvement); });
        right->addWidget(cancel, 0, Qt::AlignRight);
    }
    right->addStretch();
    row->addLayout(right);
    card->body()->addLayout(row);
    return card;
}

#include "moc_epargne_screen.cpp"
