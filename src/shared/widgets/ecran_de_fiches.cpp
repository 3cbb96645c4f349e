/*
 * Runs a searchable list of records, with matches from other shops that can be copied into this
 * one. The constructor builds the fixed parts (bar, search field, menu, floating button) and
 * demarrer then draws the body and starts the first load. The coroutines read or refresh data,
 * store it in shared members such as m_shown, m_others and m_message, and call dessiner, which
 * rebuilds the body from them. Their waits go through a ScreenGuard, as the screen may close
 * meanwhile. Signals mark the end of loads, filters, searches and copies.
 */
#include "shared/widgets/ecran_de_fiches.h"

#include "core/formatting/phone_formatter.h"
#include "core/providers/core_providers.h"
#include "core/time/clock.h"
#include "design/app_spacing.h"
#include "design/app_theme.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/bouton_flottant.h"
#include "shared/widgets/corps_d_ecran.h"
#include "shared/widgets/liste_en_colonnes.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

// Derives the texts and object names from the two forms of a noun: "client" and "clients" give the
// title "Clients", the search field "recherche-client" and the list "liste-clients". The wording
// is masculine ("Nouveau", "Aucun"), so a feminine noun needs those fields replaced afterwards.
TextesDeFiches textesDeFiches(const QString& cleEcran, const QString& singulier, const QString& pluriel)
{
    TextesDeFiches t;
    t.cleEcran = cleEcran;
    t.cleRecherche = QStringLiteral("recherche-") + singulier;
    t.titre = pluriel.left(1).toUpper() + pluriel.mid(1);
    t.titreDesactives = t.titre + QStringLiteral(" désactivés");
    t.voirDesactives = QStringLiteral("Voir les ") + pluriel + QStringLiteral(" désactivés");
    t.revenirActifs = QStringLiteral("Revenir aux ") + pluriel + QStringLiteral(" actifs");
    t.nouvelle = QStringLiteral("Nouveau ") + singulier;
    t.cleNouvelle = QStringLiteral("nouveau-") + singulier;
    t.horsLigne = QStringLiteral("Hors ligne — affichage des ") + pluriel + QStringLiteral(" en cache.");
    t.cleMessage = QStringLiteral("message-liste-") + pluriel;
    t.aucune = QStringLiteral("Aucun ") + singulier + QStringLiteral(" ne correspond.");
    t.cleVide = QStringLiteral("liste-") + pluriel + QStringLiteral("-vide");
    t.cleListe = QStringLiteral("liste-") + pluriel;
    t.cleAilleurs = pluriel + QStringLiteral("-autres-boutiques");
    // Ends with a hyphen because blocAilleurs appends the record's id, which gives each button its
    // own name.
    t.cleAjouter = QStringLiteral("ajouter-") + singulier + QLatin1Char('-');
    t.echecCopie = QStringLiteral("Le ") + singulier + QStringLiteral(" n’a pas pu être ajouté. Réessayez.");
    return t;
}

// Leaves the body empty: nothing is drawn or read until demarrer is called.
EcranDeFiches::EcranDeFiches(ProviderContainer& container, QVariant shop, TextesDeFiches textes, QWidget* parent)
    : QWidget(parent), m_container(container), m_textes(std::move(textes))
{
    setObjectName(m_textes.cleEcran);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(QString());
    m_refresh = m_bar->addAction(appIcon(AppIcon::refresh, AppColors::onSurface), QStringLiteral("Synchroniser"));
    m_refresh->setObjectName(QStringLiteral("synchroniser"));
    connect(m_refresh, &QToolButton::clicked, this, [this] { load(); });
    // Without this option there is no toggle button, hence the test of m_toggle in dessiner.
    if (m_textes.avecBascule) {
        m_toggle = m_bar->addAction(appIcon(AppIcon::personOff, AppColors::onSurface), QString());
        m_toggle->setObjectName(QStringLiteral("basculer-desactives"));
        connect(m_toggle, &QToolButton::clicked, this, [this] { toggleDeactivatedView(); });
    }
    layout->addWidget(m_bar);

    auto* searchRow = new QWidget;
    auto* searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(16, 8, 16, 8);
    m_search = new QLineEdit;
    m_search->setObjectName(m_textes.cleRecherche);
    m_search->setPlaceholderText(QStringLiteral("Rechercher par nom ou téléphone"));
    m_search->setAccessibleName(QStringLiteral("Rechercher par nom ou téléphone"));
    m_search->addAction(appIcon(AppIcon::search, AppColors::onSurfaceVariant), QLineEdit::LeadingPosition);
    searchLayout->addWidget(m_search);
    layout->addWidget(searchRow);

    m_bodyLayout = new QVBoxLayout;
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_bodyLayout, 1);

    if (m_textes.section) {
        auto* menu = new MenuPrincipal(container, std::move(shop), *m_textes.section);
        // Coming back from a screen opened by the menu reloads the list, which may have changed
        // there.
        menu->setOnReturn([this] { load(); });
        layout->addWidget(menu);
    }

    // A child of the screen but in no layout, so it floats over the list; buildList leaves room
    // for it.
    m_fab = new BoutonFlottant(appIcon(m_textes.iconeNouvelle, AppColors::onPrimary), m_textes.nouvelle, this);
    m_fab->setObjectName(m_textes.cleNouvelle);
    connect(m_fab, &QPushButton::clicked, this, [this] { ouvrirNouvelleFiche(); });

    // The timer comes from the container's clock, so the typing pause follows that clock.
    m_searchTimer = clockOf(container).createTimer(this);
    m_searchTimer->setSingleShot(true);
    // The request number is taken when the timer fires, not when the key is pressed, so only
    // searches really started get one.
    connect(m_searchTimer, &ClockTimer::timeout, this,
        [this] { rechercherAilleurs(m_pendingTerm, m_otherShopsSearch.begin()); });
    // The local list follows every keystroke; the other shops are asked once typing pauses.
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        applyLocalFilter();
        planifierRechercheAilleurs();
    });
}

void EcranDeFiches::demarrer()
{
    dessiner();
    // From the event loop: a read that ends without waiting would otherwise finish inside the constructor,
    // before anyone could hear chargementTermine.
    QTimer::singleShot(0, this, [this] { load(); });
}

// Shows what is stored locally first, then refreshes and reads the local data again.
// chargementTermine is emitted whether the refresh worked or not.
QCoro::Task<> EcranDeFiches::load()
{
    const ScreenGuard guard(this);
    m_loading = true;
    m_message.reset();
    dessiner();
    auto filtering = applyLocalFilter();
    co_await guard(filtering);
    // Loading ends with the first local read: the busy indicator does not wait for the refresh.
    m_loading = false;
    dessiner();

    bool failed = false;
    try {
        auto refreshing = rafraichir();
        co_await guard(refreshing);
    } catch (const std::exception&) {
        failed = true;
    }
    // After a failure the list from the first read stays, with the offline message above it; after
    // a success a second read brings in what the refresh changed.
    if (failed) {
        m_message = m_textes.horsLigne;
        dessiner();
    } else {
        auto again = applyLocalFilter();
        co_await guard(again);
    }
    emit chargementTermine();
}

// Reads the local records matching the search text and the current view. filtreApplique is emitted
// even when the read failed.
QCoro::Task<> EcranDeFiches::applyLocalFilter()
{
    const ScreenGuard guard(this);
    std::optional<QVariantList> found;
    try {
        auto reading = lireLocal(m_search->text(), m_deactivatedView);
        found = co_await guard(reading);
    } catch (const std::exception&) {
    }
    // No value means the read failed, and the former list is kept; an empty list is a real answer
    // and replaces it.
    if (found) {
        m_shown = *found;
        dessiner();
    }
    emit filtreApplique();
}

// Called at each text change and when the view is switched. Two characters are needed after
// trimming: "a " clears the other shops' results, "an" starts the timer.
void EcranDeFiches::planifierRechercheAilleurs()
{
    // Stopping first makes the delay count from the last keystroke.
    m_searchTimer->stop();
    const QString term = m_search->text().trimmed();
    // Searches already under way are outdated before anything else, so a late answer to an older
    // term cannot bring its results back.
    m_otherShopsSearch.outdateAll();
    if (term.size() < 2 || m_deactivatedView) {
        // Redrawn only if there was something to remove, since this runs on each keystroke.
        if (!m_others.isEmpty()) {
            m_others.clear();
            dessiner();
        }
        return;
    }
    m_pendingTerm = term;
    m_searchTimer->start(delaiRechercheAilleursMs);
}

QCoro::Task<> EcranDeFiches::rechercherAilleurs(QString term, quint64 request)
{
    const ScreenGuard guard(this);
    auto searching = chercherAilleurs(term);
    const QVariantList found = co_await guard(searching);
    // A newer request or a change of text came during the wait: the results are dropped, and
    // rechercheAilleursTerminee is not emitted for them.
    if (!m_otherShopsSearch.isLatest(request))
        co_return;
    m_others = found;
    dessiner();
    emit rechercheAilleursTerminee();
}

QCoro::Task<> EcranDeFiches::toggleDeactivatedView()
{
    const ScreenGuard guard(this);
    // Switched before the calls below, which all read it. Entering the deactivated view clears the
    // other shops' results; leaving it searches them again for the text still in the field.
    m_deactivatedView = !m_deactivatedView;
    planifierRechercheAilleurs();
    dessiner();
    auto filtering = applyLocalFilter();
    co_await guard(filtering);
}

QCoro::Task<> EcranDeFiches::ouvrirFiche(QVariant fiche)
{
    // When choisir takes the record, the screen opens nothing and leaves the list as it is.
    if (choisir(fiche))
        co_return;
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const ScreenGuard guard(this);
    auto opening = navigator->push(ecranDeFiche(fiche));
    co_await guard(opening);
    // The record may have been changed on its own screen, so the list is read again on return.
    load();
}

QCoro::Task<> EcranDeFiches::ouvrirNouvelleFiche()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const ScreenGuard guard(this);
    auto opening = navigator->push(ecranNouvelleFiche());
    const QVariant result = co_await guard(opening);
    // The order matters: choisir is offered only a real record. Leaving the form without one does
    // nothing, and a record that choisir does not take leads to a reload.
    if (estUneFiche(result) && !choisir(result))
        load();
}

// Copies a record from another shop into this one. copieTerminee is emitted on failure, when the
// copy is chosen, and after the list is filtered again, but not for a repeated request.
QCoro::Task<> EcranDeFiches::ajouterDepuisAilleurs(QVariant other)
{
    const QString id = decrireAilleurs(other).id;
    // A second click on the same record while its copy runs is ignored. The id stays in the set
    // after a success and is removed after a failure, so that the user can try again.
    if (m_copies.contains(id))
        co_return;
    m_copies.insert(id);
    const ScreenGuard guard(this);
    std::optional<QVariant> created;
    try {
        auto copying = copier(other);
        created = co_await guard(copying);
    } catch (const std::exception&) {
    }
    if (!created) {
        m_copies.remove(id);
        annoncer(m_textes.echecCopie);
        emit copieTerminee();
        co_return;
    }
    // Matched by id, not by position, because a search may have replaced m_others during the copy.
    m_others.removeIf([&](const QVariant& o) { return decrireAilleurs(o).id == id; });
    // If the copy is taken as the choice, neither the message nor the redraw is needed.
    if (choisir(*created)) {
        emit copieTerminee();
        co_return;
    }
    annoncer(decrireAilleurs(other).titre + QStringLiteral(" est ajouté à cette boutique."));
    // Takes the copied record out of the other shops' panel at once, before the local read puts it
    // in the list.
    dessiner();
    auto filtering = applyLocalFilter();
    co_await guard(filtering);
    emit copieTerminee();
}

// Without a navigator around the screen the message is simply dropped.
void EcranDeFiches::annoncer(const QString& text)
{
    if (Navigator* navigator = Navigator::of(this))
        navigator->showSnackBar({ text, {}, {}, 4000 });
}

// Updates the bar and the floating button in place and builds the body anew. The search field is
// outside the body, so its text, cursor and focus survive each redraw.
void EcranDeFiches::dessiner()
{
    m_bar->setTitle(m_deactivatedView ? m_textes.titreDesactives : m_textes.titre);
    m_refresh->setEnabled(!m_loading);
    if (m_toggle) {
        m_toggle->setIcon(appIcon(m_deactivatedView ? m_textes.iconeActifs : AppIcon::personOff, AppColors::onSurface));
        m_toggle->setToolTip(m_deactivatedView ? m_textes.revenirActifs : m_textes.voirDesactives);
    }
    m_fab->setVisible(!m_deactivatedView);

    // The old body is deleted later, not here, which matters when the redraw comes from one of its
    // own buttons.
    QVBoxLayout* body = nouveauCorps(m_bodyLayout, m_body);
    for (QWidget* bloc : blocsDEnTete()) {
        // A block with nothing to say is null, as blocMessage and blocAilleurs return, and takes
        // no place.
        if (bloc)
            body->addWidget(bloc);
    }
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    body->addWidget(divider);
    body->addWidget(buildList(), 1);
}

QWidget* EcranDeFiches::blocMessage() const
{
    if (!m_message)
        return nullptr;
    auto* message = new QLabel(*m_message);
    message->setObjectName(m_textes.cleMessage);
    setTextColor(message, AppColors::error);
    message->setContentsMargins(16, 0, 16, 0);
    return message;
}

// The returned holder becomes the block's parent, so the caller has only the holder to place.
QWidget* EcranDeFiches::avecMarges(QWidget* bloc)
{
    auto* holder = new QWidget;
    auto* l = new QVBoxLayout(holder);
    l->setContentsMargins(16, 0, 16, 0);
    l->addWidget(bloc);
    return holder;
}

// The busy indicator shows only while there are no records; a reload over a filled list leaves its
// cards visible.
QWidget* EcranDeFiches::buildList()
{
    if (m_shown.isEmpty()) {
        if (m_loading) {
            auto* holder = new QWidget;
            auto* l = new QVBoxLayout(holder);
            l->addWidget(new BusyIndicator(32, AppColors::primary), 0, Qt::AlignCenter);
            return holder;
        }
        auto* empty = new QLabel(
            m_deactivatedView ? QStringLiteral("Aucune fiche désactivée ne correspond.") : m_textes.aucune);
        empty->setObjectName(m_textes.cleVide);
        empty->setAlignment(Qt::AlignCenter);
        return empty;
    }
    ListeEnColonnes::Options options;
    // Called for the room needed under the floating button; the sides are then set to 8.
    options.padding = listPaddingUnderFab(this, m_textes.section.has_value());
    options.padding.setLeft(8);
    options.padding.setRight(8);
    options.spacing = 4;
    // The card callback keeps its own copy, so its indexes still match the count given to the list
    // after m_shown changes.
    const QList<QVariant> shown = m_shown;
    auto* list = new ListeEnColonnes(
        int(shown.size()), [this, shown](int i) { return carte(shown.at(i)); }, options);
    list->setObjectName(m_textes.cleListe);
    return list;
}

QWidget* EcranDeFiches::blocAilleurs()
{
    // Stays out of the deactivated view even if results are still held.
    if (m_others.isEmpty() || m_deactivatedView)
        return nullptr;
    auto* panel = new QFrame;
    panel->setObjectName(m_textes.cleAilleurs);
    // The selector names the panel, so its background and rounded corners do not spread to the
    // labels inside.
    panel->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 12px; }")
                             .arg(m_textes.cleAilleurs, m_textes.fondAilleurs.name()));
    auto* lines = new QVBoxLayout(panel);
    lines->setContentsMargins(12, 8, 12, 8);
    auto* title = new QLabel(QStringLiteral("Dans vos autres boutiques"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    lines->addWidget(title);
    // At most three records are listed: with 5 found, three rows appear and the line below says
    // "Et 2 autre(s)".
    for (int i = 0; i < std::min<qsizetype>(3, m_others.size()); ++i) {
        // Copied for the button's handler, since m_others may hold other records by the time of
        // the click.
        const QVariant other = m_others.at(i);
        const FicheAilleurs fiche = decrireAilleurs(other);
        auto* row = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        texts->addWidget(new QLabel(fiche.titre));
        texts->addWidget(new QLabel(formatPhoneForDisplay(fiche.phone) + QStringLiteral(" · ") + fiche.shopName));
        row->addLayout(texts, 1);
        auto* add = new QPushButton(QStringLiteral("Ajouter"));
        add->setObjectName(m_textes.cleAjouter + fiche.id);
        add->setFlat(true);
        connect(add, &QPushButton::clicked, this, [this, other] { ajouterDepuisAilleurs(other); });
        row->addWidget(add);
        lines->addLayout(row);
    }
    if (m_others.size() > 3) {
        auto* more = new QLabel(QStringLiteral("Et ") + QString::number(m_others.size() - 3)
            + QStringLiteral(" autre(s) : précisez la recherche."));
        more->setWordWrap(true);
        more->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::onSurface.name()));
        lines->addWidget(more);
    }
    return avecMarges(panel);
}

#include "moc_ecran_de_fiches.cpp"
