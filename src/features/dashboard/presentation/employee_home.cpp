/*
 * Draws the home of an employee from a ContenuAccueilEmploye, in one pass and from top to bottom.
 * The helpers build each panel from plain values and keep no state, and the actions are functions
 * given by the caller, so no navigation is decided here. The same moment feeds the greeting, the
 * till line and the tip, which keeps them in agreement. After construction only the shortcut grid
 * still changes, when its width crosses the limit between one and two columns.
 */
#include "features/dashboard/presentation/employee_home.h"

#include "design/app_icons.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/styled_label.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

// Gives the label back so that naming fits inside the addWidget call that places it.
QLabel* nommeEmployeeHome(QLabel* l, const QString& name)
{
    l->setObjectName(name);
    return l;
}

QWidget* salutation(const std::optional<QString>& nom, const QString& boutique, const QDateTime& moment)
{
    auto* panneau = new QFrame;
    panneau->setObjectName(QStringLiteral("accueil-employe-salutation"));
    // The selector by object name keeps the background and rounded corners on the panel itself; a
    // bare rule would also reach the labels inside it.
    panneau->setStyleSheet(QStringLiteral("#accueil-employe-salutation { background: %1; border-radius: 16px; }")
                               .arg(AppColors::primary.name()));
    auto* r = new QHBoxLayout(panneau);
    r->setContentsMargins(18, 16, 18, 16);
    auto* l = new QVBoxLayout;
    l->setSpacing(4);
    QLabel* date = nommeEmployeeHome(
        styledLabel(dateDuJour(moment).toUpper(), TextRole::labelMedium, QColor(255, 255, 255, 200)),
        QStringLiteral("accueil-employe-date"));
    l->addWidget(date);
    // With a name the greeting continues with a comma and the name; without one it ends with an
    // exclamation mark.
    const QString bonjour = salutationDuMoment(moment) + (nom ? QStringLiteral(", ") + *nom : QStringLiteral(" !"));
    QLabel* grand = nommeEmployeeHome(
        styledLabel(bonjour, TextRole::headlineSmall, Qt::white), QStringLiteral("accueil-employe-bonjour"));
    l->addWidget(grand);
    const int heure = moment.time().hour();
    // The evening wish runs across midnight, hence the "or": 18:00 to 4:59 gives "Bonne soirée",
    // 5:00 to 17:59 gives "Belle journée".
    const QString souhait
        = (heure >= 18 || heure < 5 ? QStringLiteral("Bonne soirée à ") : QStringLiteral("Belle journée à ")) + boutique
        + u'.';
    l->addWidget(nommeEmployeeHome(styledLabel(souhait, TextRole::bodyMedium, QColor(255, 255, 255, 220)),
        QStringLiteral("accueil-employe-souhait")));
    r->addLayout(l, 1);
    auto* icone = new QLabel;
    icone->setPixmap(appIcon(AppIcon::storefront, Qt::white, 36).pixmap(36, 36));
    r->addWidget(icone, 0, Qt::AlignVCenter);
    return panneau;
}

// Chooses the wording, colour and icon of one of three states first, then builds a single card
// from them. The whole card runs `ouvrir` when tapped, whatever the state.
QWidget* etatDeLaCaisse(const EtatCaisse& etat, const QDateTime& moment, const std::function<void()>& ouvrir)
{
    QString titre, ligne;
    QColor couleur;
    AppIcon icone;
    // Open is tested first, so a till known to be open is shown as open even while a check with
    // the server is still marked as running.
    if (etat.ouverte) {
        titre = QStringLiteral("Caisse ouverte");
        // The opening time may be unknown; the detail line then stays empty.
        ligne = etat.ouverteA ? caisseOuverteDepuis(*etat.ouverteA, moment) : QString();
        couleur = AppColors::primary;
        icone = AppIcon::lockOpen;
    } else if (etat.enVerification) {
        titre = QStringLiteral("Caisse du jour");
        ligne = QStringLiteral("Vérification auprès du serveur…");
        couleur = AppColors::neutralGrey;
        icone = AppIcon::hourglass;
    } else {
        titre = QStringLiteral("Caisse fermée");
        ligne = QStringLiteral("Ouvrez-la avant votre première vente.");
        couleur = AppColors::offline;
        icone = AppIcon::pointOfSale;
    }
    auto* carte = new CarteATaper(ouvrir);
    carte->setObjectName(QStringLiteral("accueil-employe-caisse"));
    carte->setStyleSheet(QStringLiteral("#accueil-employe-caisse { border: 1px solid %1; }")
                             .arg(etat.enVerification ? AppColors::outlineVariant.name() : couleur.name()));
    auto* r = new QHBoxLayout;
    auto* i = new QLabel;
    i->setPixmap(appIcon(icone, couleur, 28).pixmap(28, 28));
    r->addWidget(i);
    auto* t = new QVBoxLayout;
    t->addWidget(nommeEmployeeHome(
        styledLabel(titre, TextRole::titleMedium, couleur), QStringLiteral("accueil-employe-caisse-titre")));
    t->addWidget(
        nommeEmployeeHome(styledLabel(ligne, TextRole::bodySmall), QStringLiteral("accueil-employe-caisse-detail")));
    r->addLayout(t, 1);
    // The chevron and the "Ouvrir" button exclude each other: the button appears only for a till
    // that is closed and not being checked, so nobody is invited to open a till whose state is
    // still awaited.
    if (etat.ouverte || etat.enVerification) {
        auto* chevron = new QLabel;
        chevron->setPixmap(appIcon(AppIcon::chevronRight, AppColors::neutralGrey, 20).pixmap(20, 20));
        r->addWidget(chevron);
    }
    carte->body()->addLayout(r);
    if (!etat.ouverte && !etat.enVerification) {
        auto* bouton = new QPushButton(QStringLiteral("Ouvrir"));
        bouton->setObjectName(QStringLiteral("accueil-employe-ouvrir-caisse"));
        // The lambda holds its own copy of the function: `ouvrir` is a reference that may be gone
        // by the time of the click.
        QObject::connect(bouton, &QPushButton::clicked, bouton, [ouvrir] { ouvrir(); });
        carte->body()->addWidget(bouton, 0, Qt::AlignRight);
    }
    return carte;
}

QWidget* conseil(const QString& texte)
{
    auto* panneau = new QFrame;
    panneau->setObjectName(QStringLiteral("accueil-employe-conseil"));
    panneau->setStyleSheet(QStringLiteral("#accueil-employe-conseil { background: #FDF3E2; border-radius: 12px; }"));
    auto* r = new QHBoxLayout(panneau);
    r->setContentsMargins(14, 12, 14, 12);
    auto* i = new QLabel;
    i->setPixmap(appIcon(AppIcon::lightbulb, AppColors::tertiary, 24).pixmap(24, 24));
    r->addWidget(i, 0, Qt::AlignTop);
    auto* l = new QVBoxLayout;
    l->addWidget(styledLabel(QStringLiteral("CONSEIL DU JOUR"), TextRole::labelSmall, AppColors::tertiary));
    l->addWidget(
        nommeEmployeeHome(styledLabel(texte, TextRole::bodyMedium), QStringLiteral("accueil-employe-conseil-texte")));
    r->addLayout(l, 1);
    return panneau;
}

// Builds one shortcut tile. The principal one has a dark background, so its icon and both texts
// turn white along with it; changing one of these colours alone would make the tile hard to read.
QWidget* raccourci(AppIcon icone, const QString& titre, const QString& sousTitre, std::function<void()> action,
    bool principal, const QString& name)
{
    auto* tuile = new CarteATaper(std::move(action));
    tuile->setObjectName(name);
    if (principal)
        tuile->setStyleSheet(QStringLiteral("#%1 { background: #3D7A5C; border: none; }").arg(name));
    const QColor texte = principal ? QColor(Qt::white) : AppColors::onSurface;
    auto* i = new QLabel;
    i->setPixmap(appIcon(icone, principal ? QColor(Qt::white) : AppColors::primary, 26).pixmap(26, 26));
    tuile->body()->addWidget(i);
    tuile->body()->addWidget(styledLabel(titre, TextRole::titleSmall, texte));
    tuile->body()->addWidget(
        styledLabel(sousTitre, TextRole::bodySmall, principal ? QColor(255, 255, 255, 210) : AppColors::neutralGrey));
    return tuile;
}

} // namespace

RaccourcisEmploye::RaccourcisEmploye(QList<QWidget*> tuiles, QWidget* parent)
    : QWidget(parent), m_tuiles(std::move(tuiles))
{
    setObjectName(QStringLiteral("accueil-employe-raccourcis"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(12);
    for (QWidget* t : m_tuiles)
        t->setParent(this);
    // Any width from 300 up would do here: it lays the tiles out in two columns at once, before
    // the first resize event brings the real width.
    disposer(2000);
}

void RaccourcisEmploye::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    disposer(event->size().width());
}

// Works again only when the number of columns changes, so dragging from 500 to 400 pixels costs
// nothing. m_colonnes starts at 0, which no width gives, so the first call does lay out the tiles.
void RaccourcisEmploye::disposer(int width)
{
    const int colonnes = colonnesPour(width);
    if (colonnes == m_colonnes)
        return;
    m_colonnes = colonnes;
    // The cast holds because the constructor installs a QGridLayout on this widget.
    auto* grid = static_cast<QGridLayout*>(layout());
    // The tiles leave the grid before they are placed again; otherwise each would keep its old
    // cell as well as the new one.
    for (QWidget* t : m_tuiles)
        grid->removeWidget(t);
    // Row and column follow from the index: tile 3 goes to row 1, column 1 with two columns, and
    // to row 3, column 0 with one.
    for (int i = 0; i < m_tuiles.size(); ++i)
        grid->addWidget(m_tuiles.at(i), i / colonnes, i % colonnes);
    grid->setColumnStretch(0, 1);
    // With one column, the second must lose its stretch, or the empty column would still take half
    // the width.
    grid->setColumnStretch(1, colonnes == 2 ? 1 : 0);
}

EmployeeHome::EmployeeHome(ContenuAccueilEmploye c, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("accueil-employe"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(14);
    l->addWidget(salutation(c.nom, c.boutique, c.moment));
    // Adding the banner to the layout makes it a child of this home, which then deletes it.
    if (c.banniere)
        l->addWidget(c.banniere);
    // Without a till state the card is left out entirely; the "Caisse du jour" shortcut below
    // still leads to the same action.
    if (c.caisse)
        l->addWidget(etatDeLaCaisse(*c.caisse, c.moment, c.caisseDuJour));
    l->addWidget(conseil(conseilDuJour(c.moment)));
    l->addWidget(styledLabel(QStringLiteral("Vos raccourcis"), TextRole::titleMedium));
    l->addWidget(new RaccourcisEmploye({
        raccourci(AppIcon::pointOfSale, QStringLiteral("Nouvelle vente"), QStringLiteral("Encaisser un client"),
            c.nouvelleVente, true, QStringLiteral("raccourci-nouvelle-vente")),
        raccourci(AppIcon::banknotes, QStringLiteral("Caisse du jour"), QStringLiteral("Ouvrir, compter, clôturer"),
            c.caisseDuJour, false, QStringLiteral("raccourci-caisse")),
        raccourci(AppIcon::gridView, QStringLiteral("Catalogue"), QStringLiteral("Produits et prix"), c.catalogue,
            false, QStringLiteral("raccourci-catalogue")),
        raccourci(AppIcon::people, QStringLiteral("Clients"), QStringLiteral("Crédits et fidèles"), c.clients, false,
            QStringLiteral("raccourci-clients")),
    }));
    auto* note = new QHBoxLayout;
    auto* i = new QLabel;
    i->setPixmap(appIcon(AppIcon::info, AppColors::neutralGrey, 18).pixmap(18, 18));
    note->addWidget(i);
    note->addWidget(
        styledLabel(QStringLiteral("Les chiffres de la boutique sont réservés au propriétaire et au gérant."),
            TextRole::bodySmall, AppColors::neutralGrey),
        1);
    l->addLayout(note);
}

#include "moc_employee_home.cpp"
