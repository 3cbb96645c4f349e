/*
 * Draws a staff screen for one month or year and keeps it in step with the device and the server.
 * charger starts both readings under one request number; a reading comes back as a function that
 * stores the period in the subclass, and it is called only while its number is still the latest.
 * redessiner then rebuilds the body from m_chargement, m_erreur and aUnMois. Changes of period,
 * filter or data end in that rebuild, so the state has to be set before it is called.
 */
#include "features/expense/presentation/ecran_du_mois.h"

#include "core/providers/core_providers.h"
#include "design/app_icons.h"
#include "design/app_spacing.h"
#include "design/app_theme.h"
#include "features/expense/domain/attendance.h"
#include "platform/errors/app_errors.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/barre_d_attente.h"
#include "shared/widgets/bouton_flottant.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/ecran_suivi.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/relecture_automatique.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/selecteur_de_periode.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/zone_defilante.h"

#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

namespace {

// Reduces a date to the first day of its period so that periods compare with ==: 17 May 2024 gives
// 1 May 2024 for a month and 1 January 2024 for a year.
QDate premierJour(const QDate& jour, EcranDuMois::Periode periode)
{
    return QDate(jour.year(), periode == EcranDuMois::Periode::annee ? 1 : jour.month(), 1);
}

} // namespace

EcranDuMois::EcranDuMois(ProviderContainer& container, Shop shop, bool mine, const QString& objectName,
    const QString& titre, QWidget* parent, Periode periode)
    : QWidget(parent), m_container(container), m_shop(std::move(shop)), m_mine(mine), m_periode(periode)
{
    setObjectName(objectName);
    m_mois = premierJour(clockOf(container).now().toLocalTime().date(), m_periode);
    auto* layout = colonneDEcran(this);
    m_barre = new AppBar(titre);
    m_boutonFiltre = new HistoryFilterButton(false, [this] { filtrer(); });
    layout->addWidget(m_barre);
    // The filter button sits on the right of the title bar.
    m_barre->layout()->addWidget(m_boutonFiltre);
    m_corps = corpsDEcran(layout)->parentWidget();
    layout->addWidget(new MenuPrincipal(container, QVariant::fromValue(m_shop), SectionMenu::plus));

    // The first load waits for the event loop, once the screen is whole: the reading calls its overrides.
    m_relecture = suivreLEcran(
        this, container, [this] { charger(); }, [this] { return m_chargement || estOccupe(); },
        [this] {
            if (relitAuTick())
                relireDepuisLeTelephone();
        });
}

EcranDuMois::~EcranDuMois()
{
    // The timed re-read is stopped first, since its callbacks capture this and would call virtuals
    // of a subclass that is already destroyed by now.
    m_relecture->arreter();
}

QString EcranDuMois::cle() const
{
    return m_periode == Periode::annee ? QString::number(m_mois.year()) : moisDe(m_mois);
}

bool EcranDuMois::estLaPeriodeCourante() const
{
    return m_mois == premierJour(clockOf(m_container).now().toLocalTime().date(), m_periode);
}

QCoro::Task<> EcranDuMois::charger()
{
    const ScreenGuard guard(this);
    const QString cleLue = cle();
    // Only the latest reading shows: one of another month, or of this one begun earlier, ends unseen.
    const quint64 demande = m_reading.begin();
    m_chargement = true;
    m_erreur.reset();
    redessiner();
    // The device's copy shows at once, unless the server has already answered.
    auto serveurArrive = std::make_shared<bool>(false);
    // The lambda is a coroutine that can outlive this statement, so it takes its values as
    // parameters, which are copied into its frame; captures would die with the temporary closure.
    [](EcranDuMois* ecran, QString cleLue, quint64 demande, std::shared_ptr<bool> arrive) -> QCoro::Task<> {
        const ScreenGuard guard(ecran);
        auto lecture = ecran->lireEnCache(cleLue);
        const Application appliquer = co_await guard(lecture);
        // The copy is dropped when there is none, when the server has answered first, or when a
        // newer reading has begun.
        if (!appliquer || *arrive || !ecran->m_reading.isLatest(demande))
            co_return;
        appliquer();
        // With a copy to show, the loading state ends here although the server's reading is still
        // under way.
        ecran->m_chargement = false;
        ecran->redessiner();
    }(this, cleLue, demande, serveurArrive);

    std::optional<QString> echec;
    Application appliquer;
    try {
        auto lecture = lire(cleLue);
        appliquer = co_await guard(lecture);
    } catch (const StateError& error) {
        echec = error.message();
    } catch (const std::exception&) {
        // An empty text marks a failure with no message of its own; it is replaced below by
        // echecDeChargement.
        echec = QString();
    }
    *serveurArrive = true;
    if (m_reading.isLatest(demande)) {
        if (echec) {
            m_erreur = echec->isEmpty() ? echecDeChargement() : *echec;
            // The month is forgotten too, the device's copy included, because redessiner shows the
            // error only when there is no month.
            oublierLeMois();
        } else if (appliquer) {
            appliquer();
        }
        m_chargement = false;
        redessiner();
    }
    // Sent for a superseded reading as well, whose result was not applied to the screen.
    emit chargementTermine();
}

QCoro::Task<> EcranDuMois::relireDepuisLeTelephone()
{
    const ScreenGuard guard(this);
    const QString cleLue = cle();
    // Uses current, not begin: this reading must not cancel a server reading under way, yet it
    // gives up if another one starts while it waits.
    const quint64 demande = m_reading.current();
    auto lecture = lireEnCache(cleLue);
    const Application appliquer = co_await guard(lecture);
    if (!m_reading.isLatest(demande))
        co_return;
    if (appliquer) {
        appliquer();
        redessiner();
    } else if (chargerSansCopie() && !m_chargement) {
        // No copy on the device: a full reading starts only for screens that ask for it, and not
        // over one that is still loading.
        charger();
    }
}

void EcranDuMois::changerDeMois(int pas)
{
    // m_mois is a first day, so addMonths has no day to clamp: 1 March less one month is 1
    // February.
    montrerLeMois(m_periode == Periode::annee ? m_mois.addYears(pas) : m_mois.addMonths(pas));
}

void EcranDuMois::montrerLeMois(const QDate& premier)
{
    m_mois = premierJour(premier, m_periode);
    m_position.revenirEnHaut();
    // Forgotten before charger, whose first redraw would otherwise show the old period's content
    // under the new period's name.
    oublierLeMois();
    charger();
}

void EcranDuMois::setFiltre(const FiltreHistorique& filtre)
{
    m_filtre = filtre;
    m_position.revenirEnHaut();
    redessiner();
}

QCoro::Task<> EcranDuMois::filtrer()
{
    const ScreenGuard guard(this);
    auto ouverture = ouvrirFiltreHistorique(this, m_filtre, statutsDuFiltre(), employesDuFiltre(), libelleDuStatut());
    const std::optional<FiltreHistorique> choisi = co_await guard(ouverture);
    if (choisi)
        setFiltre(*choisi);
}

void EcranDuMois::afficherMessage(const QString& message)
{
    if (Navigator* navigator = Navigator::of(this))
        navigator->showSnackBar({ message, {}, {}, 4000, true });
}

QLabel* EcranDuMois::ajouterFiltreEtVide(
    QVBoxLayout* liste, int affiches, int total, const QString& videDeLaPeriode, const QString& videDuFiltre)
{
    if (m_filtre.estActif())
        liste->addWidget(new BandeauFiltre(affiches, total, [this] { setFiltre(FiltreHistorique()); }));
    // Shown 0 of 5 gives the filter's text; 0 of 0 gives the period's text, or nothing when that
    // is empty.
    if (affiches > 0 || (total == 0 && videDeLaPeriode.isEmpty()))
        return nullptr;
    QLabel* vide
        = styledLabel(total == 0 ? videDeLaPeriode : videDuFiltre, TextRole::bodyMedium, AppColors::neutralGrey);
    if (total > 0)
        vide->setObjectName(QStringLiteral("filtre-vide"));
    vide->setAlignment(Qt::AlignCenter);
    liste->addWidget(vide);
    return vide;
}

QPushButton* EcranDuMois::ajouterBoutonFlottant(const QString& texte, const QIcon& icon, const QString& objectName)
{
    m_flottant = new BoutonFlottant(icon, texte, this);
    m_flottant->setObjectName(objectName);
    return m_flottant;
}

void EcranDuMois::ajouterActionDuGerant(
    const QString& texte, const QIcon& icon, const QString& objectName, std::function<void()> action)
{
    if (m_mine)
        return;
    connect(ajouterBoutonFlottant(texte, icon, objectName), &QPushButton::clicked, this, std::move(action));
}

void EcranDuMois::redessiner()
{
    m_boutonFiltre->setActif(m_filtre.estActif());
    if (m_contenu) {
        // Hidden at once but deleted later, because the redraw may come from a click on a button
        // inside this very content, whose handler is still running.
        m_contenu->hide();
        m_contenu->deleteLater();
    }
    const auto pas = [this](int pas) { changerDeMois(pas); };
    SelecteurDePeriode* selecteur = nullptr;
    if (m_periode == Periode::annee) {
        selecteur = new SelecteurDePeriode(QStringLiteral("Année ") + QString::number(m_mois.year()), pas,
            !estLaPeriodeCourante(), QStringLiteral("Année précédente"), QStringLiteral("Année suivante"));
        selecteur->setObjectName(QStringLiteral("selecteur-d-annee"));
    } else {
        selecteur = new SelecteurDeMois(m_mois, pas, !estLaPeriodeCourante());
        selecteur->setObjectName(QStringLiteral("selecteur-de-mois"));
    }

    if (m_chargement && !aUnMois()) {
        // No layout has taken the selector in this branch, so nothing else would free it.
        delete selecteur;
        auto* boite = auCentre(new BusyIndicator(36, AppColors::primary));
        m_contenu = boite;
    } else if (!m_erreur || aUnMois()) {
        // A month on hand wins over an error: after a failed load, a copy read at a tick is shown
        // although m_erreur is still set. Without either, only the header and the selector appear.
        auto* interieur = new QWidget;
        auto* liste = new QVBoxLayout(interieur);
        // Room at the end of the list for the floating button, when the screen has one.
        liste->setContentsMargins(QMargins(16, 12, 16, 16) + (m_flottant ? listPaddingUnderFab(this) : QMargins()));
        liste->setSpacing(8);
        remplirEnTete(liste);
        liste->addWidget(selecteur);
        if (aUnMois())
            remplirContenu(liste);
        liste->addStretch();
        QScrollArea* scroll = zoneDefilante(interieur);
        scroll->setObjectName(QStringLiteral("mois-liste"));
        // Redrawn at every sync tick: the month stays where the user scrolled to.
        m_position.suivre(scroll);
        m_contenu = scroll;
    } else {
        auto* boite = new QWidget;
        auto* colonne = new QVBoxLayout(boite);
        colonne->setContentsMargins(16, 12, 16, 16);
        colonne->addWidget(selecteur);
        QLabel* texte = styledLabel(*m_erreur, TextRole::bodyLarge, AppColors::onSurfaceVariant);
        texte->setObjectName(QStringLiteral("mois-erreur"));
        texte->setAlignment(Qt::AlignCenter);
        colonne->addStretch();
        colonne->addWidget(texte);
        colonne->addStretch();
        m_contenu = boite;
    }
    m_corps->layout()->addWidget(m_contenu);
}

#include "moc_ecran_du_mois.cpp"
