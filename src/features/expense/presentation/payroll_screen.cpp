/*
 * Shows one shop's month of pay: a total, a card of salary expenses tied to no employee when there
 * are some, and one card per employee kept by the filter. The overrides tell the base class how to
 * read a month and how to fill the list. An action that changes data marks one id busy in
 * m_occupe, sends its request to the payroll repository, has the month read again, then clears the
 * id; each change of m_occupe redraws the screen. Setting pay and attaching an expense share
 * envoyerPuisRelire for this, while establishing a payslip runs its own sequence because it goes
 * on to open the result.
 */
#include "features/expense/presentation/payroll_screen.h"
#include "core/formatting/taux_format.h"
#include "design/app_theme.h"
#include "features/expense/presentation/initiale_du_nom.h"

#include "core/formatting/money_format.h"
#include "core/network/offline_guard.h"
#include "core/validation/nombre_saisi.h"
#include "design/app_icons.h"
#include "features/expense/data/payroll_repository.h"
#include "features/expense/data/staff_providers.h"
#include "features/expense/domain/attendance.h"
#include "features/expense/domain/payslip_pdf.h"
#include "features/expense/presentation/dialogue_de_choix.h"
#include "features/expense/presentation/dialogue_de_saisie.h"
#include "features/expense/presentation/leaves_screen.h"
#include "features/expense/presentation/payslip_screen.h"
#include "platform/errors/app_errors.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/carte_heros.h"
#include "shared/widgets/ligne_montant.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/status_chip.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/tuile_avatar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// A QColor built from a plain RGB number ignores the alpha byte, so these six digits give an
// opaque colour.
const QColor vertPale { 0xE8F2EC };
// U+2212 is the typographic minus sign. The text is put in front of the advances whatever their
// amount, so a total of zero carries it too.
const QString moins = QStringLiteral("\u2212 ");

// font() returns a copy, so the bold version has to be set back on the label. Returning the same
// label lets the call wrap styledLabel inside addWidget.
QLabel* grasPayroll(QLabel* label)
{
    QFont fonte = label->font();
    fonte.setBold(true);
    label->setFont(fonte);
    return label;
}

QWidget* fond(QWidget* w, const QColor& couleur)
{
    // A child widget does not paint its own background by default in Qt; without this flag the
    // palette colour set below would not appear.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, couleur);
    w->setPalette(p);
    return w;
}

// A value for a field: whole numbers without decimals, others in the plain form with a point.
QString sansDecimale(double valeur)
{
    // 1500.0 takes this branch and gives "1500"; 2.5 differs from its truncated value and goes on
    // to the line below, which gives "2.5".
    if (valeur == std::trunc(valeur))
        return QString::number(qint64(valeur));
    // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 comes out as 0.3,
    // not 0.30000000000000004.
    return QString::number(valeur, 'g', 15);
}

// The button is created without a parent and gets one when its layout is attached to a card. A
// filled button leaves the "variant" property unset; `cle` becomes the object name by which the
// button can be found.
QPushButton* boutonPayroll(const QString& texte, const QString& cle, bool plein)
{
    auto* b = new QPushButton(texte);
    b->setObjectName(cle);
    if (!plein)
        b->setProperty("variant", QStringLiteral("outlined"));
    return b;
}

} // namespace

PayrollScreen::PayrollScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : EcranDUnMois(container, std::move(shop), false, QStringLiteral("payroll-screen"), QStringLiteral("Paie"), parent)
{
    // This first drawing belongs in this constructor: while the base class is being built, virtual
    // calls do not reach the overrides defined here.
    redessiner();
}

QString PayrollScreen::echecDeChargement() const
{
    return QStringLiteral("Impossible de charger la paie. Réessayez.");
}

// The loaded month's currency wins over the shop's, so dialogs label amounts in the same currency
// as the cards, which are drawn with the month's own.
QString PayrollScreen::devise() const
{
    return m_moisCharge ? m_moisCharge->currency : m_shop.currency;
}

QCoro::Task<std::optional<MoisDePaie>> PayrollScreen::lireLeMoisEnCache(QString cle)
{
    return m_container.read(payrollRepositoryProvider).paieEnCache(m_shop.id, cle);
}

// Returns the repository's task without awaiting it, so a failure reaches whoever awaits the task
// instead of being handled here. This read takes the organization as well as the shop, unlike the
// cached one.
QCoro::Task<MoisDePaie> PayrollScreen::lireLeMois(QString cle)
{
    return m_container.read(payrollRepositoryProvider).paie(m_shop.organizationId, m_shop.id, cle);
}

// These codes must stay equal to those listed in statutsDuFiltre, because visibles compares the
// two as text; remplirContenu also counts the paid payslips by this code. A payslip in any status
// other than paid counts as "arretee".
QString PayrollScreen::statutDeLaLigne(const LigneDePaie& ligne)
{
    if (!ligne.payslip)
        return QStringLiteral("a-arreter");
    return ligne.payslip->status == StatutFiche::payee ? QStringLiteral("payee") : QStringLiteral("arretee");
}

// Compares the net frozen in the payslip with the live net of the same line. Only an established
// payslip can be redone, so a missing or paid one gives no warning. When both the figures and the
// leave have changed, the message about the figures is the one given.
std::optional<QString> PayrollScreen::avertissement(const LigneDePaie& ligne)
{
    if (!ligne.payslip || ligne.payslip->status != StatutFiche::etablie)
        return std::nullopt;
    // The sign does not matter, since a net that rose is as outdated as one that fell. A payslip
    // at 1000.00 against a live net of 1000.01 differs by 0.01 and warns; against 1000.003 it does
    // not.
    const double ecart = ligne.payslip->netToPay - ligne.netToPay;
    // A hair above 0.004 is only the double's rounding of two nets that differ by 0.004.
    if (std::abs(ecart) > 0.004 + 1e-9)
        return QStringLiteral("Les chiffres ont changé depuis l’arrêt de la fiche : refaites-la.");
    if (ligne.leaveChangedSinceEstablished)
        return QStringLiteral("Les congés ont changé depuis l’arrêt de la fiche : refaites-la.");
    return std::nullopt;
}

std::optional<double> PayrollScreen::lireSaisie(const QString& texte)
{
    // Only finite decimals: "nan" or "inf" are not numbers here.
    return lireNombreSaisi(texte);
}

QString PayrollScreen::libelleDeCommission(double rate)
{
    // Written as a negated comparison so that NaN gives the plain label too, along with zero and
    // negative rates.
    if (!(rate > 0))
        return QStringLiteral("Commission");
    return QStringLiteral("Commission (") + formatPercent(rate, PercentRounding::centsKept) + QLatin1Char(')');
}

// Keeps the order of the month's lines. The two criteria add up: with an employee and a status
// both chosen, a line must match both. An unset criterion lets each line through, and without a
// loaded month the list is empty.
QList<LigneDePaie> PayrollScreen::visibles() const
{
    QList<LigneDePaie> lignes;
    if (!m_moisCharge)
        return lignes;
    const FiltreHistorique& f = filtre();
    for (const LigneDePaie& ligne : m_moisCharge->employees) {
        if (f.employe && ligne.employeeId != *f.employe)
            continue;
        if (f.statut && statutDeLaLigne(ligne) != *f.statut)
            continue;
        lignes.append(ligne);
    }
    return lignes;
}

QList<OptionFiltre> PayrollScreen::statutsDuFiltre() const
{
    return { { QStringLiteral("a-arreter"), QStringLiteral("À arrêter") },
        { QStringLiteral("arretee"), QStringLiteral("Arrêtées") },
        { QStringLiteral("payee"), QStringLiteral("Payées") } };
}

QList<OptionFiltre> PayrollScreen::employesDuFiltre() const
{
    return m_moisCharge ? employesDesLignes(m_moisCharge->employees) : QList<OptionFiltre>();
}

// Needs a loaded month, since m_moisCharge is dereferenced without a test. The total and the paid
// count cover the whole month whatever the filter; the filter narrows the employee cards further
// down and nothing else.
void PayrollScreen::remplirContenu(QVBoxLayout* liste)
{
    const MoisDePaie& mois = *m_moisCharge;
    int payees = 0;
    for (const LigneDePaie& l : mois.employees)
        payees += statutDeLaLigne(l) == QLatin1String("payee") ? 1 : 0;
    const QString sousTitre = mois.employees.isEmpty()
        ? QStringLiteral("Aucun employé")
        : QString::number(payees) + QStringLiteral(" fiche(s) payée(s) sur ") + QString::number(mois.employees.size());
    auto* heros = new CarteHeros(QStringLiteral("À payer pour ") + libelleDuMoisDePaie(mois.month),
        formatMoneyWhole(mois.totalDesNets(), mois.currency), sousTitre, appIcon(AppIcon::wallet, Qt::white));
    heros->setObjectName(QStringLiteral("paie-total"));
    liste->addWidget(heros);
    QLabel* explication = styledLabel(QStringLiteral("Salaire de base + commission − avances déjà versées. Arrêtez la "
                                                     "fiche de chaque employé, puis payez le net."),
        TextRole::bodySmall, AppColors::neutralGrey);
    explication->setWordWrap(true);
    liste->addWidget(explication);
    if (!mois.unlinkedSalaryExpenses.isEmpty())
        liste->addWidget(sansEmploye(mois));
    // Both sizes are passed on because an empty list has two causes with different messages: a
    // shop without employees, or a filter that matches none of them. A null result means there was
    // no empty message to wrap.
    const QList<LigneDePaie> lignes = visibles();
    if (QLabel* vide = ajouterFiltreEtVide(liste, int(lignes.size()), int(mois.employees.size()),
            QStringLiteral("Aucun employé. Ajoutez-en dans Administration pour préparer leur paie."),
            QStringLiteral("Aucun employé ne correspond à ce filtre.")))
        vide->setWordWrap(true);
    for (const LigneDePaie& ligne : lignes)
        liste->addWidget(tuile(ligne, mois.currency));
}

QWidget* PayrollScreen::sansEmploye(const MoisDePaie& mois)
{
    auto* carte = new QFrame;
    carte->setObjectName(QStringLiteral("paie-sans-employe"));
    fond(carte, AppColors::offlineBackground);
    auto* corps = new QVBoxLayout(carte);
    QLabel* titre = grasPayroll(styledLabel(formatMoneyWhole(mois.totalSansEmploye(), mois.currency)
            + QStringLiteral(" de dépenses Salaire ne sont rattachées à aucun employé"),
        TextRole::titleSmall, AppColors::offline));
    titre->setWordWrap(true);
    corps->addWidget(titre);
    QLabel* texte
        = styledLabel(QStringLiteral("La paie ne les voit pas : si vous payez le net en plus, l’employé serait "
                                     "payé deux fois et la dépense comptée deux fois. Rattachez chacune à son "
                                     "employé : elle devient son avance et se retient sur sa fiche."),
            TextRole::bodySmall);
    texte->setWordWrap(true);
    corps->addWidget(texte);
    for (const SalaireSansEmploye& depense : mois.unlinkedSalaryExpenses) {
        // The parts that exist are joined, so a missing date or an empty note leaves no stray
        // separator. The amount is the one part that is always there.
        QStringList parts;
        if (depense.recordedAt)
            parts << depense.recordedAt->toString(QStringLiteral("dd/MM"));
        parts << formatAmountWhole(depense.amount) + QLatin1Char(' ') + deviseEcrite(mois.currency);
        if (depense.note && !depense.note->isEmpty())
            parts << *depense.note;
        auto* rangee = new QHBoxLayout;
        QLabel* ligne = styledLabel(parts.join(QStringLiteral(" · ")), TextRole::bodyMedium);
        ligne->setWordWrap(true);
        // Caps the row at two lines of text plus two pixels, so a long note cannot stretch the
        // card.
        ligne->setMaximumHeight(ligne->fontMetrics().lineSpacing() * 2 + 2);
        rangee->addWidget(ligne, 1);
        QPushButton* attacher
            = boutonPayroll(QStringLiteral("Rattacher"), QStringLiteral("rattacher-") + depense.expenseId, false);
        // With nothing busy, m_occupe is empty and an empty optional differs from any id, so the
        // button is enabled. It is disabled while this very expense is being attached, because
        // rattacher passes the expense's id as the busy one.
        attacher->setEnabled(m_occupe != depense.expenseId);
        // The expense is captured by value: the button must not depend on the month's data, which
        // a new reading can replace before the click.
        connect(attacher, &QPushButton::clicked, this, [this, depense] { rattacher(depense); });
        rangee->addWidget(attacher);
        corps->addLayout(rangee);
    }
    return carte;
}

// `ligne` refers to an element of a list local to remplirContenu, gone once the drawing is done.
// Anything a click needs later is therefore copied into its lambda.
QWidget* PayrollScreen::tuile(const LigneDePaie& ligne, const QString& currency)
{
    const auto argent = [&currency](double montant) { return formatMoneyWhole(montant, currency); };
    auto* carte = new Carte;
    carte->setObjectName(QStringLiteral("paie-") + ligne.employeeId);
    QVBoxLayout* corps = carte->body();
    auto* tete = new QHBoxLayout;
    tete->setSpacing(12);
    tete->addWidget(new TuileAvatar(initialeDuNom(ligne.employeeName), 40));
    tete->addWidget(grasPayroll(styledLabel(ligne.employeeName, TextRole::titleMedium)), 1);
    const std::optional<ResumeFiche>& fiche = ligne.payslip;
    if (!fiche)
        tete->addWidget(new StatusChip(QStringLiteral("À arrêter"), AppColors::neutralGrey));
    else if (fiche->status == StatutFiche::payee)
        tete->addWidget(new StatusChip(QStringLiteral("Payée"), AppColors::primary));
    else
        tete->addWidget(new StatusChip(QStringLiteral("Arrêtée"), AppColors::offline));
    corps->addLayout(tete);
    corps->addWidget(new LigneMontant(QStringLiteral("Salaire de base"), argent(ligne.baseSalary)));
    corps->addWidget(new LigneMontant(libelleDeCommission(ligne.commissionRate), argent(ligne.commission)));
    corps->addWidget(new LigneMontant(QStringLiteral("Avances versées"), moins + argent(ligne.advancesTotal)));
    auto* net = new QFrame;
    fond(net, vertPale);
    auto* dansNet = new QVBoxLayout(net);
    dansNet->addWidget(
        new LigneMontant(QStringLiteral("Net à payer"), argent(ligne.netToPay), {}, true, AppColors::primary));
    corps->addWidget(net);
    // The excess is shown apart from the net, because the net line alone would not tell that more
    // was advanced than was due.
    if (ligne.advancesExcess > 0) {
        QLabel* exces = styledLabel(
            QStringLiteral("Les avances dépassent le dû de ") + argent(ligne.advancesExcess) + QLatin1Char('.'),
            TextRole::bodySmall, AppColors::offline);
        exces->setWordWrap(true);
        corps->addWidget(exces);
    }
    QString presence = QStringLiteral("Présence : ") + QString::number(ligne.days) + QStringLiteral(" jour(s) · ")
        + dureeEnHeures(ligne.minutes);
    if (ligne.unfinished >= 1)
        presence += QStringLiteral(" · ") + QString::number(ligne.unfinished) + QStringLiteral(" non terminée(s)");
    auto* rangeePresence = new QHBoxLayout;
    auto* horloge = new QLabel;
    horloge->setPixmap(appIcon(AppIcon::clock, AppColors::neutralGrey).pixmap(14, 14));
    rangeePresence->addWidget(horloge);
    rangeePresence->addWidget(styledLabel(presence, TextRole::bodySmall, AppColors::neutralGrey), 1);
    corps->addLayout(rangeePresence);
    if (const std::optional<QString> alerte = avertissement(ligne)) {
        QLabel* refaire = styledLabel(*alerte, TextRole::bodySmall, AppColors::offline);
        refaire->setObjectName(QStringLiteral("paie-a-refaire"));
        refaire->setWordWrap(true);
        corps->addWidget(refaire);
    }
    auto* actions = new QHBoxLayout;
    // The card is busy when m_occupe holds this employee's id, and the flag then disables each of
    // its buttons below. Other employees' cards stay usable.
    const bool actif = m_occupe != ligne.employeeId;
    QList<QPushButton*> boutons;
    // Without a payslip the card offers to establish one; an established one can be redone or
    // opened for payment; a paid one can just be viewed. Establishing and redoing are the same
    // call to etablir.
    if (!fiche || fiche->status == StatutFiche::etablie) {
        QPushButton* b = boutonPayroll(fiche ? QStringLiteral("Refaire la fiche") : QStringLiteral("Arrêter la fiche"),
            QStringLiteral("paie-etablir-") + ligne.employeeId, true);
        // The returned task is dropped on purpose: a QCoro task starts when called and runs on
        // without being held. Its parameters are taken by value, so they live in the coroutine and
        // survive the redrawing of this card.
        connect(b, &QPushButton::clicked, this, [this, ligne] { etablir(ligne); });
        boutons << b;
    }
    if (fiche) {
        QPushButton* b = boutonPayroll(
            fiche->status == StatutFiche::payee ? QStringLiteral("Voir la fiche") : QStringLiteral("Voir et payer"),
            QStringLiteral("paie-voir-") + ligne.employeeId, false);
        const QString id = fiche->id;
        connect(b, &QPushButton::clicked, this, [this, id] { ouvrirLaFiche(id); });
        boutons << b;
    }
    // In the current period the compensation can be set even when the payslip is paid. In another
    // period the button disappears once the payslip is paid.
    if (estLaPeriodeCourante() || !fiche || fiche->status != StatutFiche::payee) {
        QPushButton* b
            = boutonPayroll(QStringLiteral("Rémunération"), QStringLiteral("paie-regler-") + ligne.employeeId, false);
        connect(b, &QPushButton::clicked, this, [this, ligne] { regler(ligne); });
        boutons << b;
    }
    QPushButton* conges
        = boutonPayroll(QStringLiteral("Congés"), QStringLiteral("paie-conges-") + ligne.employeeId, false);
    const QString employeId = ligne.employeeId;
    connect(conges, &QPushButton::clicked, this, [this, employeId] {
        if (Navigator* navigator = Navigator::of(this))
            navigator->push(new LeavesScreen(m_container, m_shop, false, employeId));
    });
    boutons << conges;
    for (QPushButton* b : boutons) {
        b->setEnabled(actif);
        actions->addWidget(b);
    }
    actions->addStretch();
    corps->addLayout(actions);
    return carte;
}

// One slot serves both kinds of id, employee and expense, and the buttons read it while they are
// being built. That is why a change has to be followed by a redraw.
void PayrollScreen::occuper(std::optional<QString> id)
{
    m_occupe = std::move(id);
    redessiner();
}

void PayrollScreen::signaler(const std::exception& error, const QString& repli)
{
    afficherMessage(messageOuRepli(error, repli));
}

// The function is held by value in the coroutine, so the ids captured by the caller stay alive
// until the request ends. The request must finish before the month is read again, or the cards
// could show the figures from before the change. An exception from either step is reported with
// the same fallback, and the code after the handler frees the card in both cases.
QCoro::Task<> PayrollScreen::envoyerPuisRelire(QString id, std::function<QCoro::Task<>()> envoyer, QString repli)
{
    const ScreenGuard guard(this);
    occuper(id);
    try {
        auto envoi = envoyer();
        co_await guard(envoi);
        auto relecture = charger();
        co_await guard(relecture);
    } catch (const std::exception& error) {
        signaler(error, repli);
    }
    occuper(std::nullopt);
    emit actionTerminee();
}

QCoro::Task<> PayrollScreen::etablir(LigneDePaie ligne)
{
    const ScreenGuard guard(this);
    occuper(ligne.employeeId);
    try {
        auto envoi
            = m_container.read(payrollRepositoryProvider).etablir(m_shop.organizationId, ligne.employeeId, cle());
        // The payslip's id is known only from this answer, which is why the month is read and the
        // payslip opened after it.
        const FicheDePaie fiche = co_await guard(envoi);
        auto relecture = charger();
        co_await guard(relecture);
        // The card stays busy while the payslip is open.
        auto ouverture = ouvrirLaFiche(fiche.id);
        co_await guard(ouverture);
    } catch (const std::exception& error) {
        signaler(error, QStringLiteral("La fiche n’a pas pu être arrêtée."));
    }
    occuper(std::nullopt);
    emit actionTerminee();
}

// Waits for the payslip screen to be left and then reads the month again, because the payslip may
// have been paid or redone there. Without a navigator it returns at once and nothing is read.
QCoro::Task<> PayrollScreen::ouvrirLaFiche(QString payslipId)
{
    const ScreenGuard guard(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto ouverture = navigator->push(new PayslipScreen(m_container, m_shop, payslipId, false));
    co_await guard(ouverture);
    auto relecture = charger();
    co_await guard(relecture);
}

QCoro::Task<> PayrollScreen::regler(LigneDePaie ligne)
{
    const ScreenGuard guard(this);
    DialogueDeSaisie dialogue;
    dialogue.titre = QStringLiteral("Rémunération de ") + ligne.employeeName;
    ChampDeDialogue salaire;
    salaire.libelle = QStringLiteral("Salaire de base mensuel (") + deviseEcrite(devise()) + QLatin1Char(')');
    salaire.cle = QStringLiteral("paie-salaire-base");
    // A zero salary opens as an empty field, and leaving it empty means unchanged, so validating
    // the dialog untouched does not send a new zero. The rate below follows the same rule.
    salaire.initial = ligne.baseSalary != 0 ? sansDecimale(ligne.baseSalary) : QString();
    salaire.aide = QStringLiteral("Vide = inchangé. 0 = aucun salaire de base.");
    salaire.decimal = true;
    ChampDeDialogue taux;
    taux.libelle = QStringLiteral("Commission sur le bénéfice réalisé");
    taux.cle = QStringLiteral("paie-taux");
    taux.initial = ligne.commissionRate != 0 ? sansDecimale(ligne.commissionRate) : QString();
    taux.aide = QStringLiteral("Vide = inchangé. 0 = aucune commission.");
    taux.suffixe = QStringLiteral("%");
    taux.decimal = true;
    // The answers come back in this order: index 0 is the salary and index 1 the rate, as read
    // below.
    dialogue.champs = { salaire, taux };
    dialogue.texte = QStringLiteral("Ces réglages valent à partir de ce mois-ci : les mois passés gardent les leurs.");
    dialogue.non = QStringLiteral("Annuler");
    dialogue.oui = QStringLiteral("Enregistrer");
    dialogue.cleOui = QStringLiteral("paie-regler-valider");
    auto ouverture = DialogueASaisir::demander(this, dialogue);
    const std::optional<QStringList> saisi = co_await guard(ouverture);
    if (!saisi)
        co_return;
    const std::optional<double> base = lireSaisie(saisi->value(0));
    const std::optional<double> rate = lireSaisie(saisi->value(1));
    // None means unchanged and zero is a real value. Typing 0 for the salary and nothing for the
    // rate gives base = 0 and no rate, so the request is sent; two empty fields send nothing.
    if (!base && !rate)
        co_return;
    // Both ends of the rate are accepted, 0 and 100 included; 100.5 or a salary of -1 is refused.
    // The test comes before the request, so a refused entry neither marks the card busy nor
    // reaches the repository.
    if ((rate && (*rate < 0 || *rate > 100)) || (base && *base < 0)) {
        signaler(StateError(QStringLiteral("Valeurs refusées : un salaire est positif, un taux va de 0 à 100.")), {});
        co_return;
    }
    // Capturing this reference by reference binds the lambda to the repository itself, not to the
    // local name, while the ids are copied.
    PayrollRepository& depot = m_container.read(payrollRepositoryProvider);
    auto envoi = envoyerPuisRelire(
        ligne.employeeId,
        [&depot, employeeId = ligne.employeeId, organizationId = m_shop.organizationId, base, rate] {
            return depot.regler(employeeId, organizationId, base, rate);
        },
        QStringLiteral("La rémunération n’a pas pu être enregistrée."));
    co_await guard(envoi);
}

QCoro::Task<> PayrollScreen::rattacher(SalaireSansEmploye depense)
{
    const ScreenGuard guard(this);
    // Attaching needs someone to attach to, so the dialog is not opened on an empty list of
    // choices.
    if (!m_moisCharge || m_moisCharge->employees.isEmpty()) {
        signaler(
            StateError(QStringLiteral("Aucun employé dans cette boutique : ajoutez-en un dans Administration.")), {});
        co_return;
    }
    DialogueDeChoix dialogue;
    dialogue.titre = QStringLiteral("Rattacher ") + formatMoneyWhole(depense.amount, devise());
    dialogue.question = QStringLiteral("À quel employé cet argent a-t-il été versé ?");
    // Offers each employee of the month, including those the filter hides. The dialog answers with
    // the chosen entry's first member, the employee's id.
    for (const LigneDePaie& ligne : m_moisCharge->employees)
        dialogue.choix.append(
            { ligne.employeeId, ligne.employeeName, QStringLiteral("rattacher-employe-") + ligne.employeeId });
    dialogue.note
        = QStringLiteral("Elle devient son avance : elle sera retenue sur sa fiche de paie. Le montant, la date "
                         "et la caisse ne changent pas.");
    dialogue.oui = QStringLiteral("Rattacher");
    dialogue.cleOui = QStringLiteral("rattacher-valider");
    auto ouverture = DialogueAChoisir::demander(this, dialogue);
    const std::optional<QString> employe = co_await guard(ouverture);
    if (!employe)
        co_return;
    PayrollRepository& depot = m_container.read(payrollRepositoryProvider);
    // The busy id is the expense's, not the employee's, so the row's own button is disabled while
    // the employee cards stay active.
    auto envoi = envoyerPuisRelire(
        depense.expenseId,
        [&depot, shopId = m_shop.id, expenseId = depense.expenseId, employeeId = *employe] {
            return depot.rattacher(shopId, expenseId, employeeId);
        },
        QStringLiteral("La dépense n’a pas pu être rattachée."));
    co_await guard(envoi);
}

#include "moc_payroll_screen.cpp"
