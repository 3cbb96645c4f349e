/*
 * Builds the widgets of the monthly statement from plain data. Most sections end in bloc, which
 * turns a Bloc (title, rows, total, note) into a card; vendeurs and palmares fill one from the
 * statement and pass it on. Barre paints the coloured bars and legend marks, and vueDeGraphique
 * prepares the Qt charts for the week and the sellers. Nothing is kept between calls: each call
 * makes new widgets, returned without a parent, for the caller to place. Many carry an object
 * name, and some carry properties holding the values they show.
 */
#include "features/dashboard/presentation/statement_pieces.h"

#include "core/formatting/money_format.h"
#include "core/formatting/taux_format.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "shared/widgets/barre_d_attente.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/styled_label.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPieSeries>
#include <QPieSlice>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace pieces_du_bilan {

// An invalid colour, such as a default QColor, means the label keeps its usual text colour.
QLabel* texteDeBilan(const QString& contenu, qreal taille, int graisse, const QColor& couleur)
{
    auto* label = wrappingLabel(contenu);
    label->setFont(AppTypography::font(taille, graisse));
    if (couleur.isValid())
        setTextColor(label, couleur);
    return label;
}

// The name goes on the progress bar itself, not on the centring widget that is returned.
QWidget* attenteDuBilan(const QString& nom)
{
    QProgressBar* attente = barreDAttente(200);
    attente->setObjectName(nom);
    attente->setTextVisible(false);
    return auCentre(attente);
}

namespace {

// Takes the font of the role and replaces only its weight, so size and family still follow the
// theme.
QLabel* enRole(const QString& contenu, TextRole role, int graisse, const QColor& couleur = {})
{
    QLabel* label = styledLabel(contenu, role, couleur);
    QFont font = label->font();
    font.setWeight(QFont::Weight(graisse));
    label->setFont(font);
    return label;
}

QColor aOpacite(QColor couleur, qreal opacite)
{
    couleur.setAlphaF(opacite);
    return couleur;
}

// An empty column with no margins or spacing; callers add their gaps explicitly. Several of them
// cast the layout back to QVBoxLayout without a check, so it must stay of that type.
QWidget* colonne(QWidget* parent = nullptr)
{
    auto* w = new QWidget(parent);
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return w;
}

// A row of a left part (3 shares of the width) and a right part (2 shares), 12 apart, aligned at the top.
QWidget* rangee(QWidget* gauche, QWidget* droite)
{
    auto* w = new QWidget;
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(gauche, 3, Qt::AlignTop);
    layout->addWidget(droite, 2, Qt::AlignTop);
    return w;
}

// The title is matched exactly, typographic apostrophe included. A title reworded in one place
// only finds no icon, and titreDeSection then draws a small bar instead.
std::optional<AppIcon> iconeDe(const QString& titre)
{
    static const QHash<QString, AppIcon> icones {
        { QStringLiteral("Les ventes"), AppIcon::receiptLong },
        { QStringLiteral("Comment on a été payé"), AppIcon::banknotes },
        { QStringLiteral("L’argent entré et sorti"), AppIcon::historyToggle },
        { QStringLiteral("Le rythme du mois"), AppIcon::calendarMonth },
        { QStringLiteral("Épargne et cotisations"), AppIcon::piggyBank },
        { QStringLiteral("À surveiller"), AppIcon::visibility },
        { QStringLiteral("Ce qui reste"), AppIcon::wallet },
        { QStringLiteral("Vos marges"), AppIcon::percent },
        { QStringLiteral("Le crédit client"), AppIcon::receipt },
        { QStringLiteral("À relancer en priorité"), AppIcon::bell },
        { QStringLiteral("Vos fournisseurs"), AppIcon::truck },
        { QStringLiteral("Ce qui périme bientôt"), AppIcon::calendar },
        { QStringLiteral("L’épargne de vos clients"), AppIcon::piggyBank },
        { QStringLiteral("Où est parti l’argent"), AppIcon::statistics },
        { QStringLiteral("Le stock"), AppIcon::inventory },
        { QStringLiteral("La caisse"), AppIcon::pointOfSale },
        { QStringLiteral("Retours et annulations"), AppIcon::history },
        { QStringLiteral("Ce qui se vend le plus"), AppIcon::statistics },
        { QStringLiteral("Ce qui rapporte le plus"), AppIcon::lightbulb },
        { QStringLiteral("Ce qui ne s’est pas vendu ce mois-ci"), AppIcon::clock },
    };
    const auto it = icones.constFind(titre);
    return it == icones.cend() ? std::nullopt : std::optional(*it);
}

// A rounded bar in one colour, or the painted share bar.
class Barre : public QWidget
{
public:
    // The height is fixed and the width stretches. Callers that want a small mark or a disc also
    // fix the width, as with width 10, height 10 and radius 5.
    Barre(QColor fond, QList<SegmentDeRepartition> segments, int hauteur, int rayon)
        : m_fond(fond), m_segments(std::move(segments)), m_rayon(rayon)
    {
        setFixedHeight(hauteur);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath forme;
        forme.addRoundedRect(QRectF(rect()), m_rayon, m_rayon);
        // The whole bar is clipped to the rounded shape, so the segments can be plain rectangles:
        // only the two ends of the bar look round, not each segment.
        p.setClipPath(forme);
        if (m_fond.isValid())
            p.fillRect(rect(), m_fond);
        int total = 0;
        for (const SegmentDeRepartition& s : m_segments)
            total += s.poids;
        // Leaves just the background, if there is one, and keeps a zero sum from becoming the
        // divisor below.
        if (total <= 0)
            return;
        // The weights are of a whole width of 1000 when a background shows, else of their sum.
        const double base = m_fond.isValid() ? 1000.0 : double(total);
        double x = 0;
        // On a bar 200 wide with a background, a weight of 250 covers 50 and the rest stays
        // visible. Without one, weights 600 and 200 cover 150 and 50 and fill the bar. Positions
        // add up as doubles, so rounding leaves no gap between neighbours.
        for (const SegmentDeRepartition& s : m_segments) {
            const double w = width() * s.poids / base;
            p.fillRect(QRectF(x, 0, w, height()), s.couleur);
            x += w;
        }
    }

private:
    QColor m_fond;
    QList<SegmentDeRepartition> m_segments;
    int m_rayon;
};

// The plural starts at 2: "0 vente", "1 vente", "2 ventes".
QString ventes(qint64 n)
{
    return QString::number(n) + (n >= 2 ? QStringLiteral(" ventes") : QStringLiteral(" vente"));
}

// Removes what would take space around the drawing: legend, background, chart margins and the
// margins of the chart's layout, which are set separately. The scroll bars are off because in a
// view 48 high they would cover part of the bars.
QChartView* vueDeGraphique(QChart* chart)
{
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);
    auto* vue = new QChartView(chart);
    vue->setRenderHint(QPainter::Antialiasing);
    vue->setFrameShape(QFrame::NoFrame);
    vue->setStyleSheet(QStringLiteral("background: transparent;"));
    vue->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vue->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return vue;
}

} // namespace

// A known title gets its icon on a pale disc, another one a narrow vertical bar. The label takes
// the remaining width in both cases.
QWidget* titreDeSection(const QString& titre)
{
    auto* w = new QWidget;
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (const auto icone = iconeDe(titre)) {
        auto* disque = new QLabel;
        disque->setFixedSize(30, 30);
        disque->setAlignment(Qt::AlignCenter);
        disque->setPixmap(appIcon(*icone, vert, 17).pixmap(17, 17));
        // A radius of 15 on a label of 30 by 30 gives a full circle.
        disque->setStyleSheet(
            QStringLiteral("background: %1; border-radius: 15px;").arg(aOpacite(vert, 0.12).name(QColor::HexArgb)));
        layout->addWidget(disque, 0, Qt::AlignVCenter);
    } else {
        auto* barre = new Barre(vert, {}, 16, 2);
        barre->setFixedWidth(4);
        layout->addWidget(barre, 0, Qt::AlignVCenter);
    }
    QLabel* label = enRole(titre, TextRole::titleSmall, QFont::Bold);
    label->setObjectName(QStringLiteral("bilan-titre-de-section"));
    layout->addWidget(label, 1);
    return w;
}

QWidget* ecart(double variation)
{
    // Colour and arrow follow the rounded figure, not the raw one, so a change that rounds to zero
    // shows a grey dash rather than an arrow. The written text is made from the raw variation.
    const double n = arrondiPourCent(variation);
    const QColor couleur = n >= 1 ? vert : n == 0 ? gris : rouge;
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("bilan-ecart"));
    w->setProperty("couleur", couleur);
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    const QString fleche = n >= 1 ? QStringLiteral("↑") : n == 0 ? QStringLiteral("–") : QStringLiteral("↓");
    layout->addWidget(texteDeBilan(fleche, 12, QFont::Bold, couleur));
    QLabel* valeur = texteDeBilan(variationEcrite(variation), 12, QFont::DemiBold, couleur);
    valeur->setWordWrap(false);
    layout->addWidget(valeur);
    // Keeps the widget from growing past its natural width, so arrow and figure stay together when
    // the row has space to spare.
    w->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return w;
}

double remplissageDePart(double part)
{
    const double s = std::clamp(std::isfinite(part) ? part : 0.0, 0.0, 1.0);
    if (s <= 0)
        return 0;
    return s < 0.02 ? 0.02 : s;
}

// The factor 1000 matches the base Barre uses when it has a background: a share of 0.25 gives a
// weight of 250 and fills a quarter. The pale background shows what is left of the whole.
QWidget* barreDePart(double part, const QColor& couleur)
{
    auto* barre
        = new Barre(aOpacite(couleur, 0.12), { { couleur, int(std::lround(remplissageDePart(part) * 1000)) } }, 6, 3);
    barre->setObjectName(QStringLiteral("bilan-barre-de-part"));
    barre->setProperty("remplissage", remplissageDePart(part));
    return barre;
}

// Assembles the card in a fixed order: title, chart, rows, total, note. Each optional part brings
// its own spacing, so a missing one leaves no gap.
QWidget* bloc(const Bloc& b)
{
    auto* carte = new Carte;
    carte->setObjectName(QStringLiteral("bilan-bloc"));
    carte->setProperty("titre", b.titre);
    QVBoxLayout* corps = carte->body();
    corps->setContentsMargins(12, 12, 12, 12);
    corps->setSpacing(0);
    corps->addWidget(titreDeSection(b.titre));
    corps->addSpacing(12);
    if (b.graphique) {
        // Adding the chart to the layout hands it to the card, so a Bloc with a chart should be
        // passed here only once.
        corps->addWidget(b.graphique);
        corps->addSpacing(12);
    }
    // The replacement text shows only when there are no rows at all; with rows it is ignored.
    if (b.lignes.isEmpty() && b.texteSansLigne)
        corps->addWidget(texteDeBilan(*b.texteSansLigne, 14, QFont::Normal, gris));
    for (int i = 0; i < b.lignes.size(); ++i) {
        const LigneDeBloc& ligne = b.lignes.at(i);
        QWidget* gauche = colonne();
        gauche->layout()->addWidget(texteDeBilan(ligne.libelle, 14, QFont::Normal));
        // Shares are matched to rows by position, and the list may be shorter than the rows or
        // hold empty entries; those rows get no bar.
        const std::optional<double> part = i < b.parts.size() ? b.parts.at(i) : std::nullopt;
        if (part) {
            static_cast<QVBoxLayout*>(gauche->layout())->addSpacing(4);
            gauche->layout()->addWidget(barreDePart(*part, b.couleurDesParts));
        }
        QWidget* droite = colonne();
        QLabel* valeur = texteDeBilan(ligne.valeur, 14, QFont::DemiBold);
        valeur->setAlignment(Qt::AlignRight | Qt::AlignTop);
        droite->layout()->addWidget(valeur);
        // Changes are looked up by the row's label, unlike the shares. Reordering rows does not
        // disturb them, but a renamed label no longer finds its change, and two rows with the same
        // label would get the same one.
        const std::optional<double> variation = b.ecarts.value(ligne.libelle);
        if (variation)
            static_cast<QVBoxLayout*>(droite->layout())->addWidget(ecart(*variation), 0, Qt::AlignRight);
        QWidget* r = rangee(gauche, droite);
        r->setObjectName(QStringLiteral("bilan-ligne"));
        r->setProperty("libelle", ligne.libelle);
        r->setProperty("valeur", ligne.valeur);
        // The body has no spacing of its own; these 8 below each row are what separates it from
        // the next.
        r->layout()->setContentsMargins(0, 0, 0, 8);
        corps->addWidget(r);
    }
    if (b.total) {
        auto* trait = new QFrame;
        trait->setFrameShape(QFrame::HLine);
        trait->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::outlineVariant.name()));
        corps->addSpacing(7);
        corps->addWidget(trait);
        corps->addSpacing(8);
        QLabel* libelle = texteDeBilan(b.total->libelle, 14, QFont::DemiBold);
        QWidget* droite = colonne();
        QLabel* valeur = texteDeBilan(b.total->valeur, 16, QFont::Bold, b.total->couleur);
        valeur->setAlignment(Qt::AlignRight | Qt::AlignTop);
        valeur->setObjectName(QStringLiteral("bilan-total"));
        valeur->setProperty("couleur", b.total->couleur);
        droite->layout()->addWidget(valeur);
        if (b.ecartDuTotal)
            static_cast<QVBoxLayout*>(droite->layout())->addWidget(ecart(*b.ecartDuTotal), 0, Qt::AlignRight);
        // The total goes through the same 3 to 2 split as the rows, so its amount lines up with
        // theirs.
        QWidget* r = rangee(libelle, droite);
        r->setObjectName(QStringLiteral("bilan-ligne-total"));
        r->setProperty("libelle", b.total->libelle);
        r->setProperty("valeur", b.total->valeur);
        corps->addWidget(r);
    }
    if (b.note) {
        corps->addSpacing(8);
        QLabel* note = texteDeBilan(*b.note, 11, QFont::Normal, gris);
        note->setObjectName(QStringLiteral("bilan-note"));
        corps->addWidget(note);
    }
    return carte;
}

// One key figure: label, value, and optionally a change and a line below. An invalid `fond` or
// `couleur` keeps the default look, and an empty `sousTexte` adds no line.
QWidget* carteChiffre(const QString& libelle, const QString& valeur, const QColor& couleur, const QColor& fond,
    std::optional<double> variation, const QString& sousTexte)
{
    auto* carte = new Carte;
    carte->setObjectName(QStringLiteral("bilan-chiffre"));
    carte->setProperty("libelle", libelle);
    if (fond.isValid())
        carte->setStyleSheet(
            QStringLiteral("QFrame[carte=\"true\"] { background: %1; }").arg(fond.name(QColor::HexArgb)));
    QVBoxLayout* corps = carte->body();
    corps->setContentsMargins(12, 12, 12, 12);
    corps->setSpacing(0);
    corps->addWidget(styledLabel(libelle, TextRole::bodySmall, gris));
    corps->addSpacing(4);
    QLabel* chiffre = enRole(valeur, TextRole::titleMedium, QFont::Bold, couleur);
    chiffre->setObjectName(QStringLiteral("bilan-chiffre-valeur"));
    chiffre->setProperty("couleur", couleur);
    chiffre->setWordWrap(false);
    chiffre->setMinimumWidth(0);
    // The layout ignores the width the value asks for, and with wrapping off and a minimum of 0 a
    // long amount cannot widen the card. The two columns of the grid therefore stay equal.
    chiffre->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    corps->addWidget(chiffre);
    if (variation) {
        corps->addSpacing(2);
        corps->addWidget(ecart(*variation), 0, Qt::AlignLeft);
    }
    if (!sousTexte.isEmpty()) {
        corps->addSpacing(2);
        corps->addWidget(styledLabel(sousTexte, TextRole::bodySmall, gris));
    }
    // Takes up the spare height, so the content stays at the top when the neighbouring card in the
    // row is taller.
    corps->addStretch(1);
    return carte;
}

// Four cards in a grid of two by two. Amounts all go through `argent`, which uses the statement's
// own currency.
QWidget* chiffresCles(const MonthlyStatement& bilan)
{
    const auto argent = [&](double montant) { return formatMoneyForDocument(montant, bilan.currency); };
    // Takes a pointer to the member wanted, so the test for a missing previous month is written
    // once. The result is empty when there is no previous month or when that one change is empty,
    // and the card then shows no change.
    const auto variation = [&](std::optional<double> StatementPreviousMonth::*membre) -> std::optional<double> {
        return bilan.previous ? (*bilan.previous).*membre : std::nullopt;
    };
    const bool perte = bilan.profit < 0;
    const QColor couleurDuResultat = perte ? rouge : vert;
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("bilan-chiffres-cles"));
    auto* grille = new QGridLayout(w);
    grille->setContentsMargins(0, 0, 0, 0);
    grille->setSpacing(8);
    grille->addWidget(carteChiffre(QStringLiteral("Chiffre d’affaires"), argent(bilan.revenue), {}, {},
                          variation(&StatementPreviousMonth::revenueChange), ventes(bilan.salesCount)),
        0, 0);
    // The sign is carried by the label and the colour, and the amount is written without it: a
    // profit of -5000 reads "Perte du mois" with 5000 in red. A profit of exactly zero counts as
    // "Bénéfice".
    grille->addWidget(carteChiffre(perte ? QStringLiteral("Perte du mois") : QStringLiteral("Bénéfice du mois"),
                          argent(std::abs(bilan.profit)), couleurDuResultat, aOpacite(couleurDuResultat, 0.07),
                          variation(&StatementPreviousMonth::profitChange)),
        0, 1);
    grille->addWidget(carteChiffre(QStringLiteral("Panier moyen"), argent(bilan.averageBasket), {}, {},
                          variation(&StatementPreviousMonth::averageBasketChange)),
        1, 0);
    // Orange appears only when part of the credit is overdue; credit that is outstanding but not
    // late keeps the normal colour.
    grille->addWidget(carteChiffre(QStringLiteral("Reste dû par les clients"), argent(bilan.creditOutstandingEnd),
                          bilan.creditOverdue > 0 ? orange : QColor(), {}, std::nullopt,
                          bilan.creditOverdue > 0
                              ? QStringLiteral("dont ") + argent(bilan.creditOverdue) + QStringLiteral(" en retard")
                              : QStringLiteral("rien en retard")),
        1, 1);
    grille->setColumnStretch(0, 1);
    grille->setColumnStretch(1, 1);
    return w;
}

// Turns shares of the revenue into weights, 1000 for the whole revenue: 0.6, 0.25 and 0.15 give
// 600, 250 and 150. With a loss there is no profit segment.
QList<SegmentDeRepartition> segmentsDeRepartition(const RepartitionDeLaRecette& r)
{
    QList<SegmentDeRepartition> segments;
    // The upper limit is 10 and not 1, because costs can exceed the revenue. For 0.9 and 0.4 with
    // a loss of 0.3 the weights are 900 and 400, and the bar, drawn without background, divides
    // them by 1300: about 69% and 31%.
    const auto poids = [](double x) { return int(std::lround(std::clamp(x, 0.0, 10.0) * 1000)); };
    segments.append({ grisVert, poids(r.marchandise) });
    segments.append({ orange, poids(r.depensesEtPertes) });
    if (r.benefice >= 0)
        segments.append({ vert, poids(r.benefice) });
    // A share below 0.0005 rounds to zero and would paint nothing, so it is left out of the list.
    // The legend still writes its figure.
    segments.removeIf([](const SegmentDeRepartition& s) { return s.poids == 0; });
    return segments;
}

// Without a breakdown the result is an empty column, still named, rather than a null pointer, so
// the caller can add it either way.
QWidget* barreDeRepartition(const std::optional<RepartitionDeLaRecette>& repartition)
{
    auto* w = colonne();
    w->setObjectName(QStringLiteral("bilan-repartition"));
    if (!repartition)
        return w;
    auto* layout = static_cast<QVBoxLayout*>(w->layout());
    layout->addWidget(new Barre({}, segmentsDeRepartition(*repartition), 10, 4));
    layout->addSpacing(8);
    auto* legendeDesSegments = new QWidget;
    auto* rangeeDeLegende = new QHBoxLayout(legendeDesSegments);
    rangeeDeLegende->setContentsMargins(0, 0, 0, 0);
    rangeeDeLegende->setSpacing(12);
    // One legend entry. It is called with the raw shares and not with the segments, so the legend
    // keeps its three entries even when the bar has fewer.
    const auto item = [&](const QColor& couleur, const QString& libelle, const QColor& couleurDuTexte = {}) {
        auto* pastille = new Barre(couleur, {}, 10, 5);
        pastille->setFixedWidth(10);
        auto* paire = new QHBoxLayout;
        paire->setSpacing(4);
        paire->addWidget(pastille, 0, Qt::AlignVCenter);
        QLabel* label = texteDeBilan(libelle, 12, QFont::Normal, couleurDuTexte);
        label->setWordWrap(false);
        label->setObjectName(QStringLiteral("bilan-legende-repartition"));
        paire->addWidget(label);
        rangeeDeLegende->addLayout(paire);
    };
    item(grisVert, QStringLiteral("Marchandise ") + tauxEcrit(repartition->marchandise));
    item(orange, QStringLiteral("Dépenses et pertes ") + tauxEcrit(repartition->depensesEtPertes));
    if (repartition->benefice >= 0)
        item(vert, QStringLiteral("Bénéfice ") + tauxEcrit(repartition->benefice), vert);
    else
        item(rouge, QStringLiteral("Perte ") + tauxEcrit(std::abs(repartition->benefice)), rouge);
    rangeeDeLegende->addStretch(1);
    layout->addWidget(legendeDesSegments);
    return w;
}

// Expects seven amounts, Monday first, to match the letters below; another length gives an empty
// column. `meilleurJour` counts from 1 for Monday to 7.
QWidget* barresDeLaSemaine(const QList<double>& montants, std::optional<qint64> meilleurJour)
{
    auto* w = colonne();
    w->setObjectName(QStringLiteral("bilan-semaine"));
    if (montants.size() != 7)
        return w;
    double m = 0;
    for (double montant : montants)
        m = std::max(m, montant);
    auto* jeu = new QBarSet(QString());
    jeu->setColor(aOpacite(vert, 0.35));
    jeu->setBorderColor(Qt::transparent);
    jeu->setSelectedColor(vert);
    // Amounts are scaled so that the largest reaches 48, the height of both the axis and the view.
    // With a best day of 96000, a day of 24000 gives 12. A day of 1000 would give 0.5 and is
    // raised to 2, so a weak or empty day still shows a stub; a week with no sales is seven stubs.
    for (double montant : montants)
        jeu->append(m <= 0 ? 2.0 : std::clamp(montant * 48 / m, 2.0, 48.0));
    // The bar index counts from 0, hence the minus one. A day outside 1 to 7 highlights no bar,
    // and no letter below matches it either.
    if (meilleurJour && *meilleurJour >= 1 && *meilleurJour <= 7)
        jeu->selectBar(int(*meilleurJour - 1));
    auto* serie = new QBarSeries;
    serie->append(jeu);
    serie->setBarWidth(0.7);
    auto* chart = new QChart;
    chart->addSeries(serie);
    auto* axe = new QValueAxis;
    axe->setRange(0, 48);
    axe->setVisible(false);
    chart->addAxis(axe, Qt::AlignLeft);
    serie->attachAxis(axe);
    QChartView* vue = vueDeGraphique(chart);
    vue->setObjectName(QStringLiteral("bilan-barres-semaine"));
    vue->setFixedHeight(48);
    w->layout()->addWidget(vue);
    static_cast<QVBoxLayout*>(w->layout())->addSpacing(4);
    auto* lettres = new QWidget;
    auto* rangeeDeLettres = new QHBoxLayout(lettres);
    rangeeDeLettres->setContentsMargins(0, 0, 0, 0);
    const QStringList initiales { "L", "M", "M", "J", "V", "S", "D" };
    for (int i = 0; i < 7; ++i) {
        const bool meilleur = meilleurJour && *meilleurJour == i + 1;
        QLabel* lettre
            = texteDeBilan(initiales.at(i), 12, meilleur ? QFont::Bold : QFont::Normal, meilleur ? vert : gris);
        lettre->setAlignment(Qt::AlignCenter);
        rangeeDeLettres->addWidget(lettre, 1);
    }
    w->layout()->addWidget(lettres);
    return w;
}

// Supplies only the colours; the split into shares is done by the function of the same name in
// bilan_mensuel. The qualified name matters: without it the call would not reach that function.
QList<PartDeVendeur> partsDesVendeurs(const MonthlyStatement& bilan)
{
    static const QList<QColor> palette { QColor(0x134A27), QColor(0xF2A93C), QColor(0x2E7D8F), QColor(0x8FBF9E),
        QColor(0x7E6CA8), QColor(0x4A6FA5), AppColors::error };
    return bilan_mensuel::partsDesVendeurs(bilan, palette, grisVert);
}

// Percentages are computed on the sum of the parts given, not on the statement's revenue, so they
// match the slices of the ring. The stretches above and below the rows centre the list beside it.
QWidget* legende(const QList<PartDeVendeur>& parts)
{
    double t = 0;
    for (const PartDeVendeur& p : parts)
        t += p.valeur;
    auto* w = colonne();
    auto* layout = static_cast<QVBoxLayout*>(w->layout());
    layout->addStretch(1);
    for (const PartDeVendeur& p : parts) {
        auto* rangeeDePart = new QWidget;
        rangeeDePart->setObjectName(QStringLiteral("bilan-legende-vendeur"));
        rangeeDePart->setProperty("nom", p.nom);
        auto* r = new QHBoxLayout(rangeeDePart);
        r->setContentsMargins(0, 0, 0, 4);
        r->setSpacing(4);
        auto* carre = new Barre(p.couleur, {}, 10, 2);
        carre->setFixedWidth(10);
        r->addWidget(carre, 0, Qt::AlignVCenter);
        QLabel* nom = texteDeBilan(p.nom, 12, QFont::Normal);
        nom->setWordWrap(false);
        // A long name is cut off instead of pushing the percentage out of the row.
        nom->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        r->addWidget(nom, 1);
        // With a sum of zero there is no share to compute, and a dash takes its place.
        const QString part
            = t <= 0 ? QStringLiteral("—") : formatPercent(p.valeur / t, PercentRounding::wholeOfFraction);
        r->addWidget(texteDeBilan(part, 12, QFont::DemiBold));
        layout->addWidget(rangeeDePart);
    }
    layout->addStretch(1);
    return w;
}

// A sentence with the number of sellers, a ring with its legend, the detail per seller, then the
// margins when the statement has them.
QWidget* vendeurs(const MonthlyStatement& bilan)
{
    const auto argent = [&](double montant) { return formatMoneyForDocument(montant, bilan.currency); };
    auto* w = colonne();
    w->setObjectName(QStringLiteral("bilan-vendeurs"));
    auto* layout = static_cast<QVBoxLayout*>(w->layout());
    const qsizetype nombre = bilan.salesBySeller.size();
    layout->addWidget(
        texteDeBilan(nombre == 1 ? QStringLiteral("Une seule personne a vendu ce mois-ci.")
                                 : QString::number(nombre) + QStringLiteral(" personnes ont vendu ce mois-ci."),
            14, QFont::DemiBold));
    layout->addSpacing(8);
    const QList<PartDeVendeur> parts = partsDesVendeurs(bilan);
    // From two shares on: a ring of one colour would compare nothing. Ring and legend are built
    // from the same list, so a seller has the same colour in both.
    if (parts.size() >= 2) {
        auto* serie = new QPieSeries;
        serie->setHoleSize(26.0 / 62.0);
        serie->setPieSize(1.0);
        for (const PartDeVendeur& p : parts) {
            QPieSlice* tranche = serie->append(p.nom, p.valeur);
            tranche->setColor(p.couleur);
            tranche->setBorderColor(Qt::white);
            tranche->setBorderWidth(2);
        }
        auto* chart = new QChart;
        chart->addSeries(serie);
        QChartView* anneau = vueDeGraphique(chart);
        anneau->setObjectName(QStringLiteral("bilan-anneau-vendeurs"));
        anneau->setFixedWidth(130);
        auto* rangeeDuGraphique = new QWidget;
        // The height follows the number of legend rows, within limits: 2 shares give 90, raised to
        // 150; 6 give 170; 9 give 230, lowered to 220.
        rangeeDuGraphique->setFixedHeight(std::clamp(20 * int(parts.size()) + 50, 150, 220));
        auto* r = new QHBoxLayout(rangeeDuGraphique);
        r->setContentsMargins(0, 0, 0, 0);
        r->setSpacing(12);
        r->addWidget(anneau);
        r->addWidget(legende(parts), 1);
        layout->addWidget(rangeeDuGraphique);
        layout->addSpacing(12);
    }
    // One flag decides the title, the form of the amounts and the note, which must agree. With
    // returns a row reads as the net with the returned amount in brackets after a minus sign;
    // without, it shows the revenue.
    const bool retours = bilan.aDesRetoursParVendeur();
    Bloc detail;
    detail.titre = retours ? QStringLiteral("Ventes, retours et net") : QStringLiteral("Le détail");
    for (const StatementSellerLine& l : bilan.salesBySeller)
        detail.lignes.append({ l.sellerName + QStringLiteral(" · ") + ventes(l.salesCount),
            retours ? argent(l.net) + QStringLiteral(" (\u2212") + argent(l.returned) + u')' : argent(l.revenue) });
    // The total is the month's revenue as the statement gives it, not a sum of the rows above.
    detail.total = TotalDeBloc { QStringLiteral("Total"), argent(bilan.revenue), sombre };
    detail.note = retours ? QStringLiteral("Un retour est retiré au vendeur de la vente d’origine, et non à celui qui "
                                           "l’a enregistré. Le total est la recette du mois.")
                          : QStringLiteral("Le total est la recette du mois : aucune vente n’est laissée de côté.");
    layout->addWidget(bloc(detail));
    if (bilan.aDesMargesParVendeur()) {
        Bloc marges;
        marges.titre = QStringLiteral("Bénéfice réalisé par vendeur");
        double somme = 0;
        for (const StatementSellerLine& l : bilan.salesBySeller) {
            // The margin is read without a check, so aDesMargesParVendeur() must be true only if
            // all the lines have one. Unlike the block above, this one adds up its own total.
            marges.lignes.append({ l.sellerName, argent(*l.margin) });
            somme += *l.margin;
        }
        marges.total = TotalDeBloc { QStringLiteral("Total"), argent(somme), sombre };
        marges.note = QStringLiteral("Prix de vente moins prix d’achat, retours déduits : la base sur laquelle se "
                                     "calculent les commissions. Un produit sans prix d’achat n’y est pas compté.");
        layout->addSpacing(12);
        layout->addWidget(bloc(marges));
    }
    return w;
}

// A ranking in the order given: nothing is sorted or cut here. The replacement text is always set,
// and bloc uses it only when the list is empty.
QWidget* palmares(const QString& titre, const QList<StatementProductLine>& lignes, const QString& devise,
    const std::optional<QString>& note)
{
    Bloc b;
    b.titre = titre;
    b.note = note;
    b.texteSansLigne = QStringLiteral("Aucun produit vendu.");
    for (const StatementProductLine& l : lignes)
        b.lignes.append(
            { l.productName + QStringLiteral(" · ") + formatQuantity(l.quantity) + u' ' + uniteEcrite(l.unitLabel),
                formatMoneyForDocument(l.amount, devise) });
    return bloc(b);
}

// Gathers the warnings about the figures: missing purchase prices, cash sessions left open, late
// arrivals. The heading is added whether or not a warning follows, so the caller has to decide if
// the box is needed.
QWidget* reserves(const MonthlyStatement& bilan)
{
    auto* boite = new QFrame;
    boite->setObjectName(QStringLiteral("bilan-reserves"));
    // The selector names this frame, so the background and rounded corners do not pass to the
    // labels inside.
    boite->setStyleSheet(QStringLiteral("QFrame#bilan-reserves { background: %1; border-radius: 8px; }")
                             .arg(AppColors::offlineBackground.name()));
    auto* layout = new QVBoxLayout(boite);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(0);
    auto* tete = new QHBoxLayout;
    tete->setSpacing(8);
    auto* icone = new QLabel;
    icone->setPixmap(appIcon(AppIcon::errorOutline, orange, 18).pixmap(18, 18));
    tete->addWidget(icone);
    tete->addWidget(styledLabel(QStringLiteral("À savoir avant de lire ces chiffres"), TextRole::titleSmall), 1);
    layout->addLayout(tete);
    layout->addSpacing(8);
    const auto phrase = [&](const QString& t) {
        QLabel* label = texteDeBilan(t, 14, QFont::Normal);
        label->setObjectName(QStringLiteral("bilan-reserve"));
        layout->addWidget(label);
    };
    bool premiere = true;
    // Puts 8 between two warnings but nothing before the first. Since each of the three sources
    // may be absent, the first one cannot be known in advance; each therefore calls this just
    // before its sentence.
    const auto ecartAvant = [&] {
        if (!premiere)
            layout->addSpacing(8);
        premiere = false;
    };
    if (bilan.profitIsPartial) {
        ecartAvant();
        const qint64 n = bilan.productsWithoutPurchasePrice;
        phrase(QStringLiteral("Le bénéfice est SURÉVALUÉ : ") + QString::number(n)
            + (n >= 2 ? QStringLiteral(" fiches") : QStringLiteral(" fiche"))
            + QStringLiteral(" produit sans prix d’achat. Le coût de cette marchandise n’a pas pu être déduit."));
    }
    if (bilan.unclosedCashSessions > 0) {
        ecartAvant();
        const qint64 n = bilan.unclosedCashSessions;
        phrase(QString::number(n) + (n >= 2 ? QStringLiteral(" caisses ouvertes") : QStringLiteral(" caisse ouverte"))
            + QStringLiteral(" dans le mois et jamais fermée : ses ventes ne sont peut-être pas toutes ici."));
    }
    for (const QString& arrivee : bilan.arrivagesTardifs()) {
        ecartAvant();
        phrase(arrivee);
    }
    return boite;
}

} // namespace pieces_du_bilan
