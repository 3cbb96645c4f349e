/*
 * Shows one payslip with its actions (pay, redo, produce the PDF) and, on a second screen, a list
 * of payslips that can be narrowed to a year and opened one by one. Both screens load through the
 * same helper, which runs the device read beside the server read so that a stored copy can appear
 * first. Loading and changes update the members, then redessiner rebuilds the whole content from
 * them; widgets are not updated in place. The list opens payslips with `mine` set, which removes
 * the pay and redo buttons.
 */
#include "features/expense/presentation/payslip_screen.h"
#include "design/app_theme.h"

#include "core/formatting/money_format.h"
#include "core/formatting/montant_en_lettres.h"
#include "core/network/offline_guard.h"
#include "core/pdf/polices_facture.h"
#include "core/sharing/file_saving.h"
#include "design/app_icons.h"
#include "features/expense/data/payroll_repository.h"
#include "features/expense/data/staff_providers.h"
#include "features/expense/domain/attendance.h"
#include "features/expense/domain/leave.h"
#include "features/expense/domain/payslip_pdf.h"
#include "features/expense/domain/salary_advance.h"
#include "features/expense/presentation/dialogue_de_choix.h"
#include "platform/errors/app_errors.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/carte_heros.h"
#include "shared/widgets/history_filters.h"
#include "shared/widgets/ligne_montant.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/status_chip.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/tuile_avatar.h"
#include "shared/widgets/zone_defilante.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <memory>
#include <variant>

namespace {

// Reads the device's copy beside the server's: `montrer` gets the copy only while the server's is awaited.
// Gives the server's result, or the message of its failure.
template <class Lu>
QCoro::Task<std::variant<Lu, QString>> lireAvecRepliDuTelephone(QCoro::Task<std::optional<Lu>> enCache,
    std::function<QCoro::Task<Lu>()> lire, std::function<void(Lu)> montrer, QString echec)
{
    // The flag is shared because the cache read below runs on its own and may end after this
    // coroutine has returned.
    auto arrive = std::make_shared<bool>(false);
    // The lambda is a coroutine called on the spot, and its closure is destroyed at the end of
    // this statement. Captures would dangle after the first suspension, so what it needs is passed
    // as parameters, which are copied into the coroutine.
    [](QCoro::Task<std::optional<Lu>> lecture, std::shared_ptr<bool> arrive,
        std::function<void(Lu)> montrer) -> QCoro::Task<> {
        const std::optional<Lu> garde = co_await std::move(lecture);
        // A copy that arrives after the server has answered or failed is dropped, so old data
        // cannot replace newer data. A missing copy shows nothing.
        if (!*arrive && garde)
            montrer(*garde);
    }(std::move(enCache), arrive, montrer);
    try {
        // Called inside the try so that an exception thrown while the request is being started is
        // turned into a message as well.
        auto lecture = lire();
        Lu lu = co_await std::move(lecture);
        *arrive = true;
        co_return lu;
    } catch (const StateError& error) {
        *arrive = true;
        // A StateError carries a message meant to be shown, so it goes out as it is; any other
        // failure is replaced by the caller's general text.
        co_return error.message();
    } catch (...) {
        *arrive = true;
        co_return echec;
    }
}

const QString moinsBulletin = QStringLiteral("\u2212 ");

QLabel* grasPayslip(QLabel* label)
{
    QFont fonte = label->font();
    fonte.setBold(true);
    label->setFont(fonte);
    return label;
}

QLabel* enveloppe(QLabel* label)
{
    label->setWordWrap(true);
    return label;
}

// A scrolling column holding `interieur`.

QWidget* texteCentre(const QString& texte, const QString& cle = {})
{
    auto* interieur = new QWidget;
    auto* l = new QVBoxLayout(interieur);
    QLabel* label = enveloppe(styledLabel(texte, TextRole::bodyMedium, AppColors::neutralGrey));
    label->setAlignment(Qt::AlignCenter);
    label->setObjectName(cle);
    l->addWidget(label);
    // The stretch takes the spare height, so the text is centred across the width but stays at the
    // top.
    l->addStretch();
    return zoneDefilante(interieur);
}

// `cle` may be left out; the object name is then empty and the card is just not findable by name.
Carte* carteTitree(const QString& titre, const QString& cle = {})
{
    auto* carte = new Carte;
    carte->setObjectName(cle);
    carte->body()->addWidget(grasPayslip(styledLabel(titre, TextRole::titleMedium)));
    return carte;
}

QWidget* separateur()
{
    auto* trait = new QFrame;
    trait->setFrameShape(QFrame::HLine);
    trait->setStyleSheet(QStringLiteral("color: #E0E0E0"));
    return trait;
}

} // namespace

PayslipScreen::PayslipScreen(ProviderContainer& container, Shop shop, QString payslipId, bool mine, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop)), m_payslipId(std::move(payslipId)), m_mine(mine)
{
    setObjectName(QStringLiteral("payslip-screen"));
    auto* layout = colonneDEcran(this);
    m_barre = new AppBar(QStringLiteral("Fiche de paie"));
    layout->addWidget(m_barre);
    // The content is swapped inside this widget's layout, so the widget that owns the layout is
    // what gets kept.
    m_corps = corpsDEcran(layout)->parentWidget();
    layout->addWidget(new MenuPrincipal(container, QVariant::fromValue(m_shop), SectionMenu::plus));
    // Must come after m_barre and m_corps are set, since redessiner uses both without testing
    // them.
    redessiner();
    // Loading starts from the event loop, once the constructor has returned, so whoever creates
    // the screen can first connect to chargementTermine. Naming `this` as context cancels the call
    // if the screen is destroyed before then.
    QTimer::singleShot(0, this, [this] { charger(); });
}

QString PayslipScreen::nomDuFichier(const FicheDePaie& fiche)
{
    // A run of blanks becomes a single hyphen: the name "A  B" gives "A-B". The expression is
    // static, so it is compiled once and reused.
    static const QRegularExpression blancs(QStringLiteral("\\s+"));
    QString nom = fiche.employeeName;
    nom.replace(blancs, QStringLiteral("-"));
    return QStringLiteral("fiche-de-paie-") + fiche.month + QLatin1Char('-') + nom + QStringLiteral(".pdf");
}

// Without a navigator there is nowhere to show the message, and it is dropped silently.
void PayslipScreen::dire(const QString& message, int duree)
{
    if (Navigator* navigator = Navigator::of(this))
        navigator->showSnackBar({ message, {}, {}, duree, true });
}

// A payslip already on screen stays there during a new load, because redessiner shows the waiting
// text only when there is none. If the server read fails, m_message is set but a payslip that is
// present, stored copy included, remains displayed.
QCoro::Task<> PayslipScreen::charger()
{
    const ScreenGuard guard(this);
    m_chargement = true;
    m_message.reset();
    redessiner();
    PayrollRepository& depot = m_container.read(payrollRepositoryProvider);
    auto lecture = lireAvecRepliDuTelephone<FicheDePaie>(
        depot.ficheEnCache(m_payslipId),
        [&depot, shopId = m_shop.id, id = m_payslipId] { return depot.fiche(shopId, id); },
        [self = QPointer<PayslipScreen>(this)](FicheDePaie gardee) {
            // This can run after the screen is gone, since the cache read is not tied to it; the
            // QPointer is then null. A payslip already held is kept, so on a later load the stored
            // copy does not replace it.
            if (!self || self->m_fiche)
                return;
            self->m_fiche = gardee;
            // Ends the waiting state although the server read is still going on; its answer will
            // replace this copy.
            self->m_chargement = false;
            self->redessiner();
        },
        QStringLiteral("Impossible de charger la fiche. Réessayez."));
    const std::variant<FicheDePaie, QString> lue = co_await guard(lecture);
    if (const FicheDePaie* fiche = std::get_if<FicheDePaie>(&lue))
        m_fiche = *fiche;
    else
        m_message = std::get<QString>(lue);
    m_chargement = false;
    redessiner();
    emit chargementTermine();
}

void PayslipScreen::redessiner()
{
    m_barre->setTitle(
        m_fiche ? QStringLiteral("Paie ") + libelleDuMoisDePaie(m_fiche->month) : QStringLiteral("Fiche de paie"));
    // Deletion is deferred because a redraw may be started by a click on a button inside this very
    // content, as partager does. Deleting at once would destroy the button while its signal is
    // still being handled.
    if (m_contenu)
        m_contenu->deleteLater();
    // Three states: waiting with nothing to show, nothing to show and no longer waiting, and a
    // payslip. The payslip wins even while loading or after a failure.
    if (m_chargement && !m_fiche) {
        auto* attente = new QLabel(QStringLiteral("Chargement…"));
        attente->setObjectName(QStringLiteral("chargement"));
        attente->setAlignment(Qt::AlignCenter);
        m_contenu = attente;
    } else if (!m_fiche) {
        m_contenu = texteCentre(m_message.value_or(QStringLiteral("Fiche introuvable.")));
    } else {
        m_contenu = zoneDefilante(document());
    }
    m_corps->layout()->addWidget(m_contenu);
}

// Needs m_fiche to be set; redessiner calls it only in that case. The figures are those stored in
// the payslip, not the month's live ones, so the page matches what was established. The buttons at
// the end depend on who is looking, the status and whether an action is running.
QWidget* PayslipScreen::document()
{
    const FicheDePaie& f = *m_fiche;
    const ContenuFiche& c = f.content;
    const auto argent = [&f](double montant) { return formatMoneyWhole(montant, f.currency); };
    auto* interieur = new QWidget;
    auto* liste = new QVBoxLayout(interieur);
    liste->setSpacing(12);

    auto* identite = new Carte;
    QVBoxLayout* id = identite->body();
    id->addWidget(grasPayslip(styledLabel(m_shop.name, TextRole::titleMedium)));
    // A registration number made only of blanks is treated like a missing one, so no empty line is
    // drawn.
    const QString registre = m_shop.registerNumber.value_or(QString()).trimmed();
    if (!registre.isEmpty())
        id->addWidget(styledLabel(registre, TextRole::bodySmall, AppColors::neutralGrey));
    id->addWidget(separateur());
    auto* personne = new QHBoxLayout;
    const QString nom = f.employeeName.trimmed();
    // Taking the first letter of a blank name would leave the avatar empty, hence the question
    // mark.
    personne->addWidget(
        new TuileAvatar(nom.isEmpty() ? QStringLiteral("?") : nom.left(1).toUpper(), 40), 0, Qt::AlignTop);
    auto* colonne = new QVBoxLayout;
    // The full name is the fallback when both parts are missing. With just one of them, both rows
    // are drawn and the missing part is left blank.
    if (!c.firstName && !c.lastName) {
        colonne->addWidget(grasPayslip(styledLabel(f.employeeName, TextRole::bodyLarge)));
    } else {
        colonne->addWidget(
            grasPayslip(styledLabel(QStringLiteral("Nom : ") + c.lastName.value_or(QString()), TextRole::bodyLarge)));
        colonne->addWidget(grasPayslip(
            styledLabel(QStringLiteral("Prénom : ") + c.firstName.value_or(QString()), TextRole::bodyLarge)));
    }
    if (c.poste)
        colonne->addWidget(
            styledLabel(QStringLiteral("Poste : ") + *c.poste, TextRole::bodySmall, AppColors::neutralGrey));
    colonne->addWidget(styledLabel(periodeDeLaFiche(f.month), TextRole::bodySmall, AppColors::neutralGrey));
    personne->addLayout(colonne, 1);
    id->addLayout(personne);
    if (f.status == StatutFiche::payee) {
        QString texte = QStringLiteral("Payée le ") + dateDeFiche(f.paidAt);
        if (f.paidMethod)
            texte += QStringLiteral(" — ") + libelleDeSource(f.paidMethod);
        id->addWidget(new StatusChip(texte, AppColors::primary), 0, Qt::AlignLeft);
    } else {
        id->addWidget(new StatusChip(QStringLiteral("Arrêtée le ") + dateDeFiche(f.establishedAt)
                              + QStringLiteral(" — pas encore payée"),
                          AppColors::offline),
            0, Qt::AlignLeft);
    }
    liste->addWidget(identite);

    Carte* remuneration = carteTitree(QStringLiteral("Rémunération"));
    remuneration->body()->addWidget(new LigneMontant(QStringLiteral("Salaire de base"), argent(c.baseSalary)));
    // The calculation is spelled out only for a positive rate. Otherwise the line says that no
    // rate is set, which explains the commission amount beside it.
    remuneration->body()->addWidget(new LigneMontant(QStringLiteral("Commission"), argent(c.amount),
        c.rate > 0 ? c.detailDuCalcul(argent) : QStringLiteral("aucun taux réglé")));
    remuneration->body()->addWidget(separateur());
    remuneration->body()->addWidget(new LigneMontant(QStringLiteral("Total brut"), argent(c.grossPay), {}, true));
    liste->addWidget(remuneration);

    Carte* avances = carteTitree(QStringLiteral("Avances retenues"));
    if (c.advances.isEmpty()) {
        avances->body()->addWidget(
            styledLabel(QStringLiteral("Aucune avance ce mois-ci."), TextRole::bodyMedium, AppColors::neutralGrey));
    } else {
        for (const AvanceRetenue& a : c.advances) {
            // The payment source and the note are both optional; with neither, the join gives an
            // empty detail under the amount.
            QStringList detail;
            if (a.paymentMethod)
                detail << libelleDeSource(a.paymentMethod);
            if (a.note && !a.note->isEmpty())
                detail << *a.note;
            avances->body()->addWidget(new LigneMontant(
                dateDeFiche(a.recordedAt), moinsBulletin + argent(a.amount), detail.join(QStringLiteral(" · "))));
        }
        avances->body()->addWidget(separateur());
        avances->body()->addWidget(
            new LigneMontant(QStringLiteral("Total des avances"), moinsBulletin + argent(c.advancesTotal), {}, true));
    }
    liste->addWidget(avances);

    liste->addWidget(new CarteHeros(
        QStringLiteral("NET À PAYER"), argent(f.netToPay), QString(), appIcon(AppIcon::wallet, Qt::white)));
    // The amount in words is written for a positive net; at zero a plain sentence takes its place.
    // Both use the same label and object name.
    QLabel* enLettres = enveloppe(styledLabel(f.netToPay > 0
            ? QStringLiteral("Arrêtée à la somme de : ") + montantEnLettres(f.currency, f.netToPay) + QLatin1Char('.')
            : QStringLiteral("Rien à payer ce mois-ci."),
        TextRole::bodyMedium));
    QFont italique = enLettres->font();
    italique.setItalic(true);
    enLettres->setFont(italique);
    enLettres->setObjectName(QStringLiteral("paie-net-en-lettres"));
    liste->addWidget(enLettres);
    if (c.advancesExcess > 0)
        liste->addWidget(
            enveloppe(styledLabel(QStringLiteral("Les avances dépassent le dû de ") + argent(c.advancesExcess)
                    + QStringLiteral(" : le net est nul. Cet excédent n’est pas reporté automatiquement."),
                TextRole::bodySmall, AppColors::offline)));

    // The leave card appears only when the payslip carries leave figures; their absence is not
    // shown as zero days.
    if (c.leave) {
        Carte* conges = carteTitree(QStringLiteral("Congés"), QStringLiteral("paie-conges"));
        conges->body()->addWidget(
            new LigneMontant(QStringLiteral("Pris ce mois-ci"), joursEcrits(c.leave->takenThisMonth)));
        conges->body()->addWidget(
            new LigneMontant(QStringLiteral("Pris depuis janvier"), joursEcrits(c.leave->takenYearToDate)));
        conges->body()->addWidget(new LigneMontant(QStringLiteral("Droit annuel"), joursEcrits(c.leave->annualDays)));
        conges->body()->addWidget(separateur());
        // The sign picks the label and the absolute value is displayed: remaining = -2 reads
        // "Dépassé de" with 2 days in the error colour, while exactly 0 still reads "Reste à
        // prendre".
        const bool reste = c.leave->remaining >= 0;
        conges->body()->addWidget(
            new LigneMontant(reste ? QStringLiteral("Reste à prendre") : QStringLiteral("Dépassé de"),
                joursEcrits(std::abs(c.leave->remaining)), {}, true, reste ? AppColors::primary : AppColors::error));
        liste->addWidget(conges);
    }

    // Attendance is shown for information and the text says so, because a reader could otherwise
    // expect the hours to explain the net.
    QString presence = QStringLiteral("Présence : ") + QString::number(c.days) + QStringLiteral(" jour(s) · ")
        + dureeEnHeures(c.minutes) + QStringLiteral(" travaillées");
    if (c.unfinished >= 1)
        presence
            += QStringLiteral(" · ") + QString::number(c.unfinished) + QStringLiteral(" journée(s) non terminée(s)");
    liste->addWidget(
        enveloppe(styledLabel(presence + QStringLiteral("\nÀ titre d’information : les heures ne changent pas le net."),
            TextRole::bodySmall, AppColors::neutralGrey)));
    QString arret = QStringLiteral("Fiche arrêtée le ") + dateDeFiche(f.establishedAt);
    if (f.establishedBy)
        arret += QStringLiteral(" par ") + *f.establishedBy;
    liste->addWidget(enveloppe(styledLabel(arret + QLatin1Char('.'), TextRole::bodySmall, AppColors::neutralGrey)));

    const bool payee = f.status == StatutFiche::payee;
    // Paying is offered when three things hold: the screen is not in `mine` mode, the payslip is
    // unpaid, and there is something to pay. An unpaid payslip with a net of zero therefore has no
    // pay button but can still be redone.
    if (!m_mine && !payee && f.netToPay > 0) {
        auto* payerNet = new QPushButton(appIcon(AppIcon::banknotes, Qt::white), QStringLiteral("Payer le net"));
        payerNet->setObjectName(QStringLiteral("paie-payer"));
        // m_occupe is read when the button is built, so a change of the flag takes effect through
        // the redraw that follows it. The same holds for the two buttons below.
        payerNet->setEnabled(!m_occupe);
        connect(payerNet, &QPushButton::clicked, this, [this] { payer(); });
        liste->addWidget(payerNet);
    }
    auto* rangee = new QHBoxLayout;
    auto* pdf = new QPushButton(appIcon(AppIcon::pdf, AppColors::primary), QStringLiteral("PDF"));
    pdf->setObjectName(QStringLiteral("paie-partager"));
    pdf->setProperty("variant", QStringLiteral("outlined"));
    pdf->setEnabled(!m_occupe);
    connect(pdf, &QPushButton::clicked, this, [this] { partager(); });
    rangee->addWidget(pdf, 1);
    // Unlike the PDF, which is available to both kinds of reader and in both states, redoing stops
    // once the payslip is paid.
    if (!m_mine && !payee) {
        auto* refaireFiche = new QPushButton(appIcon(AppIcon::refresh, AppColors::primary), QStringLiteral("Refaire"));
        refaireFiche->setObjectName(QStringLiteral("paie-refaire"));
        refaireFiche->setProperty("variant", QStringLiteral("outlined"));
        refaireFiche->setEnabled(!m_occupe);
        connect(refaireFiche, &QPushButton::clicked, this, [this] { refaire(); });
        rangee->addWidget(refaireFiche, 1);
    }
    liste->addLayout(rangee);
    liste->addStretch();
    return interieur;
}

// Asks for the source of the money first; closing the dialog without a choice ends here, before
// any request is made. The amount in the title comes from the payslip on screen, while the request
// carries the payslip's id and the source code, not an amount.
QCoro::Task<> PayslipScreen::payer()
{
    const ScreenGuard guard(this);
    if (!m_fiche)
        co_return;
    DialogueDeChoix dialogue;
    dialogue.titre = QStringLiteral("Payer ") + formatMoneyWhole(m_fiche->netToPay, m_fiche->currency);
    dialogue.question = QStringLiteral("D’où vient l’argent ?");
    for (const SourceDArgent& source : sourcesDArgent())
        dialogue.choix.append({ source.code, source.libelle, QStringLiteral("paie-mode-") + source.code });
    dialogue.note
        = QStringLiteral("Hors caisse du jour : l’argent ne sort pas du tiroir (de votre poche, par exemple).");
    dialogue.oui = QStringLiteral("Payer");
    dialogue.cleOui = QStringLiteral("paie-payer-valider");
    auto ouverture = DialogueAChoisir::demander(this, dialogue);
    const std::optional<QString> code = co_await guard(ouverture);
    if (!code)
        co_return;
    // The task is created before changerFiche is entered, but it is awaited inside the try there,
    // so its failure is reported with the text given here.
    auto changement = changerFiche(m_container.read(payrollRepositoryProvider).payer(m_shop.id, m_payslipId, *code),
        QStringLiteral("Le salaire n’a pas pu être payé."));
    co_await guard(changement);
}

QCoro::Task<> PayslipScreen::refaire()
{
    const ScreenGuard guard(this);
    if (!m_fiche)
        co_return;
    // The month is the payslip's own, not the current one, so redoing an older payslip recomputes
    // that same month. This is the repository call that also establishes a payslip for the first
    // time.
    auto changement = changerFiche(
        m_container.read(payrollRepositoryProvider).etablir(m_shop.organizationId, m_fiche->employeeId, m_fiche->month),
        QStringLiteral("La fiche n’a pas pu être refaite."));
    co_await guard(changement);
}

// One change of the payslip on the server: the screen waits, the answer replaces the payslip shown, a
// failure is said.
QCoro::Task<> PayslipScreen::changerFiche(QCoro::Task<FicheDePaie> envoi, QString echec)
{
    const ScreenGuard guard(this);
    // The redraw right after this disables the buttons before the answer is awaited, which keeps a
    // second click from sending the change twice.
    m_occupe = true;
    redessiner();
    try {
        const FicheDePaie changee = co_await guard(envoi);
        // Reached only on success: after a failure m_fiche keeps its previous value and the old
        // payslip is drawn again.
        m_fiche = changee;
    } catch (const std::exception& error) {
        dire(messageOuRepli(error, echec));
    }
    // Placed after the handler so that success and failure both give the buttons back before
    // actionTerminee is emitted.
    m_occupe = false;
    redessiner();
    emit actionTerminee();
}

QCoro::Task<> PayslipScreen::partager()
{
    const ScreenGuard guard(this);
    if (!m_fiche)
        co_return;
    // Works on a copy because m_fiche may be replaced by a load that ends while the file is being
    // written. The document, the file name and the title thus describe the same payslip.
    const FicheDePaie fiche = *m_fiche;
    m_occupe = true;
    redessiner();
    try {
        // The document is built in memory inside the try, so a failure to build it gets the same
        // message as a failure to save it.
        const QByteArray octets = formatFicheDePaiePdf(m_shop.registerNumber, fiche, m_shop.name, policesFacture());
        // The saving step makes the name safe: an employee's name never leads out of the folder.
        auto ecriture = sharePdfBytes(octets, nomDuFichier(fiche),
            QStringLiteral("Fiche de paie ") + libelleDuMoisDePaie(fiche.month) + QStringLiteral(" — ")
                + fiche.employeeName);
        const QString chemin = co_await guard(ecriture);
        // An empty path means there is no saved file to announce, so nothing is said.
        if (!chemin.isEmpty())
            dire(messageEnregistrement(chemin));
    } catch (const std::exception& error) {
        // The technical cause goes to the log, while the user gets a general sentence.
        qDebug().noquote() << QStringLiteral("Fiche de paie PDF impossible : ") + QString::fromUtf8(error.what());
        dire(QStringLiteral("Impossible de produire le PDF pour le moment."), 4000);
    }
    m_occupe = false;
    redessiner();
    emit actionTerminee();
}

MyPayslipsScreen::MyPayslipsScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop))
{
    setObjectName(QStringLiteral("my-payslips-screen"));
    auto* layout = colonneDEcran(this);
    auto* barre = new AppBar(QStringLiteral("Mes fiches de paie"));
    // The button must exist before the first redessiner, which sets its active state without
    // testing the pointer.
    m_boutonFiltre = new HistoryFilterButton(false, [this] { filtrer(); });
    barre->layout()->addWidget(m_boutonFiltre);
    layout->addWidget(barre);
    m_corps = corpsDEcran(layout)->parentWidget();
    layout->addWidget(new MenuPrincipal(container, QVariant::fromValue(m_shop), SectionMenu::plus));
    redessiner();
    QTimer::singleShot(0, this, [this] { charger(); });
}

// Same course as PayslipScreen::charger, with a list in place of one payslip. A list already held
// stays visible during a new load and after a failure, and the chosen year is not reset.
QCoro::Task<> MyPayslipsScreen::charger()
{
    const ScreenGuard guard(this);
    m_chargement = true;
    m_message.reset();
    redessiner();
    PayrollRepository& depot = m_container.read(payrollRepositoryProvider);
    auto lecture = lireAvecRepliDuTelephone<QList<FicheDePaie>>(
        depot.mesFichesEnCache(m_shop.id), [&depot, shopId = m_shop.id] { return depot.mesFiches(shopId); },
        [self = QPointer<MyPayslipsScreen>(this)](QList<FicheDePaie> gardees) {
            // The first test covers a screen closed in the meantime; the second keeps a list that
            // is already there from being replaced by the stored one.
            if (!self || self->m_fiches)
                return;
            self->m_fiches = gardees;
            self->m_chargement = false;
            self->redessiner();
        },
        QStringLiteral("Impossible de charger vos fiches. Réessayez."));
    const std::variant<QList<FicheDePaie>, QString> lues = co_await guard(lecture);
    if (const QList<FicheDePaie>* fiches = std::get_if<QList<FicheDePaie>>(&lues))
        m_fiches = *fiches;
    else
        m_message = std::get<QString>(lues);
    m_chargement = false;
    redessiner();
    emit chargementTermine();
}

QStringList MyPayslipsScreen::annees() const
{
    QStringList annees;
    if (m_fiches)
        for (const FicheDePaie& f : *m_fiches) {
            // The month starts with the year, so "2031-04" gives "2031". Each year is kept once
            // even when it has several payslips.
            const QString annee = f.month.section(QLatin1Char('-'), 0, 0);
            if (!annees.contains(annee))
                annees << annee;
        }
    // Sorted as text from the highest down, which puts the latest year first as long as the years
    // have the same number of digits.
    std::sort(annees.begin(), annees.end(), std::greater<QString>());
    return annees;
}

QList<FicheDePaie> MyPayslipsScreen::visibles() const
{
    QList<FicheDePaie> fiches;
    if (!m_fiches)
        return fiches;
    // The hyphen is part of the prefix, so the whole year must match and not just its first
    // digits. The payslips keep the order in which they were received.
    for (const FicheDePaie& f : *m_fiches)
        if (!m_annee || f.month.startsWith(*m_annee + QLatin1Char('-')))
            fiches << f;
    return fiches;
}

// An empty value removes the filter. The redraw is enough, since the year narrows the list already
// in memory and no new reading is needed.
void MyPayslipsScreen::setAnnee(std::optional<QString> annee)
{
    m_annee = std::move(annee);
    redessiner();
}

QCoro::Task<> MyPayslipsScreen::filtrer()
{
    const ScreenGuard guard(this);
    QList<OptionFiltre> choix;
    for (const QString& annee : annees())
        choix.append({ annee, annee });
    // The shared filter dialog has no field for a year, so the year travels in `statut`: the years
    // are passed as status options under the label "Année", and the employee options are left
    // empty.
    FiltreHistorique courant;
    courant.statut = m_annee;
    auto ouverture = ouvrirFiltreHistorique(this, courant, choix, {}, QStringLiteral("Année"));
    const std::optional<FiltreHistorique> choisi = co_await guard(ouverture);
    // No result means the dialog was dismissed and the current year stays. A result whose `statut`
    // is empty is different: it clears the filter.
    if (!choisi)
        co_return;
    setAnnee(choisi->statut);
}

void MyPayslipsScreen::redessiner()
{
    m_boutonFiltre->setActif(m_annee.has_value());
    // Deferred for a reason that shows below: the banner's callback calls setAnnee, which comes
    // back here while the banner inside this content is still handling the click.
    if (m_contenu)
        m_contenu->deleteLater();
    if (m_chargement && !m_fiches) {
        auto* attente = new QLabel(QStringLiteral("Chargement…"));
        attente->setAlignment(Qt::AlignCenter);
        m_contenu = attente;
        m_corps->layout()->addWidget(m_contenu);
        return;
    }
    auto* interieur = new QWidget;
    auto* liste = new QVBoxLayout(interieur);
    liste->setSpacing(8);
    const auto centre = [liste](const QString& texte, const QString& cle = {}) {
        QLabel* label = enveloppe(styledLabel(texte, TextRole::bodyMedium, AppColors::neutralGrey));
        label->setAlignment(Qt::AlignCenter);
        label->setObjectName(cle);
        liste->addWidget(label);
    };
    // The failure message is shown only when there is no list at all; with a list on screen, the
    // payslips take precedence.
    if (m_message && !m_fiches)
        centre(*m_message);
    if (m_fiches && m_fiches->isEmpty())
        centre(QStringLiteral("Aucune fiche de paie pour le moment. Elle apparaît ici une fois votre salaire payé."));
    const QList<FicheDePaie> fiches = visibles();
    // The banner gives the number shown against the total, for example 3 of 12, and its callback
    // removes the year. It also appears when the year matches nothing, so the filter can still be
    // cleared from there.
    if (m_fiches && m_annee)
        liste->addWidget(
            new BandeauFiltre(int(fiches.size()), int(m_fiches->size()), [this] { setAnnee(std::nullopt); }));
    // Tells a year without payslips apart from an empty list, which already has its own text
    // above; testing both sizes keeps the two messages from appearing together.
    if (m_fiches && !m_fiches->isEmpty() && fiches.isEmpty())
        centre(QStringLiteral("Aucune fiche ne correspond à ce filtre."), QStringLiteral("filtre-vide"));
    for (const FicheDePaie& f : fiches) {
        // Copied because `f` belongs to a list local to this function, while the card may be
        // tapped long after it returns.
        const QString id = f.id;
        auto* carte = new CarteATaper([this, id] {
            if (Navigator* navigator = Navigator::of(this))
                navigator->push(new PayslipScreen(m_container, m_shop, id, true));
        });
        carte->setObjectName(QStringLiteral("fiche-") + f.id);
        auto* rangee = new QHBoxLayout;
        carte->body()->addLayout(rangee);
        rangee->addWidget(new TuileAvatar(appIcon(AppIcon::receipt, AppColors::primary), 40));
        auto* textes = new QVBoxLayout;
        textes->addWidget(grasPayslip(styledLabel(libelleDuMoisDePaie(f.month), TextRole::titleMedium)));
        textes->addWidget(styledLabel(
            QStringLiteral("Net ") + formatAmountWhole(f.netToPay) + QLatin1Char(' ') + deviseEcrite(f.currency),
            TextRole::bodySmall, AppColors::neutralGrey));
        rangee->addLayout(textes, 1);
        auto* chevron = new QLabel;
        chevron->setPixmap(appIcon(AppIcon::chevronRight, AppColors::neutralGrey).pixmap(18, 18));
        rangee->addWidget(chevron);
        liste->addWidget(carte);
    }
    liste->addStretch();
    m_contenu = zoneDefilante(interieur);
    m_corps->layout()->addWidget(m_contenu);
}

#include "moc_payslip_screen.cpp"
