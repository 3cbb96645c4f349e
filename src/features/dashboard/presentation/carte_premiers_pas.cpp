/*
 * Draws the start-up steps of a new shop as a card, and a flat button to resume them. The card's
 * constructor walks the list once and turns each step into a tile: a large one with a button for
 * the step to do now, a compact row for the others. Clicks go out through the functions given at
 * construction, with the step's id where one is opened. Both classes share the same progress text,
 * written when they are built, so a change in the steps calls for new widgets.
 */
#include "features/dashboard/presentation/carte_premiers_pas.h"

#include "design/app_icons.h"
#include "design/app_theme.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/styled_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Round badge at the head of a step. A done step gets the check icon whatever `courante` says;
// otherwise the number shows, on a filled disc for the current step and in an outline for a
// waiting one.
QLabel* pastille(int numero, bool fait, bool courante)
{
    auto* l = new QLabel;
    l->setFixedSize(26, 26);
    l->setAlignment(Qt::AlignCenter);
    if (fait) {
        l->setPixmap(appIcon(AppIcon::checkCircle, AppColors::primary, 24).pixmap(24, 24));
        return l;
    }
    l->setText(QString::number(numero));
    // The radius of 13 is half the fixed 26 px side, which turns the square label into a circle;
    // change them together.
    l->setStyleSheet(courante ? QStringLiteral("background: %1; color: white; border-radius: 13px; font-weight: 700;")
                                    .arg(AppColors::primary.name())
                              : QStringLiteral("border: 1px solid %1; color: %1; border-radius: 13px;")
                                    .arg(AppColors::neutralGrey.name()));
    return l;
}

// Large tile for the step to do now. The tile and its button call `ouvrir` with the same id, so
// both lead to the same place.
QWidget* etapeEnCours(int numero, const EtapePremiersPas& etape, const std::function<void(QString)>& ouvrir)
{
    // Copied because the callbacks run later, when the list that `etape` refers to may be gone.
    const QString id = etape.id;
    auto* tuile = new CarteATaper([ouvrir, id] { ouvrir(id); });
    tuile->setObjectName(QStringLiteral("etape-premiers-pas-") + etape.id);
    // The selector must spell the object name set just above, or the border is lost; naming the
    // tile also keeps the border off its children.
    tuile->setStyleSheet(QStringLiteral("#etape-premiers-pas-%1 { border: 2px solid #3D7A5C; }").arg(etape.id));
    auto* tete = new QHBoxLayout;
    tete->addWidget(pastille(numero, false, true));
    tete->addWidget(styledLabel(QStringLiteral("À faire maintenant"), TextRole::labelMedium, AppColors::primary), 1);
    tuile->body()->addLayout(tete);
    tuile->body()->addWidget(styledLabel(etape.titre, TextRole::titleSmall));
    QLabel* texte = styledLabel(etape.texte, TextRole::bodySmall);
    texte->setObjectName(QStringLiteral("texte-premiers-pas"));
    tuile->body()->addWidget(texte);
    auto* bouton = new QPushButton(QStringLiteral("→ ") + etape.action);
    bouton->setObjectName(QStringLiteral("action-premiers-pas"));
    bouton->setProperty("filled", true);
    QObject::connect(bouton, &QPushButton::clicked, bouton, [ouvrir, id] { ouvrir(id); });
    tuile->body()->addWidget(bouton);
    return tuile;
}

// Compact row for a step that is done or comes later. A done step gets a card without a callback;
// a later one can still be opened out of turn, so the order is advice and not a lock.
QWidget* etapeEnAttente(int numero, const EtapePremiersPas& etape, const std::function<void(QString)>& ouvrir)
{
    const QString id = etape.id;
    Carte* tuile = etape.fait ? new Carte : new CarteATaper([ouvrir, id] { ouvrir(id); });
    tuile->setObjectName(QStringLiteral("etape-premiers-pas-") + etape.id);
    tuile->body()->setContentsMargins(12, 8, 12, 8);
    auto* r = new QHBoxLayout;
    r->addWidget(pastille(numero, etape.fait, false));
    QLabel* titre = styledLabel(etape.titre, TextRole::bodyMedium, AppColors::neutralGrey);
    if (!etape.fait) {
        QFont f = titre->font();
        f.setWeight(QFont::DemiBold);
        titre->setFont(f);
    }
    r->addWidget(titre, 1);
    QLabel* etat = styledLabel(etape.fait ? QStringLiteral("Fait") : QStringLiteral("Ensuite"), TextRole::labelMedium,
        etape.fait ? AppColors::primary : AppColors::neutralGrey);
    etat->setObjectName(QStringLiteral("etat-premiers-pas"));
    r->addWidget(etat);
    tuile->body()->addLayout(r);
    return tuile;
}

QString avancement(const QList<EtapePremiersPas>& etapes)
{
    return QString::number(etapesFaites(etapes)) + QStringLiteral(" sur ") + QString::number(etapes.size());
}

} // namespace

// With four steps, 0 done gives the opening advice, 2 done gives "Encore 2 étapes", and 3 done
// takes the middle branch, which exists for the singular "1 étape".
QString CartePremiersPas::encouragement(int faites, int total)
{
    if (faites == 0)
        return QStringLiteral("Suivez ces ") + QString::number(total)
            + QStringLiteral(" étapes dans l’ordre : votre boutique sera prête à vendre.");
    if (faites == total - 1)
        return QStringLiteral("Bravo ! Encore 1 étape et votre boutique est prête.");
    return QStringLiteral("Bravo ! Encore ") + QString::number(total - faites)
        + QStringLiteral(" étapes et votre boutique est prête.");
}

// `ouvrir` and `masquer` are copied into the click handlers and called there without a test, so
// both must hold a function. The card does not hide itself: that is left to `masquer`.
CartePremiersPas::CartePremiersPas(const QList<EtapePremiersPas>& etapes, std::function<void(QString)> ouvrir,
    std::function<void()> masquer, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("carte-premiers-pas"));
    setProperty("carte", true);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(16, 14, 16, 14);
    l->setSpacing(8);
    const int faites = etapesFaites(etapes);
    auto* tete = new QHBoxLayout;
    auto* fusee = new QLabel;
    fusee->setPixmap(appIcon(AppIcon::addBusiness, AppColors::primary, 22).pixmap(22, 22));
    tete->addWidget(fusee);
    tete->addWidget(styledLabel(QStringLiteral("Bien démarrer"), TextRole::titleMedium), 1);
    QLabel* compte = styledLabel(avancement(etapes), TextRole::labelLarge, AppColors::primary);
    compte->setObjectName(QStringLiteral("avancement-premiers-pas"));
    tete->addWidget(compte);
    auto* fermer = new QToolButton;
    fermer->setObjectName(QStringLiteral("masquer-premiers-pas"));
    fermer->setIcon(appIcon(AppIcon::close, AppColors::onSurfaceVariant, 20));
    fermer->setToolTip(QStringLiteral("Plus tard"));
    fermer->setAutoRaise(true);
    connect(fermer, &QToolButton::clicked, this, [masquer] { masquer(); });
    tete->addWidget(fermer);
    l->addLayout(tete);
    QLabel* encourage = styledLabel(encouragement(faites, int(etapes.size())), TextRole::bodyMedium);
    encourage->setObjectName(QStringLiteral("encouragement-premiers-pas"));
    l->addWidget(encourage);
    auto* barre = new QProgressBar;
    // One unit per step, so 2 done out of 4 fills half the bar.
    barre->setRange(0, int(etapes.size()));
    barre->setValue(faites);
    barre->setTextVisible(false);
    barre->setFixedHeight(6);
    l->addWidget(barre);
    // Latches on the first step not done, so at most one large tile appears. With steps done,
    // open, done, open, the second is the current one and the fourth waits as "Ensuite".
    bool courante = false;
    for (int i = 0; i < etapes.size(); ++i) {
        const EtapePremiersPas& e = etapes.at(i);
        if (!e.fait && !courante) {
            courante = true;
            l->addWidget(etapeEnCours(i + 1, e, ouvrir));
        } else {
            l->addWidget(etapeEnAttente(i + 1, e, ouvrir));
        }
    }
}

// The count in the label is computed once, here; it does not follow the steps afterwards.
BoutonReprendrePremiersPas::BoutonReprendrePremiersPas(
    const QList<EtapePremiersPas>& etapes, std::function<void()> reprendre, QWidget* parent)
    : QPushButton(QStringLiteral("Reprendre l’aide au démarrage (") + avancement(etapes) + u')', parent)
{
    setObjectName(QStringLiteral("reprendre-premiers-pas"));
    setIcon(appIcon(AppIcon::addBusiness, AppColors::primary, 18));
    setFlat(true);
    connect(this, &QPushButton::clicked, this, [reprendre] { reprendre(); });
}

#include "moc_carte_premiers_pas.cpp"
