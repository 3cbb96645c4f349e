/*
 * Shows one month's statement as a long scrolling page, with a row of chips that jump to its main
 * sections. The constructor draws a first state and schedules charger(), which reads the statement
 * and calls render(). render() throws away the body and the action bar and builds them again from
 * m_bilan, m_erreur, m_chargement and m_depuisLaCopie. page() lays out the blocks and records the
 * main ones in m_ancres by title, and aller() looks them up there when a chip is clicked. The
 * section titles are thus the link between chips, blocks and scrolling.
 */
#include "features/dashboard/presentation/monthly_statement_screen.h"

#include "core/formatting/money_format.h"
#include "core/formatting/pluriel.h"
#include "core/formatting/texte_en_morceaux.h"
#include "core/network/offline_guard.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "features/dashboard/data/monthly_statement_providers.h"
#include "features/dashboard/domain/statement_wording.h"
#include "features/dashboard/presentation/carte_a_faire.h"
#include "features/dashboard/presentation/statement_pieces.h"
#include "features/expense/domain/expense_tables.h"
#include "features/sales/domain/payment_method_labels.h"
#include "features/shop/domain/shop.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/bande_defilante.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/document_barcode.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/screen_guard.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

using namespace pieces_du_bilan;

namespace {

// These titles are more than display text: sections() lists them, page() anchors blocks under
// them, and the chips use them for lookup and for their object names. Use the constants rather
// than retyping the words, since a different apostrophe would already break the match.
const QString lesVentes = QStringLiteral("Les ventes");
const QString largent = QStringLiteral("L’argent entré et sorti");
const QString aSurveiller = QStringLiteral("À surveiller");
const QString ceQuiReste = QStringLiteral("Ce qui reste");
const QString leCredit = QStringLiteral("Le crédit client");
const QString vosFournisseurs = QStringLiteral("Vos fournisseurs");
const QString leStock = QStringLiteral("Le stock");

// Gives the shorter wording a chip shows. A title without an entry is returned unchanged, so a new
// section still gets a readable chip.
QString libelleDePuce(const QString& titre)
{
    static const QHash<QString, QString> puces { { lesVentes, QStringLiteral("Ventes") },
        { largent, QStringLiteral("Argent") }, { aSurveiller, QStringLiteral("À surveiller") },
        { ceQuiReste, QStringLiteral("Bénéfice") }, { leCredit, QStringLiteral("Crédit") },
        { vosFournisseurs, QStringLiteral("Fournisseurs") }, { leStock, QStringLiteral("Stock") } };
    return puces.value(titre, titre);
}

// "Produits vendus " completed by the written unit.
QString phraseDUnite(const QString& unite)
{
    // The lookup is exact, including case and accents: "Kg" gives "au kilo", while "kg" would fall
    // through to "en kg". Units entered freely by a shop also take that "en " form.
    static const QHash<QString, QString> phrases {
        { QStringLiteral("Pièce"), QStringLiteral("à la pièce") },
        { QStringLiteral("Kg"), QStringLiteral("au kilo") },
        { QStringLiteral("Litre"), QStringLiteral("au litre") },
        { QStringLiteral("Mètre"), QStringLiteral("au mètre") },
        { QStringLiteral("Carton"), QStringLiteral("au carton") },
        { QStringLiteral("Sac"), QStringLiteral("au sac") },
        { QStringLiteral("Packet"), QStringLiteral("au paquet") },
        { QStringLiteral("Palette"), QStringLiteral("à la palette") },
        { QStringLiteral("Bouteille"), QStringLiteral("à la bouteille") },
        { QStringLiteral("Casier"), QStringLiteral("au casier") },
        { QStringLiteral("Canette"), QStringLiteral("à la canette") },
        { QStringLiteral("Plaquette"), QStringLiteral("à la plaquette") },
        { QStringLiteral("Plateau"), QStringLiteral("au plateau") },
        { QStringLiteral("Rouleau"), QStringLiteral("au rouleau") },
        { QStringLiteral("Sachet"), QStringLiteral("au sachet") },
        { QStringLiteral("Tube"), QStringLiteral("au tube") },
        { QStringLiteral("Bidon"), QStringLiteral("au bidon") },
        { QStringLiteral("Seau"), QStringLiteral("au seau") },
        { QStringLiteral("Fût"), QStringLiteral("au fût") },
        { QStringLiteral("Verre"), QStringLiteral("au verre") },
        { QStringLiteral("Portion"), QStringLiteral("à la portion") },
        { QStringLiteral("Barquette"), QStringLiteral("à la barquette") },
        { QStringLiteral("Paire"), QStringLiteral("à la paire") },
        { QStringLiteral("Douzaine"), QStringLiteral("à la douzaine") },
        { QStringLiteral("Lot"), QStringLiteral("au lot") },
        { QStringLiteral("Tas"), QStringLiteral("au tas") },
        { QStringLiteral("Botte"), QStringLiteral("à la botte") },
        { QStringLiteral("Régime"), QStringLiteral("au régime") },
        { QStringLiteral("Cuvette"), QStringLiteral("à la cuvette") },
        { QStringLiteral("Boîte"), QStringLiteral("à la boîte") },
        { QStringLiteral("Flacon"), QStringLiteral("au flacon") },
        { QStringLiteral("Pot"), QStringLiteral("au pot") },
    };
    return phrases.value(unite, QStringLiteral("en ") + unite);
}

// A chip of the summary bar, drawn here so that its size always fits its text.
class PuceDeSommaire : public QAbstractButton
{
public:
    explicit PuceDeSommaire(const QString& libelle)
    {
        setText(libelle);
        setCursor(Qt::PointingHandCursor);
        // With a fixed policy the layout gives the chip exactly its sizeHint(): the text's width
        // plus 26 pixels (12 on each side and 2 for the outline), by 34 high.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // Its own font, which no style sheet replaces after it was measured.
    QSize sizeHint() const override { return { QFontMetrics(m_police).horizontalAdvance(text()) + 2 * 12 + 2, 34 }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(AppColors::outlineVariant, 1));
        // The hover colour is read at paint time, so it changes only if something asks for a
        // repaint; the enter and leave handlers below do that.
        p.setBrush(underMouse() ? QColor(0xE4EEE7) : QColor(0xF5F4EF));
        // The half-pixel inset centres the one-pixel outline inside the widget; without it, half
        // of the line would fall outside and be clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        p.setPen(QColor(0x16201A));
        p.setFont(m_police);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
    void enterEvent(QEnterEvent* event) override
    {
        QAbstractButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent* event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }

private:
    // Both sizeHint() and paintEvent() must use this same font, otherwise the measured width would
    // no longer fit the drawn text.
    QFont m_police = AppTypography::font(14, 500);
};

// Shares of each amount in their sum; none when the sum is 0 or less.
QList<std::optional<double>> partsDe(const QList<AmountByKey>& montants)
{
    // Amounts of 30 and 10 give 0.75 and 0.25. The result has as many entries as the input, in the
    // same order, because a block pairs its shares with its lines by position; with a sum of 0 the
    // entries are there but empty, which also avoids a division by zero.
    double somme = 0;
    for (const AmountByKey& m : montants)
        somme += m.amount;
    QList<std::optional<double>> parts;
    for (const AmountByKey& m : montants)
        parts.append(somme > 0 ? std::optional(m.amount / somme) : std::nullopt);
    return parts;
}

} // namespace

MonthlyStatementScreen::MonthlyStatementScreen(
    ProviderContainer& container, Shop shop, QString month, QList<MonthlyStatementSummary> historique, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_shop(std::move(shop)),
      m_month(std::move(month)),
      m_historique(std::move(historique))
{
    setObjectName(QStringLiteral("bilan-du-mois-screen"));
    auto* layout = colonneDEcran(this);
    m_barre = new AppBar(QStringLiteral("Bilan du mois"));
    layout->addWidget(m_barre);
    m_bodyLayout = colonneDuCorps(layout);
    m_bodyLayout->setSpacing(0);
    // Draws the screen once before anything has been read, so the title bar and a body exist from
    // the start.
    render();
    // Reading starts from the event loop, after the constructor has returned, so the creator has
    // time to connect to chargementTermine. With this as the context object, the call is dropped
    // if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] { charger(); });
}

QString MonthlyStatementScreen::titre(const MonthlyStatement& bilan)
{
    return QStringLiteral("Bilan de ") + bilan.monthLabel;
}

// Lists the chips in the order of the blocks in page(), and must repeat the conditions used there:
// a title without its block would give a chip that does nothing. A month with no cash movement,
// nothing to watch and no supplier gives four chips: sales, what is left, customer credit and
// stock.
QStringList MonthlyStatementScreen::sections(const MonthlyStatement& bilan)
{
    QStringList titres { lesVentes };
    if (bilan.cashIn > 0 || bilan.cashOut > 0)
        titres << largent;
    if (!bilan.lignesASurveiller().isEmpty())
        titres << aSurveiller;
    titres << ceQuiReste << leCredit;
    if (bilan.aDesFournisseurs())
        titres << vosFournisseurs;
    titres << leStock;
    return titres;
}

// Ends in one of three ways: a result, a result marked unreadable, or an exception. All of them
// meet at render(), so the waiting state is left whatever happened.
QCoro::Task<> MonthlyStatementScreen::charger()
{
    const ScreenGuard guard(this);
    std::optional<BilanMensuelLu> lu;
    std::exception_ptr echec;
    try {
        auto lecture = m_container.read(monthlyStatementRepositoryProvider).duMois(m_shop.id, m_month);
        lu = co_await guard(lecture);
    } catch (const std::exception&) {
        // Kept for after the catch, where serverMessageOr() turns it into the text to show, with a
        // general sentence as the fallback.
        echec = std::current_exception();
    }
    // Must be cleared before render(), since corps() tests it first and would go on showing the
    // waiting state.
    m_chargement = false;
    if (lu) {
        m_bilan = lu->bilan;
        m_depuisLaCopie = lu->depuisLaCopie;
        // An unreadable answer may still come with a statement. m_bilan and m_erreur are then both
        // set, and corps() shows the message above the page instead of replacing it.
        if (lu->illisible)
            m_erreur = QStringLiteral("Impossible de lire ce bilan pour le moment.");
    } else {
        m_erreur = serverMessageOr(echec, QStringLiteral("Impossible de lire ce bilan pour le moment."));
    }
    render();
    // Emitted last, after success and failure alike, so a listener finds the final widgets in
    // place.
    emit chargementTermine();
}

// Rebuilds instead of updating: no pointer to a widget inside the old body may be kept across this
// call.
void MonthlyStatementScreen::render()
{
    m_barre->setTitle(m_bilan ? titre(*m_bilan) : QStringLiteral("Bilan du mois"));
    for (QWidget* ancien : { m_body, m_barreDAction }) {
        if (ancien) {
            m_bodyLayout->removeWidget(ancien);
            // The old widgets live on until control returns to the event loop, so they are taken
            // out of the layout first to keep them from sharing the space with the new ones.
            ancien->deleteLater();
        }
    }
    // Reset here because the bar is not always created again below, and the next render() would
    // otherwise handle a pointer to a deleted widget. m_body needs no reset, as it is assigned at
    // once.
    m_barreDAction = nullptr;
    // The anchors point into the body just discarded. They must be cleared before corps(), which
    // fills them again through page(); clearing them afterwards would leave the chips without
    // targets.
    m_ancres.clear();
    m_body = corps();
    m_bodyLayout->addWidget(m_body, 1);
    // The report's actions, once the report's feature is there.
    const auto fabrique = m_container.read(registreDuMenuProvider).ecranLie(QString::fromLatin1(barreDActionLiee));
    // Without a statement there is nothing to print or save, and without a registered factory the
    // screen simply has no bar.
    if (m_bilan && fabrique) {
        // The keys must stay the same as those read in enregistrerLeRapportDuBilan(). The earlier
        // months in m_historique are not drawn on this screen; they are only passed on for the
        // report.
        m_barreDAction = fabrique(m_container,
            { { QStringLiteral("shop"), QVariant::fromValue(m_shop) },
                { QStringLiteral("bilan"), QVariant::fromValue(*m_bilan) },
                { QStringLiteral("historique"), QVariant::fromValue(m_historique) } });
        if (m_barreDAction)
            m_bodyLayout->addWidget(new ColonneDeFormulaire(m_barreDAction));
    }
}

// Chooses between three bodies: waiting, a lone message when there is no statement, or the chips
// with the page. Past the second test m_bilan is known to be set, and page() and enTete() rely on
// that when they dereference it.
QWidget* MonthlyStatementScreen::corps()
{
    if (m_chargement) {
        return attenteDuBilan(QStringLiteral("bilan-chargement"));
    }
    if (!m_bilan) {
        // The order matters: a reading error comes first, then the case where only the device's
        // copies could be consulted, and last the plain absence of a statement for the month.
        const QString message = m_erreur ? *m_erreur
            : m_depuisLaCopie
            ? QStringLiteral("Ce bilan n’est pas encore sur cet appareil, et le réseau n’est pas joignable. Réessayez "
                             "une fois connecté.")
            : QStringLiteral("Aucun bilan pour ce mois. Le bilan d’un mois est établi le 2 du mois suivant.");
        auto* boite = new QWidget;
        auto* l = new QVBoxLayout(boite);
        l->setContentsMargins(16, 16, 16, 16);
        QLabel* label = texteDeBilan(message, 14, QFont::Normal);
        label->setObjectName(QStringLiteral("bilan-message"));
        l->addWidget(label);
        l->addStretch(1);
        return new ColonneDeFormulaire(boite);
    }
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    // The whole width for the chips, centred: they show whole unless the window is narrow, then scroll.
    l->addWidget(barreDeSommaire(sections(*m_bilan)));
    if (m_erreur) {
        // The server's answer did not read: the copy below stands in for it.
        auto* boite = new QWidget;
        auto* bl = new QVBoxLayout(boite);
        bl->setContentsMargins(16, 8, 16, 0);
        QLabel* label = texteDeBilan(*m_erreur, 14, QFont::Normal);
        label->setObjectName(QStringLiteral("bilan-message"));
        bl->addWidget(label);
        l->addWidget(new ColonneDeFormulaire(boite));
    }
    // page() runs after the chips have been built. That works because a chip looks for its block
    // only when clicked, by which time the anchors are filled in.
    m_defilement = ColonneDeFormulaire::defilante(page());
    m_defilement->setObjectName(QStringLiteral("bilan-defilement"));
    l->addWidget(m_defilement, 1);
    return w;
}

// Builds a chip for each title without needing the blocks to exist yet. The strip has a fixed
// height of 48, which leaves 36 pixels between the vertical margins for chips 34 high.
QWidget* MonthlyStatementScreen::barreDeSommaire(const QStringList& titres)
{
    auto* defilement = new BandeDefilante;
    defilement->setObjectName(QStringLiteral("sommaire-du-bilan"));
    defilement->setFixedHeight(48);
    defilement->setAlignment(Qt::AlignCenter);
    auto* puces = new QWidget;
    auto* rangee = new QHBoxLayout(puces);
    rangee->setContentsMargins(16, 6, 16, 6);
    rangee->setSpacing(8);
    for (const QString& titre : titres) {
        auto* puce = new PuceDeSommaire(libelleDePuce(titre));
        puce->setObjectName(QStringLiteral("sommaire-") + titre);
        // The title is captured by value, since the loop variable is gone by the time of the
        // click.
        connect(puce, &QAbstractButton::clicked, this, [this, titre] { aller(titre); });
        rangee->addWidget(puce);
    }
    defilement->poserContenu(puces);
    return defilement;
}

// Scrolls smoothly to a section. A title with no anchor, or a body with no scrolling page, makes
// it return without any movement and without emitting sautTermine.
void MonthlyStatementScreen::aller(const QString& titre)
{
    QWidget* cible = ancre(titre);
    if (!m_defilement || !cible || !m_defilement->widget())
        return;
    QScrollBar* barre = m_defilement->verticalScrollBar();
    // Measured against the scrolled content, not the visible area, so the result does not depend
    // on the current scroll position.
    const int haut = cible->mapTo(m_defilement->widget(), QPoint(0, 0)).y();
    // Stops 2% of the visible height above the block, within the bar's range. With a height of 600
    // the margin is 12: a block at 1000 gives 988, or 900 if that is the maximum, and a block at 5
    // gives 0 rather than -7.
    const int visee
        = std::clamp(haut - int(std::lround(0.02 * m_defilement->viewport()->height())), 0, barre->maximum());
    auto* animation = new QPropertyAnimation(barre, "value", this);
    animation->setDuration(dureeDuSautMs);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    animation->setStartValue(barre->value());
    animation->setEndValue(visee);
    connect(animation, &QPropertyAnimation::finished, this, &MonthlyStatementScreen::sautTermine);
    // The animation deletes itself once stopped, so the pointer must not be kept; its parent
    // covers the case where the screen goes first.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Records a block under its title and returns it, so the call fits inside addWidget(). The title
// is also set as a property, readable from the widget itself.
QWidget* MonthlyStatementScreen::ancrer(const QString& titre, QWidget* bloc)
{
    m_ancres.insert(titre, bloc);
    bloc->setProperty("ancre", titre);
    return bloc;
}

// Requires m_bilan to be set. The owner's lines, the reference and the copy notice each appear
// only when there is something to show, and bring their own spacing with them.
QWidget* MonthlyStatementScreen::enTete()
{
    const MonthlyStatement& b = *m_bilan;
    auto* panneau = new QFrame;
    panneau->setObjectName(QStringLiteral("enTeteDuBilan"));
    // The selector names this one frame. A bare background rule would also reach the labels and
    // the white reference box inside it.
    panneau->setStyleSheet(
        QStringLiteral("QFrame#enTeteDuBilan { background: %1; border-radius: 16px; }").arg(AppColors::primary.name()));
    auto* l = new QVBoxLayout(panneau);
    l->setContentsMargins(16, 16, 16, 16);
    l->setSpacing(0);
    const QColor blanc70 = QColor::fromRgbF(1, 1, 1, 0.7);
    QLabel* mois = texteDeBilan(b.monthLabel.toUpper(), 12, QFont::Bold, blanc70);
    // The label's font is copied, changed and set again, because font() gives read-only access.
    QFont police = mois->font();
    police.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    mois->setFont(police);
    l->addWidget(mois);
    l->addSpacing(4);
    l->addWidget(texteDeBilan(b.shopName, AppTypography::textTheme(TextRole::titleLarge).size, QFont::Bold, Qt::white));
    // Name and contact details are tested separately: an owner known only by contact details gets
    // that line alone.
    if (b.aUnProprietaire()) {
        l->addSpacing(8);
        if (b.ownerName && !b.ownerName->isEmpty())
            l->addWidget(texteDeBilan(*b.ownerName, 14, QFont::DemiBold, Qt::white));
        const QString coordonnees = b.coordonneesDuProprietaire();
        if (!coordonnees.isEmpty())
            l->addWidget(texteDeBilan(coordonnees, 13, QFont::Normal, blanc70));
    }
    l->addSpacing(4);
    l->addWidget(
        texteDeBilan(QStringLiteral("Arrêté au ") + bilan_mensuel::jour(b.closedOn), 13, QFont::Normal, blanc70));
    if (b.reference && !b.reference->isEmpty()) {
        l->addSpacing(12);
        auto* boite = new QFrame;
        boite->setObjectName(QStringLiteral("bilan-reference"));
        // The barcode sits on its own white box because the panel behind it has the primary
        // colour.
        boite->setStyleSheet(QStringLiteral("QFrame#bilan-reference { background: white; border-radius: 8px; }"));
        auto* bl = new QVBoxLayout(boite);
        bl->setContentsMargins(8, 8, 8, 8);
        bl->addWidget(new DocumentBarcode(b.reference, 44));
        l->addWidget(boite);
    }
    if (m_depuisLaCopie) {
        l->addSpacing(8);
        QLabel* copie = texteDeBilan(
            QStringLiteral("Copie gardée sur cet appareil — un bilan ne change jamais."), 12, QFont::Normal, blanc70);
        copie->setObjectName(QStringLiteral("bilan-copie"));
        l->addWidget(copie);
    }
    return panneau;
}

// Builds the whole page from top to bottom. Gaps belong to the blocks: an optional one adds its
// space inside its own condition, so leaving it out does not produce a double gap. Some blocks
// instead add the space after themselves, so check both neighbours before moving one. The order of
// the anchored blocks must stay that of sections().
QWidget* MonthlyStatementScreen::page()
{
    const MonthlyStatement& b = *m_bilan;
    // Amounts on the page go through this helper, so that they carry the statement's own currency.
    const auto argent = [&](double montant) { return formatMoneyForDocument(montant, b.currency); };
    const auto compte = [](qint64 n) { return QString::number(n); };
    // A reference into m_bilan, empty when there is no earlier month to compare with. It is tested
    // before each use.
    const std::optional<StatementPreviousMonth>& avant = b.previous;
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("bilan-page"));
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(16, 16, 16, 16);
    l->setSpacing(0);
    const auto ecart = [&](int hauteur) { l->addSpacing(hauteur); };

    // 1-4: the header, what to know first, the to-do list, the key figures.
    l->addWidget(enTete());
    if (b.aDesReserves()) {
        ecart(16);
        l->addWidget(reserves(b));
    }
    if (!b.actions.isEmpty()) {
        ecart(16);
        l->addWidget(new CarteAFaire(m_container, b.actions, m_shop));
    }
    ecart(24);
    l->addWidget(chiffresCles(b));
    // This gap serves the sales block, which adds none before itself; the sales block does the
    // same for the payments after it.
    ecart(24);

    // 5: sales.
    {
        Bloc ventes;
        ventes.titre = lesVentes;
        ventes.lignes = { { QStringLiteral("Chiffre d’affaires"), argent(b.revenue) },
            { QStringLiteral("Ventes"), compte(b.salesCount) },
            { QStringLiteral("Panier moyen"), argent(b.averageBasket) },
            { QStringLiteral("Articles passés en caisse"), compte(b.soldLineCount) } };
        if (b.servicesRevenue > 0)
            ventes.lignes.append({ QStringLiteral("Dont prestations"), argent(b.servicesRevenue) });
        if (b.discountsGiven > 0)
            ventes.lignes.append({ QStringLiteral("Remises accordées"), argent(b.discountsGiven) });
        if (avant) {
            // The changes are attached to lines by their label, so each key must repeat the text
            // used in the lines above. Rewording one without the other would lose the comparison.
            ventes.ecarts.insert(QStringLiteral("Chiffre d’affaires"), avant->revenueChange);
            ventes.ecarts.insert(QStringLiteral("Ventes"), avant->salesCountChange);
            ventes.ecarts.insert(QStringLiteral("Panier moyen"), avant->averageBasketChange);
        }
        ventes.note = bilan_mensuel::noteDeComparaison(b);
        l->addWidget(ancrer(lesVentes, bloc(ventes)));
        ecart(24);
    }
    // 6: how the customers paid.
    {
        Bloc paye;
        paye.titre = QStringLiteral("Comment on a été payé");
        // Credit sales appear among the payments although no money came in, hence the added words.
        // They also count in the sum from which the shares are worked out.
        for (const AmountByKey& split : b.paymentSplits)
            paye.lignes.append({ paymentMethodLabel(split.key)
                    + (split.key == QLatin1String("CREDIT") ? QStringLiteral(" (dû, non encaissé)") : QString()),
                argent(split.amount) });
        // Shares go with lines by position, so this block must hold exactly one line per split, in
        // the same order.
        paye.parts = partsDe(b.paymentSplits);
        paye.texteSansLigne = QStringLiteral("Aucun paiement enregistré.");
        l->addWidget(bloc(paye));
    }
    // 7: money in and out.
    if (b.cashIn > 0 || b.cashOut > 0) {
        ecart(24);
        Bloc mouvements;
        mouvements.titre = largent;
        mouvements.lignes = { { QStringLiteral("Argent entré"), argent(b.cashIn) },
            { QStringLiteral("− Argent sorti"), argent(b.cashOut) } };
        // The wording and the colour carry the sign, and the amount is written without it: -5000
        // shows as 5000 under "Argent en moins", in red. Exactly 0 falls on the "Argent en plus"
        // side.
        const bool moins = b.cashNet < 0;
        mouvements.total = TotalDeBloc { moins ? QStringLiteral("Argent en moins") : QStringLiteral("Argent en plus"),
            argent(std::abs(b.cashNet)), moins ? rouge : vert };
        mouvements.note
            = QStringLiteral("Ce n’est pas le bénéfice : ici, seul compte l’argent qui a vraiment bougé. Le "
                             "crédit non encaissé n’y est pas ; les achats de marchandise payés, si.");
        l->addWidget(ancrer(largent, bloc(mouvements)));
    }
    // 8: the owner's savings.
    if (b.aDesCotisations()) {
        ecart(24);
        Bloc epargne;
        epargne.titre = QStringLiteral("Épargne et cotisations");
        epargne.lignes.append({ QStringLiteral("Cotisé ce mois-ci"), argent(b.savingsContributions) });
        // The two leading spaces indent each institution under the total contributed, of which it
        // is the detail.
        for (const AmountByKey& institution : b.savingsByInstitution)
            epargne.lignes.append({ QStringLiteral("  ") + institution.key, argent(institution.amount) });
        if (b.savingsWithdrawals > 0)
            epargne.lignes.append({ QStringLiteral("Retiré de l’épargne"), argent(b.savingsWithdrawals) });
        epargne.total = TotalDeBloc { QStringLiteral("Placé à la fin du mois"), argent(b.savingsPlaced), vert };
        epargne.note = QStringLiteral("Cet argent est le vôtre : ce n’est pas une dépense et il ne baisse pas votre "
                                      "bénéfice. Il est seulement placé ailleurs.");
        l->addWidget(bloc(epargne));
    }
    // 9: points to watch.
    const QList<StatementToWatch::Ligne> aSurveillerLignes = b.lignesASurveiller();
    if (!aSurveillerLignes.isEmpty()) {
        ecart(24);
        Bloc surveiller;
        surveiller.titre = aSurveiller;
        for (const StatementToWatch::Ligne& ligne : aSurveillerLignes)
            surveiller.lignes.append({ ligne.libelle, ligne.montant });
        // This dereference rests on lignesASurveiller() being empty whenever toWatch is unset; the
        // test above is its only protection.
        const QString note = b.toWatch->note();
        if (!note.isEmpty())
            surveiller.note = note;
        l->addWidget(ancrer(aSurveiller, bloc(surveiller)));
    }
    // 10: the rhythm of the month.
    if (!b.dailySales.isEmpty()) {
        // The block depends on there being daily sales, but its chart is drawn from the totals by
        // weekday. The lines that follow are each optional.
        ecart(24);
        Bloc rythme;
        rythme.titre = QStringLiteral("Le rythme du mois");
        rythme.graphique = barresDeLaSemaine(b.weekdayRevenue, b.bestWeekday);
        if (b.bestDay)
            rythme.lignes.append({ QStringLiteral("Meilleur jour · ") + b.bestDay->enClair(),
                argent(b.bestDay->revenue) + QStringLiteral(" · ")
                    + nombreEtMot(b.bestDay->salesCount, QStringLiteral("vente")) });
        if (b.bestWeekday)
            rythme.lignes.append(
                { QStringLiteral("Jour de la semaine le plus fort"), nomDuJourDeSemaine(*b.bestWeekday) });
        // Tests whether the number is known, not whether it is above zero: a month with sales
        // every day still shows the line, with 0.
        if (b.daysWithoutSales)
            rythme.lignes.append({ QStringLiteral("Jours sans aucune vente"), compte(*b.daysWithoutSales) });
        rythme.note = QStringLiteral("Recette brute de chaque jour de la semaine, tous les jours du mois cumulés.");
        l->addWidget(bloc(rythme));
    }
    // 11: what is left.
    {
        ecart(24);
        Bloc reste;
        reste.titre = ceQuiReste;
        reste.lignes = { { QStringLiteral("Chiffre d’affaires"), argent(b.revenue) },
            { QStringLiteral("− Marchandise vendue"), argent(b.costOfGoodsSold) },
            { QStringLiteral("− Dépenses"), argent(b.expenses) } };
        // Shown only when there were losses; the profit is read from the statement and not worked
        // out from these lines.
        if (b.stockLosses > 0)
            reste.lignes.append({ QStringLiteral("− Pertes de stock"), argent(b.stockLosses) });
        // Same rule as for the cash balance: a profit of -2000 is written as 2000 under "Perte du
        // mois", in red, and a profit of 0 counts as "Bénéfice du mois".
        const bool perte = b.profit < 0;
        reste.total = TotalDeBloc { perte ? QStringLiteral("Perte du mois") : QStringLiteral("Bénéfice du mois"),
            argent(std::abs(b.profit)), perte ? rouge : vert };
        if (avant)
            reste.ecartDuTotal = avant->profitChange;
        l->addWidget(ancrer(ceQuiReste, bloc(reste)));
    }
    // 12: margins.
    if (b.grossMarginRate) {
        ecart(24);
        Bloc marges;
        marges.titre = QStringLiteral("Vos marges");
        marges.graphique = barreDeRepartition(b.repartitionDeLaRecette());
        marges.lignes
            = { { QStringLiteral("Marge brute (ce qui reste après la marchandise)"), tauxEcrit(b.grossMarginRate) },
                  { QStringLiteral("Bénéfice net (ce qui reste après tout)"), tauxEcrit(b.netMarginRate) } };
        marges.note = bilan_mensuel::phraseSurCent(b);
        l->addWidget(bloc(marges));
    }
    // 13: customer credit.
    {
        ecart(24);
        Bloc credit;
        credit.titre = leCredit;
        // The signs in the labels lay the first four lines out as a sum, but each figure comes
        // from the statement as it stands. Nothing here adds them up again.
        credit.lignes = { { QStringLiteral("Reste dû au 1er"), argent(b.creditOutstandingStart) },
            { QStringLiteral("+ Accordé dans le mois"), argent(b.creditGranted) },
            { QStringLiteral("− Encaissé dans le mois"), argent(b.creditRepaid) },
            { QStringLiteral("= Reste dû à la fin"), argent(b.creditOutstandingEnd) },
            { QStringLiteral("Part des ventes à crédit"), tauxEcrit(b.creditShareOfSales) },
            { QStringLiteral("Taux de recouvrement"), tauxEcrit(b.recoveryRate) } };
        // The amount overdue is part of what is still owed, not an addition to it, so it comes
        // after the sum and the rates.
        if (b.creditOverdue > 0)
            credit.lignes.append({ QStringLiteral("En retard"),
                argent(b.creditOverdue) + QStringLiteral(" · ")
                    + nombreEtMot(b.overdueCustomersCount, QStringLiteral("client")) });
        credit.note = QStringLiteral("Taux de recouvrement = encaissé ÷ (reste dû au 1er + accordé dans le mois).");
        l->addWidget(ancrer(leCredit, bloc(credit)));
    }
    // 14: sellers.
    if (b.aDesVendeurs()) {
        ecart(24);
        l->addWidget(vendeurs(b));
    }
    // 15: customers to chase.
    if (b.aDesClientsARelancer()) {
        ecart(24);
        Bloc relancer;
        relancer.titre = QStringLiteral("À relancer en priorité");
        for (const StatementCustomerToChase& client : b.customersToChase) {
            QString libelle = client.customerName.value_or(QStringLiteral("Client sans nom")) + QStringLiteral(" · ")
                + nombreEtMot(client.salesCount, QStringLiteral("vente"));
            // The delay is written from one full day on; at 0 the line carries only the name and
            // the number of sales.
            if (client.daysLate >= 1)
                libelle += QStringLiteral(" · ") + QString::number(client.daysLate) + QStringLiteral(" j de retard");
            relancer.lignes.append({ libelle, argent(client.amountDue) });
        }
        // This is the overdue total for all customers, so it can exceed the sum of the lines above
        // when the list is shorter than the count.
        relancer.total = TotalDeBloc { QStringLiteral("Total en retard"), argent(b.creditOverdue), rouge };
        // With 12 customers overdue and 10 listed, the note says "Et 2 autres clients"; with 11 it
        // says "Et 1 autre client". When everyone is listed there is no note.
        const qint64 autres = b.overdueCustomersCount - b.customersToChase.size();
        if (autres > 0)
            relancer.note = QStringLiteral("Et ") + QString::number(autres)
                + (autres >= 2 ? QStringLiteral(" autres clients") : QStringLiteral(" autre client"))
                + QStringLiteral(" en retard : la liste complète est dans Clients.");
        l->addWidget(bloc(relancer));
    }
    // 16: suppliers.
    if (b.aDesFournisseurs()) {
        ecart(24);
        Bloc fournisseurs;
        fournisseurs.titre = vosFournisseurs;
        fournisseurs.lignes = { { QStringLiteral("Acheté dans le mois"), argent(b.suppliers.purchased) },
            { QStringLiteral("Payé dans le mois"), argent(b.suppliers.paid) } };
        // The two lines go together: the total differs from the amount paid above only when
        // purchases were also entered as expenses.
        if (b.merchandiseExpenses > 0) {
            fournisseurs.lignes.append({ QStringLiteral("Achats saisis en dépense"), argent(b.merchandiseExpenses) });
            fournisseurs.lignes.append(
                { QStringLiteral("Total payé en marchandise"), argent(b.merchandisePurchasesPaid) });
        }
        fournisseurs.lignes.append({ QStringLiteral("Reste dû à l’arrêté"), argent(b.suppliers.outstanding) });
        if (b.suppliers.overdue > 0)
            fournisseurs.lignes.append({ QStringLiteral("dont en retard · ")
                    + nombreEtMot(b.suppliers.overdueSuppliers, QStringLiteral("fournisseur")),
                argent(b.suppliers.overdue) });
        // A debt whose supplier has no name left still gets its line, so the amount owed does not
        // drop out of the list.
        for (const StatementSupplierLine& dette : b.suppliers.debts)
            fournisseurs.lignes.append({ dette.supplierName.value_or(QStringLiteral("Fournisseur supprimé"))
                    + QStringLiteral(" · ") + nombreEtMot(dette.invoiceCount, QStringLiteral("facture")),
                argent(dette.outstanding) });
        fournisseurs.note = QStringLiteral(
            "« Acheté » et « payé » couvrent le mois ; « reste dû » est la photographie de l’arrêté. Payer de la "
            "marchandise est un investissement : cet argent est sorti, mais il n’est pas retranché du bénéfice (son "
            "coût y entre quand la marchandise est vendue).");
        l->addWidget(ancrer(vosFournisseurs, bloc(fournisseurs)));
    }
    // 17: what expires soon.
    if (b.expiringSoon.count > 0) {
        ecart(24);
        // The count sets the verb's ending: 1 gives "périme", 3 gives "périment".
        const qint64 n = b.expiringSoon.count;
        l->addWidget(texteDeBilan(nombreEtMot(n, QStringLiteral("ligne")) + QStringLiteral(" de stock périme")
                + (n >= 2 ? QStringLiteral("nt") : QString())
                + QStringLiteral(" dans les 30 jours qui suivent l’arrêté."),
            14, QFont::DemiBold));
        ecart(8);
        Bloc perime;
        perime.titre = QStringLiteral("Ce qui périme bientôt");
        // A negative number of days means the date has gone by and is put into words; 0 is written
        // "dans 0 j".
        for (const StatementExpiringLine& ligne : b.expiringSoon.lines)
            perime.lignes.append({ texteEnMorceaux({ ligne.productName, QStringLiteral("·"),
                                       formatQuantity(ligne.quantity), ligne.unitLabel.value_or(QString()) }),
                ligne.daysLeft < 0
                    ? QStringLiteral("déjà passé")
                    : QStringLiteral("dans ") + QString::number(ligne.daysLeft) + QStringLiteral(" j") });
        // When some products have no purchase price the value is a lower bound, and the sentence
        // says so. The QString() around each branch gives both the same type, which the
        // conditional operator needs if concatenation yields string-builder expressions.
        perime.note = b.expiringSoon.valueIsPartial
            ? QString(QStringLiteral("Au moins ") + argent(b.expiringSoon.value)
                + QStringLiteral(" de marchandise, et plus en réalité : certaines fiches n’ont pas de prix d’achat."))
            : QString(argent(b.expiringSoon.value) + QStringLiteral(" de marchandise, au prix d’achat."));
        l->addWidget(bloc(perime));
    }
    // 18: the customers' layaways.
    if (b.aDeLEpargne()) {
        ecart(24);
        Bloc cotes;
        cotes.titre = QStringLiteral("L’épargne de vos clients");
        cotes.lignes = { { QStringLiteral("Mis de côté au 1er"), argent(b.layawayOutstandingStart) },
            { QStringLiteral("+ Versements reçus"), argent(b.layawayDepositsReceived) } };
        // The count decides here, not the amount. In the same way, a cancellation that returned no
        // money still shows its line below, with an amount of 0.
        if (b.layawayHandedOverCount > 0)
            cotes.lignes.append({ QStringLiteral("− Marchandise remise"), argent(b.layawayHandedOverAmount) });
        if (b.layawayCancelledCount > 0)
            cotes.lignes.append({ QStringLiteral("− Rendu aux clients qui ont renoncé"), argent(b.layawayRefunded) });
        cotes.lignes.append({ QStringLiteral("= Reste à livrer"), argent(b.layawayOutstandingEnd) });
        cotes.note
            = QStringLiteral("Un versement n’est pas une vente : l’argent entre, mais la marchandise est encore en "
                             "rayon. Elle devient du chiffre d’affaires le jour de la remise.");
        l->addWidget(bloc(cotes));
    }
    // 19: where the money went.
    {
        ecart(24);
        Bloc depenses;
        depenses.titre = QStringLiteral("Où est parti l’argent");
        for (const AmountByKey& categorie : b.expensesByCategory)
            depenses.lignes.append({ libelleCategorieDepense(categorie.key), argent(categorie.amount) });
        // Computed from the categories alone. The line for fixed expenses is added afterwards, at
        // the end, so that it takes no share and does not shift those of the categories; it
        // repeats money already counted in them.
        depenses.parts = partsDe(b.expensesByCategory);
        depenses.couleurDesParts = orange;
        if (b.recurringExpenses > 0) {
            depenses.lignes.append(
                { QStringLiteral("Dont dépenses fixes (créées toutes seules)"), argent(b.recurringExpenses) });
            // Nested on purpose: the share is explained only when the line it refers to is shown.
            if (b.recurringShareOfExpenses)
                depenses.note = QStringLiteral("Les dépenses fixes font ") + tauxEcrit(b.recurringShareOfExpenses)
                    + QStringLiteral(" de vos dépenses : elles tombent quoi qu’il arrive, le reste se pilote.");
        }
        depenses.texteSansLigne = QStringLiteral("Aucune dépense enregistrée.");
        l->addWidget(bloc(depenses));
        ecart(24);
    }
    // 20: stock.
    {
        Bloc stock;
        stock.titre = leStock;
        stock.lignes.append({ QStringLiteral("Valeur au prix d’achat"), argent(b.stockValue) });
        // Keyed by the label of the line just added, as in the sales block.
        stock.ecarts.insert(QStringLiteral("Valeur au prix d’achat"), b.stockValueChange);
        // Needs the earlier month as well as the difference, because the label names that month.
        // The sign is written by hand before the absolute amount: -12000 gives "− " and 12000, and
        // no change gives "+ " and 0.
        if (b.stockValueDelta && avant)
            stock.lignes.append({ QStringLiteral("Depuis ") + avant->monthLabel,
                (*b.stockValueDelta >= 0 ? QStringLiteral("+ ") : QStringLiteral("− "))
                    + argent(std::abs(*b.stockValueDelta)) });
        stock.lignes.append({ QStringLiteral("Produits actifs"), compte(b.productCount) });
        stock.lignes.append({ QStringLiteral("Sous le seuil"), compte(b.lowStockCount) });
        stock.lignes.append({ QStringLiteral("En rupture"), compte(b.outOfStockCount) });
        QString note = QStringLiteral("Compté le ") + bilan_mensuel::jour(b.closedOn)
            + QStringLiteral(", au prix d’achat de ce jour-là.");
        // A missing comparison counts as 0, which can never satisfy the test below, so no warning
        // is given without figures to support it. A stock change of 0.12 with a sales change of
        // -0.05 adds the sentence; the same stock change with steady sales does not.
        const double variationDuStock = b.stockValueChange.value_or(0);
        const double variationDesVentes = avant ? avant->revenueChange.value_or(0) : 0;
        if (variationDuStock >= 0.1 && variationDesVentes < 0)
            note += QStringLiteral(
                " Le stock a grossi alors que les ventes ont baissé : surveillez ce qui ne se vend pas.");
        stock.note = note;
        l->addWidget(ancrer(leStock, bloc(stock)));
        // Leaves the space for the till block, which adds none of its own.
        ecart(24);
    }
    // 21: the till.
    {
        Bloc caisse;
        caisse.titre = QStringLiteral("La caisse");
        const double ecartDeCaisse = b.cashDiscrepancyTotal;
        // The label says which way the difference goes, so the amount loses its sign: -500 becomes
        // "Il a manqué" with 500.
        caisse.lignes = { { ecartDeCaisse == 0        ? QStringLiteral("Écart cumulé")
                                  : ecartDeCaisse < 0 ? QStringLiteral("Il a manqué")
                                                      : QStringLiteral("Il y a eu en trop"),
                              argent(std::abs(ecartDeCaisse)) },
            { QStringLiteral("Fermetures"), compte(b.cashClosingsCount) },
            { QStringLiteral("Au-delà du seuil d’alerte"), compte(b.cashClosingsBeyondThreshold) } };
        l->addWidget(bloc(caisse));
    }
    // 22: returns and cancellations.
    if (b.returnsCount > 0 || b.cancellationsCount > 0) {
        ecart(24);
        Bloc retours;
        retours.titre = QStringLiteral("Retours et annulations");
        // One return or one cancellation is enough to show all five lines, so some of them may
        // read 0.
        retours.lignes = { { QStringLiteral("Retours"), compte(b.returnsCount) },
            { QStringLiteral("Dont remboursé"), argent(b.returnsRefunded) },
            { QStringLiteral("Dont porté en avoir"), argent(b.returnsCredited) },
            { QStringLiteral("Ventes annulées"), compte(b.cancellationsCount) },
            { QStringLiteral("Montant annulé"), argent(b.cancellationsTotal) } };
        l->addWidget(bloc(retours));
    }
    // 23: rankings.
    if (!b.topByRevenue.isEmpty()) {
        // Both rankings depend on the first list alone. The second is drawn even if b.topByMargin
        // is empty, and palmares() has to cope with that.
        ecart(24);
        l->addWidget(palmares(QStringLiteral("Ce qui se vend le plus"), b.topByRevenue, b.currency));
        ecart(24);
        l->addWidget(palmares(QStringLiteral("Ce qui rapporte le plus"), b.topByMargin, b.currency,
            QStringLiteral("Le produit qui fait le plus de chiffre n’est presque jamais celui qui rapporte le plus.")));
    }
    // 24: what did not sell.
    if (b.dormantProductCount > 0) {
        ecart(24);
        Bloc dormants;
        dormants.titre = QStringLiteral("Ce qui ne s’est pas vendu ce mois-ci");
        dormants.lignes.append({ QStringLiteral("Produits dormants"), compte(b.dormantProductCount) });
        // A value of 0 hides the line. When some of the value is unknown, the label says "au
        // moins" so that the amount is not read as exact.
        if (b.dormantValue > 0)
            dormants.lignes.append({ b.dormantValueIsPartial ? QStringLiteral("Argent immobilisé (au moins)")
                                                             : QStringLiteral("Argent immobilisé"),
                argent(b.dormantValue) });
        if (!b.dormantProductNames.isEmpty())
            dormants.note = b.dormantProductNames.join(QStringLiteral(", "));
        l->addWidget(bloc(dormants));
    }
    // 25: quantities by unit.
    if (!b.quantitiesByUnit.isEmpty()) {
        ecart(24);
        // The words are cut so that the plural "s" joins "article": 3 gives "3 articles sont
        // passés", while 0 and 1 both give the singular, as French requires.
        l->addWidget(texteDeBilan(QString::number(b.soldLineCount) + QStringLiteral(" article")
                + (b.soldLineCount < 2 ? QStringLiteral(" est passé") : QStringLiteral("s sont passés"))
                + QStringLiteral(" en caisse ce mois-ci."),
            14, QFont::DemiBold));
        ecart(8);
        Bloc unites;
        unites.titre = QStringLiteral("Vos produits ne se comptent pas tous pareil");
        for (const StatementUnitQuantity& q : b.quantitiesByUnit) {
            // The same written form feeds the phrase and the quantity. With "Kg" and 12 the line
            // reads "Produits vendus au kilo", then the quantity followed by "Kg".
            const QString unite = uniteEcrite(q.unitLabel);
            unites.lignes.append({ QStringLiteral("Produits vendus ") + phraseDUnite(unite),
                formatQuantity(q.quantity) + u' ' + unite });
        }
        unites.note = QStringLiteral(
            "Ces lignes ne s’additionnent pas entre elles : des kilos et des sacs ne font pas un nombre de produits.");
        l->addWidget(bloc(unites));
    }
    // 26: the closing text.
    ecart(24);
    l->addWidget(texteDeBilan(
        QStringLiteral("Document interne de gestion. Ce n’est pas une pièce comptable ni une déclaration fiscale."), 11,
        QFont::Normal, gris));
    // Takes up the height left over on a tall window, so the blocks stay at the top instead of
    // spreading out.
    l->addStretch(1);
    return w;
}

#include "moc_monthly_statement_screen.cpp"
