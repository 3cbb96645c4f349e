/*
 * Shows the commissions of a month: a total, the rule in words, then one card per employee with
 * the amounts behind the figure. The amounts arrive ready in the month's lines; this code filters
 * and formats them but does not compute a commission. The drawing methods read m_moisCharge and
 * the current filter. The one action, regler, opens a dialog for a new rate, sends it to the
 * repository and reloads the month so that the cards show the result.
 */
#include "features/expense/presentation/commissions_screen.h"
#include "core/formatting/taux_format.h"
#include "core/validation/nombre_saisi.h"
#include "design/app_theme.h"
#include "features/expense/presentation/initiale_du_nom.h"

#include "core/formatting/money_format.h"
#include "core/network/offline_guard.h"
#include "design/app_icons.h"
#include "features/expense/data/commission_repository.h"
#include "features/expense/data/staff_providers.h"
#include "features/expense/domain/montant_saisi.h"
#include "features/expense/presentation/dialogue_de_saisie.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/carte_heros.h"
#include "shared/widgets/ligne_montant.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/status_chip.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/tuile_avatar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Built from a plain RGB value, for which QColor ignores the alpha part and gives an opaque
// colour.
const QColor pale { 0xF3F6F4 };

// Works on a copy of the label's font and sets it back, which keeps its size and family. The same
// label is returned, so the call can be nested inside addWidget.
QLabel* gras(QLabel* label)
{
    QFont fonte = label->font();
    fonte.setBold(true);
    label->setFont(fonte);
    return label;
}

} // namespace

CommissionsScreen::CommissionsScreen(ProviderContainer& container, Shop shop, bool mine, QWidget* parent)
    : EcranDUnMois(container, std::move(shop), mine, QStringLiteral("commissions-screen"),
        mine ? QStringLiteral("Ma commission") : QStringLiteral("Commissions"), parent)
{
    redessiner();
}

QString CommissionsScreen::echecDeChargement() const
{
    return QStringLiteral("Impossible de charger les commissions. Réessayez.");
}

// Not a coroutine itself: it hands over the repository's task. m_mine goes along with the request,
// and this class does no narrowing to the user of its own.
QCoro::Task<std::optional<MoisDeCommissions>> CommissionsScreen::lireLeMoisEnCache(QString cle)
{
    return m_container.read(commissionRepositoryProvider).moisEnCache(m_shop.id, cle, m_mine);
}

// The arguments come in another order than in the cached read, and the organization is needed as
// well.
QCoro::Task<MoisDeCommissions> CommissionsScreen::lireLeMois(QString cle)
{
    return m_container.read(commissionRepositoryProvider).mois(m_mine, cle, m_shop.organizationId, m_shop.id);
}

QList<LigneCommission> CommissionsScreen::visibles() const
{
    QList<LigneCommission> lignes;
    if (!m_moisCharge)
        return lignes;
    const FiltreHistorique& f = filtre();
    // Without a status filter this is an empty string, which matches none of the tests below, so
    // no line is dropped by status.
    const QString sorte = f.statut.value_or(QString());
    for (const LigneCommission& ligne : m_moisCharge->employees) {
        if (f.employe && ligne.employeeId != *f.employe)
            continue;
        // The three values split on rate and commission, not on the number of sales. A rate of 5
        // with a commission of 1200 is "avec", a rate of 5 with 0 is "sans-vente", and a rate of 0
        // with 0 is "sans-taux".
        if (sorte == QLatin1String("avec") && !(ligne.commission > 0))
            continue;
        if (sorte == QLatin1String("sans-vente") && !(ligne.rate > 0 && !(ligne.commission > 0)))
            continue;
        if (sorte == QLatin1String("sans-taux") && ligne.rate > 0)
            continue;
        lignes.append(ligne);
    }
    return lignes;
}

// The keys must stay equal to the ones tested in visibles(); the labels can change freely.
QList<OptionFiltre> CommissionsScreen::statutsDuFiltre() const
{
    return { { QStringLiteral("avec"), QStringLiteral("Avec commission") },
        { QStringLiteral("sans-vente"), QStringLiteral("Sans vente") },
        { QStringLiteral("sans-taux"), QStringLiteral("Sans taux") } };
}

QList<OptionFiltre> CommissionsScreen::employesDuFiltre() const
{
    return m_moisCharge ? employesDesLignes(m_moisCharge->employees) : QList<OptionFiltre>();
}

// Expects a loaded month, which it dereferences at once.
void CommissionsScreen::remplirContenu(QVBoxLayout* liste)
{
    const MoisDeCommissions& mois = *m_moisCharge;
    auto* heros
        = new CarteHeros(m_mine ? QStringLiteral("Ma commission du mois") : QStringLiteral("Commissions du mois"),
            formatMoneyWhole(mois.totalDesCommissions(), mois.currency),
            QStringLiteral("Calculée automatiquement, rien à saisir"), appIcon(AppIcon::percent, Qt::white));
    heros->setObjectName(QStringLiteral("commissions-total"));
    liste->addWidget(heros);
    QLabel* regle = styledLabel(
        QStringLiteral("Le taux de chaque employé × le BÉNÉFICE réalisé sur ses ventes du mois (prix de vente moins "
                       "prix d’achat, retours déduits ; les ventes annulées ne comptent pas). Un produit sans prix "
                       "d’achat n’est pas compté. Les ventes du propriétaire ne donnent pas de commission."),
        TextRole::bodySmall, AppColors::neutralGrey);
    regle->setWordWrap(true);
    liste->addWidget(regle);
    const QList<LigneCommission> lignes = visibles();
    // Passes the filtered and the full counts along with two texts, one for a month without
    // employees and one for a filter that matches none.
    ajouterFiltreEtVide(liste, int(lignes.size()), int(mois.employees.size()),
        QStringLiteral("Aucun employé à afficher."), QStringLiteral("Aucun employé ne correspond à ce filtre."));
    for (const LigneCommission& ligne : lignes)
        liste->addWidget(carte(ligne, mois.currency));
}

// Reads from top to bottom like the calculation: sales, returns, net, margin, the sentence that
// explains the result, then the rate.
QWidget* CommissionsScreen::carte(const LigneCommission& ligne, const QString& currency)
{
    auto* carte = new Carte;
    carte->setObjectName(QStringLiteral("commission-") + ligne.employeeId);
    QVBoxLayout* corps = carte->body();
    auto* tete = new QHBoxLayout;
    tete->setSpacing(12);
    tete->addWidget(new TuileAvatar(initialeDuNom(ligne.employeeName), 40));
    auto* nom = new QVBoxLayout;
    nom->addWidget(gras(styledLabel(ligne.employeeName, TextRole::titleMedium)));
    nom->addWidget(styledLabel(
        QString::number(ligne.salesCount) + QStringLiteral(" vente(s)"), TextRole::bodySmall, AppColors::neutralGrey));
    tete->addLayout(nom, 1);
    tete->addWidget(
        gras(styledLabel(formatMoneyWhole(ligne.commission, currency), TextRole::titleMedium, AppColors::success)), 0,
        Qt::AlignTop);
    corps->addLayout(tete);
    if (ligne.returned > 0)
        corps->addWidget(new LigneMontant(QStringLiteral("Dont rapportés"), formatMoneyWhole(ligne.returned, currency),
            {}, false, AppColors::neutralGrey));
    // When a margin is known, the net sales turn grey so that the margin stands out as the base of
    // the commission. Without one, the net keeps the default colour and the margin row is absent.
    corps->addWidget(new LigneMontant(QStringLiteral("Ventes nettes"), formatMoneyWhole(ligne.net, currency), {}, false,
        ligne.margin ? AppColors::neutralGrey : QColor()));
    if (ligne.margin)
        corps->addWidget(new LigneMontant(QStringLiteral("Marge réalisée"), formatMoneyWhole(*ligne.margin, currency),
            QStringLiteral("ce que ces ventes ont rapporté, moins leur prix d’achat"), true));
    // Both screens say that the margin of these lines is not counted; only the employees' screen
    // also asks for the purchase price to be filled in.
    if (ligne.uncostedLines > 0) {
        auto* puce
            = new StatusChip(QString::number(ligne.uncostedLines) + QStringLiteral(" ligne(s) sans prix d’achat : ")
                    + (m_mine ? QStringLiteral("leur marge n’est pas comptée")
                              : QStringLiteral("renseignez-le, leur marge n’est pas comptée")),
                AppColors::offline);
        puce->setObjectName(QStringLiteral("sans-cout-") + ligne.employeeId);
        corps->addWidget(puce, 0, Qt::AlignLeft);
    }
    auto* calcul = new QFrame;
    // A plain QFrame does not paint its Window colour by itself; without this call the palette set
    // below would have no visible effect.
    calcul->setAutoFillBackground(true);
    QPalette fond = calcul->palette();
    fond.setColor(QPalette::Window, pale);
    calcul->setPalette(fond);
    calcul->setObjectName(QStringLiteral("calcul-") + ligne.employeeId);
    auto* dansCalcul = new QVBoxLayout(calcul);
    QLabel* phrase = styledLabel(phraseDeCalcul(ligne, currency, m_mine), TextRole::bodyMedium);
    phrase->setWordWrap(true);
    phrase->setObjectName(QStringLiteral("calcul-texte"));
    dansCalcul->addWidget(phrase);
    corps->addWidget(calcul);
    auto* fin = new QHBoxLayout;
    if (ligne.rate > 0)
        fin->addWidget(new StatusChip(
            QStringLiteral("Taux : ") + formatPercent(ligne.rate, PercentRounding::shortest), AppColors::filterBlue));
    else
        fin->addWidget(new StatusChip(QStringLiteral("Aucun taux réglé"), AppColors::offline));
    fin->addStretch();
    // The rate can be set only from the employees' screen and for the current period, in line with
    // the dialog's text: a new rate counts from this month on and past months keep theirs.
    if (!m_mine && estLaPeriodeCourante()) {
        auto* bouton = new QPushButton(QStringLiteral("Régler le taux"));
        bouton->setObjectName(QStringLiteral("regler-taux-") + ligne.employeeId);
        bouton->setProperty("variant", QStringLiteral("text"));
        // The line is copied into the handler, since the list it comes from is gone by the time of
        // the click.
        connect(bouton, &QPushButton::clicked, this, [this, ligne] { regler(ligne); });
        fin->addWidget(bouton);
    }
    corps->addLayout(fin);
    return carte;
}

// Gives the rate typed, or nothing when the text is not a number or lies outside 0 to 100, both
// ends included: "0" gives 0, a valid rate, while "101" gives nothing. Test the result with
// has_value, not by its amount.
std::optional<double> CommissionsScreen::tauxLu(const QString& texte)
{
    const std::optional<double> lu = lireNombreSaisi(texte);
    if (!lu || *lu < 0 || *lu > 100)
        return std::nullopt;
    return lu;
}

QCoro::Task<> CommissionsScreen::regler(LigneCommission ligne)
{
    const ScreenGuard guard(this);
    DialogueDeSaisie dialogue;
    dialogue.titre = QStringLiteral("Taux de ") + ligne.employeeName;
    ChampDeDialogue champ;
    champ.libelle = QStringLiteral("Pourcentage du bénéfice réalisé");
    champ.cle = QStringLiteral("commission-taux");
    champ.initial = texteDuTaux(ligne.rate, QLatin1Char('.'));
    champ.aide = QStringLiteral("0 = aucune commission. Ce taux s’applique à partir de ce mois-ci : les mois passés "
                                "gardent le leur.");
    champ.suffixe = QStringLiteral("%");
    champ.decimal = true;
    dialogue.champs = { champ };
    dialogue.non = QStringLiteral("Annuler");
    dialogue.oui = QStringLiteral("Enregistrer");
    dialogue.cleOui = QStringLiteral("commission-taux-valider");
    // The same reading decides whether the dialog may be confirmed and what is sent later.
    // value(0) gives an empty text, not an error, if the list has no entry.
    dialogue.accepte = [](const QStringList& textes) { return tauxLu(textes.value(0)).has_value(); };
    auto ouverture = DialogueASaisir::demander(this, dialogue);
    const std::optional<QStringList> saisi = co_await guard(ouverture);
    if (!saisi)
        co_return;
    // Dereferenced without a test: this relies on the dialog returning only texts that the accepte
    // condition has passed. If that condition is loosened, this line needs a check.
    const double taux = *tauxLu(saisi->value(0));
    try {
        auto envoi = m_container.read(commissionRepositoryProvider)
                         .changerLeTaux(ligne.employeeId, m_shop.organizationId, taux);
        co_await guard(envoi);
    } catch (const std::exception& error) {
        afficherMessage(messageOuRepli(error, QStringLiteral("Le taux n’a pas pu être enregistré.")));
        // Leaves before the reload, so the card keeps the rate it showed.
        co_return;
    }
    // The task is kept in a named variable so that it lives until the wait is over.
    auto relecture = charger();
    co_await guard(relecture);
}

#include "moc_commissions_screen.cpp"
