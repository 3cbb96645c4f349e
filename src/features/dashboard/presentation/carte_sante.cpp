/*
 * Draws a shop's health score as a card: a ring with the overall score, a verdict, the criterion
 * to correct first, then one row per criterion. The domain functions choose the lines, their order
 * and their wording; this code lays them out. Each score goes through `bandeDe` and `couleurDe`,
 * so ring, verdict, warning block and bars agree on what a colour means. Everything is built once
 * in the constructor, except the ring, which repaints itself from the score it keeps. A click on
 * the action button goes out through `agir` with the criterion.
 */
#include "features/dashboard/presentation/carte_sante.h"

#include "core/formatting/taux_format.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "shared/widgets/styled_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Style sheet form of a colour, with alpha from 0 to 255: 26 gives about 10 % opacity and 38 about
// 15 %.
QString css(const QColor& c, int alpha = 255)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

// Returns the label it was given, so naming fits inside an `addWidget` call.
QLabel* nomme(QLabel* l, const QString& name)
{
    l->setObjectName(name);
    return l;
}

// Tinted block for the criterion to correct first. With `bouton` false it stops after the text, so
// no button is offered that would lead nowhere.
QWidget* aPrioriser(const LigneSante& ligne, const std::function<void(CritereSante)>& agir, bool bouton)
{
    const QColor couleur = couleurDe(bandeDe(ligne.score));
    auto* bloc = new QFrame;
    bloc->setObjectName(QStringLiteral("sante-a-corriger"));
    bloc->setProperty("couleur", couleur.name());
    // The name in the selector matters: QLabel is itself a QFrame, so a bare QFrame rule would
    // also paint the background behind each label in the block.
    bloc->setStyleSheet(
        QStringLiteral("QFrame#sante-a-corriger { background: %1; border-radius: 12px; }").arg(css(couleur, 26)));
    auto* l = new QVBoxLayout(bloc);
    l->setContentsMargins(12, 10, 12, 10);
    l->setSpacing(4);
    auto* tete = new QHBoxLayout;
    auto* drapeau = new QLabel;
    drapeau->setPixmap(appIcon(AppIcon::warning, couleur, 18).pixmap(18, 18));
    tete->addWidget(drapeau);
    tete->addWidget(styledLabel(QStringLiteral("À corriger d’abord"), TextRole::labelLarge, couleur), 1);
    l->addLayout(tete);
    QLabel* titre = styledLabel(ligne.titre, TextRole::titleSmall, couleur);
    l->addWidget(titre);
    l->addWidget(
        nomme(styledLabel(texteACorriger(ligne), TextRole::bodySmall), QStringLiteral("sante-a-corriger-texte")));
    if (!bouton)
        return bloc;
    auto* action = new QPushButton(QStringLiteral("→ ") + ligne.action);
    action->setObjectName(QStringLiteral("sante-action"));
    // The click comes after `ligne` has gone out of scope, so the handler keeps its own copy of
    // the criterion.
    const CritereSante critere = ligne.critere;
    QObject::connect(action, &QPushButton::clicked, action, [agir, critere] { agir(critere); });
    l->addWidget(action, 0, Qt::AlignLeft);
    return bloc;
}

// One criterion: title and score, a thin bar, the measure, an optional detail and the weight. The
// criterion's name ends the object name, which tells the rows apart.
QWidget* ligneDeSante(const LigneSante& ligne)
{
    const QColor couleur = couleurDe(bandeDe(ligne.score));
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("sante-ligne-") + nomDuCritere(ligne.critere));
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 6, 0, 6);
    l->setSpacing(3);
    auto* tete = new QHBoxLayout;
    tete->addWidget(styledLabel(ligne.titre, TextRole::titleSmall), 1);
    QLabel* score = styledLabel(scoreEcrit(ligne.score), TextRole::labelLarge, couleur);
    score->setObjectName(QStringLiteral("sante-score"));
    tete->addWidget(score);
    l->addLayout(tete);
    auto* barre = new QProgressBar;
    // A range of 1000 keeps tenths of a percent: 62.5 becomes 625. The clamp holds a score above
    // 100 at a full bar and a negative one at an empty bar.
    barre->setRange(0, 1000);
    barre->setValue(int(std::clamp(ligne.score / 100, 0.0, 1.0) * 1000));
    barre->setTextVisible(false);
    barre->setFixedHeight(4);
    barre->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 2px; } "
                                        "QProgressBar::chunk { background: %2; border-radius: 2px; }")
                             .arg(css(couleur, 38), css(couleur)));
    l->addWidget(barre);
    l->addWidget(styledLabel(ligne.mesure, TextRole::bodySmall));
    if (ligne.detail)
        l->addWidget(nomme(styledLabel(*ligne.detail, TextRole::bodySmall, couleur),
            QStringLiteral("sante-detail-") + nomDuCritere(ligne.critere)));
    l->addWidget(styledLabel(QStringLiteral("Compte pour ") + formatPercent(ligne.poids, PercentRounding::whole)
            + QStringLiteral(" du score"),
        TextRole::labelSmall, AppColors::neutralGrey));
    return w;
}

} // namespace

// The text is a child label laid over the ring, while `paintEvent` draws the ring itself. The
// label's text and colour are set here once, from the same score the painting uses.
AnneauDeSante::AnneauDeSante(double score, QWidget* parent) : QWidget(parent), m_score(score)
{
    setObjectName(QStringLiteral("sante-anneau"));
    // The side follows the font size read at construction: 84 px for a 14 px font, 96 for 16, held
    // at 120 from 20 up and never below 84.
    const int cote = std::clamp(int(84 * fontInfo().pixelSize() / 14.0), 84, 120);
    setFixedSize(cote, cote);
    auto* texteAuCentre = new QLabel(texte(), this);
    texteAuCentre->setObjectName(QStringLiteral("sante-anneau-texte"));
    texteAuCentre->setAlignment(Qt::AlignCenter);
    texteAuCentre->setFont(AppTypography::font(20, QFont::Bold));
    setTextColor(texteAuCentre, couleurDe(bandeDe(score)));
    // No layout is needed, since the widget's size is fixed and the label covers all of it.
    texteAuCentre->setGeometry(0, 0, cote, cote);
}

QString AnneauDeSante::texte() const
{
    return scoreEcrit(m_score);
}

void AnneauDeSante::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor couleur = couleurDe(bandeDe(m_score));
    // The 9 px pen spreads 4.5 px on each side of its path, so an inset of 6 keeps the stroke from
    // being cut at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(6, 6, -6, -6);
    QColor fond = couleur;
    fond.setAlphaF(0.15);
    p.setPen(QPen(fond, 9, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(r);
    p.setPen(QPen(couleur, 9, Qt::SolidLine, Qt::RoundCap));
    const double part = std::clamp(m_score / 100, 0.0, 1.0);
    // Qt counts arcs in sixteenths of a degree from three o'clock, and a negative span runs
    // clockwise. The arc thus starts at the top; a score of 75 spans 270°, or -4320. At 0 the pale
    // ring stays alone.
    if (part > 0)
        p.drawArc(r, 90 * 16, -int(part * 360 * 16));
}

// `agir` must hold a function if the button can be clicked. `peutAgir` may be empty, which counts
// as yes; it is asked once, here, so a screen registered later does not bring the button to an
// existing card.
CarteSante::CarteSante(const ShopHealthScore& score, const QString& currency, const StockSummary& stock,
    const CustomerDebtSummary& debt, std::function<void(CritereSante)> agir, std::function<bool(CritereSante)> peutAgir,
    QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("carte-sante"));
    setProperty("carte", true);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(16, 16, 16, 16);
    l->setSpacing(10);
    const BandeDeSante bande = bandeDe(score.overallScore);
    auto* tete = new QHBoxLayout;
    tete->setSpacing(14);
    tete->addWidget(new AnneauDeSante(score.overallScore));
    auto* textes = new QVBoxLayout;
    textes->addWidget(styledLabel(QStringLiteral("Santé de la boutique"), TextRole::titleMedium));
    textes->addWidget(
        nomme(styledLabel(verdictDe(bande), TextRole::titleSmall, couleurDe(bande)), QStringLiteral("sante-verdict")));
    textes->addWidget(nomme(styledLabel(phraseDe(bande), TextRole::bodySmall), QStringLiteral("sante-phrase")));
    tete->addLayout(textes, 1);
    l->addLayout(tete);
    const QList<LigneSante> lignes = lignesDeSante(score, debt, currency, stock);
    if (const std::optional<LigneSante> premiere = aCorrigerEnPremier(lignes))
        l->addWidget(aPrioriser(*premiere, agir, !peutAgir || peutAgir(premiere->critere)));
    l->addWidget(styledLabel(QStringLiteral("Le détail, du plus pénalisant au moins pénalisant"), TextRole::labelMedium,
        AppColors::neutralGrey));
    // Keeps the order of `lignesDeSante`, which the caption above announces, and leaves out no
    // line, not even for the criterion singled out above.
    for (const LigneSante& ligne : lignes)
        l->addWidget(ligneDeSante(ligne));
}

#include "moc_carte_sante.cpp"
