/*
 * Lets the user tick rayons, choose a sign format, print the signs as a PDF and start counting one
 * rayon. The base class supplies the document flow and hands the local catalogue to recevoir(),
 * which derives the rayons and ticks them. The state lives in m_rayons, m_coches, m_format and
 * m_creation; handlers change it and then call redessiner(), which rebuilds the whole body from
 * it. creer() turns the ticked rayons into a PDF and passes it to proposer(), while compter()
 * opens the counting screen another feature may have registered.
 */
#include "features/catalog/presentation/panneaux_rayon_screen.h"

#include "core/formatting/pluriel.h"
#include "design/app_theme.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/inventory/data/inventory_providers.h"
#include "features/shop/domain/shop.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/ecran_lie.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/verifier_le_droit_de_corriger.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace {

// French keeps the singular for zero as well as one: "0 produit", "1 produit", "2 produits".
QString produits(int n)
{
    return QString::number(n) + (n >= 2 ? QStringLiteral(" produits") : QStringLiteral(" produit"));
}

} // namespace

PanneauxRayonScreen::PanneauxRayonScreen(
    ProviderContainer& container, Shop shop, std::optional<RoutinesDocument> routines, QWidget* parent)
    : EcranDeDocument(container, std::move(shop), std::move(routines), QStringLiteral("panneaux-rayon-screen"),
        QStringLiteral("Panneaux de rayon"), parent)
{
    // Started here rather than in the base constructor, where virtual calls would not yet reach
    // this class's recevoir() and redessiner(), and where the members they use would not exist.
    demarrer();
}

// Once this has run m_produits holds a value, even an empty list. redessiner() and compter() rely
// on that to tell "not received yet" from "no products".
void PanneauxRayonScreen::recevoir(const CatalogueLocal& local)
{
    m_produits = local.products;
    m_variantes = local.variants;
    m_rayons = resumerLesRayons(local.products);
    // The received rayons start ticked, so printing all the signs takes one press.
    for (const ResumeDeRayon& rayon : m_rayons)
        m_coches.insert(rayon.rayon);
}

// Walks m_rayons rather than m_coches because a QSet has no stable order: the signs come out in
// the order of the list on screen.
QList<PanneauDeRayon> PanneauxRayonScreen::aImprimer() const
{
    QList<PanneauDeRayon> signs;
    for (const ResumeDeRayon& rayon : m_rayons)
        if (m_coches.contains(rayon.rayon))
            signs.append({ rayon.rayon, rayon.produits });
    return signs;
}

void PanneauxRayonScreen::redessiner()
{
    // Gives a ready-made body when there is no list to draw, with the text below for an empty
    // catalogue. A null result means the rayons can be shown.
    QWidget* contenu = corpsSansListe(bool(m_produits), m_rayons.isEmpty(),
        QStringLiteral("Aucun rayon pour le moment : ajoutez des produits à votre catalogue, avec leur catégorie."));
    if (!contenu) {
        contenu = new QWidget;
        auto* column = new QVBoxLayout(contenu);
        column->setContentsMargins(0, 0, 0, 0);
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* liste = new QWidget;
        auto* lignes = new QVBoxLayout(liste);
        lignes->setContentsMargins(16, 12, 16, 12);
        QLabel* aide = styledLabel(QStringLiteral("Imprimez un panneau par rayon et accrochez-le à l’étagère. Au "
                                                  "comptage, scannez le panneau puis les produits du rayon : l’écran "
                                                  "vous dit combien il en reste à compter."),
            TextRole::bodyMedium);
        aide->setWordWrap(true);
        aide->setStyleSheet(QStringLiteral("background: #E4EEE7; border-radius: 8px; padding: 10px;"));
        lignes->addWidget(aide);

        auto* chips = new QHBoxLayout;
        // The two chips act as one choice without a button group: the checked state is taken from
        // m_format on each rebuild. Pressing the chip already selected would uncheck it in Qt, and
        // the redraw restores it.
        for (const FormatPanneau format : { FormatPanneau::grand, FormatPanneau::petit }) {
            auto* chip = new QPushButton(titreDuFormat(format));
            chip->setObjectName(
                format == FormatPanneau::grand ? QStringLiteral("format-grand") : QStringLiteral("format-petit"));
            chip->setCheckable(true);
            chip->setChecked(m_format == format);
            connect(chip, &QPushButton::clicked, this, [this, format] {
                m_format = format;
                redessiner();
            });
            chips->addWidget(chip);
        }
        chips->addStretch();
        lignes->addLayout(chips);

        auto* boutons = new QHBoxLayout;
        auto* tout = new QPushButton(QStringLiteral("Tout cocher"));
        tout->setObjectName(QStringLiteral("panneauxToutCocher"));
        tout->setFlat(true);
        // Each of the two buttons is enabled only when it has something to change: with 5 rayons
        // and 3 ticked both are active, with 5 ticked only "Tout décocher" is.
        tout->setEnabled(m_coches.size() < m_rayons.size());
        connect(tout, &QPushButton::clicked, this, [this] {
            for (const ResumeDeRayon& rayon : m_rayons)
                m_coches.insert(rayon.rayon);
            redessiner();
        });
        auto* rien = new QPushButton(QStringLiteral("Tout décocher"));
        rien->setObjectName(QStringLiteral("panneauxToutDecocher"));
        rien->setFlat(true);
        rien->setEnabled(!m_coches.isEmpty());
        connect(rien, &QPushButton::clicked, this, [this] {
            m_coches.clear();
            redessiner();
        });
        boutons->addWidget(tout);
        boutons->addWidget(rien);
        boutons->addStretch();
        lignes->addLayout(boutons);

        // Counting belongs to another feature, so its button is drawn only when a screen is
        // registered under that name. compter() opens the same name; change them together.
        const bool comptage
            = bool(m_container.read(registreDuMenuProvider).ecranLie(QStringLiteral("comptage-par-scan")));
        for (const ResumeDeRayon& rayon : m_rayons) {
            // A copy of the name, captured by value below, because the handlers run long after
            // this loop and must not refer to an element of m_rayons.
            const QString nom = rayon.rayon;
            // Shared by the card and its check box. It flips the name in m_coches, not the box
            // itself; the redraw then sets the box from the set, which remains the one source of
            // truth.
            const auto basculer = [this, nom] {
                if (m_coches.contains(nom))
                    m_coches.remove(nom);
                else
                    m_coches.insert(nom);
                redessiner();
            };
            auto* carte = new CarteATaper(basculer);
            carte->setObjectName(QStringLiteral("rayon-") + nom);
            auto* row = new QHBoxLayout;
            auto* coche = new QCheckBox;
            coche->setObjectName(QStringLiteral("coche-") + nom);
            coche->setChecked(m_coches.contains(nom));
            connect(coche, &QCheckBox::clicked, this, basculer);
            row->addWidget(coche);
            auto* barre = new QWidget;
            barre->setFixedSize(5, 32);
            barre->setStyleSheet(
                QStringLiteral("background: %1; border-radius: 2px;").arg(QColor::fromRgb(couleurDuRayon(nom)).name()));
            row->addWidget(barre);
            auto* textes = new QVBoxLayout;
            QLabel* titre = styledLabel(nom, TextRole::titleSmall);
            QFont gras = titre->font();
            gras.setBold(true);
            titre->setFont(gras);
            textes->addWidget(titre);
            textes->addWidget(styledLabel(produits(rayon.produits), TextRole::bodySmall, AppColors::neutralGrey));
            row->addLayout(textes, 1);
            if (comptage) {
                auto* compter = new QPushButton(QStringLiteral("Compter"));
                compter->setObjectName(QStringLiteral("compter-") + nom);
                compter->setFlat(true);
                // The explicit this-> is needed: the local button has the same name as the method
                // and would hide it.
                connect(compter, &QPushButton::clicked, this, [this, nom] { this->compter(nom); });
                row->addWidget(compter);
            }
            carte->body()->addLayout(row);
            lignes->addWidget(carte);
        }
        lignes->addStretch();
        scroll->setWidget(liste);
        column->addWidget(scroll, 1);

        auto* bas = new QWidget;
        auto* basLayout = new QVBoxLayout(bas);
        basLayout->setContentsMargins(16, 8, 16, 12);
        const int n = int(m_coches.size());
        // Integer division rounded up, so a last page that is partly filled still counts. If a
        // format held 4 signs per page, 5 signs would give (5 + 4 - 1) / 4 = 2 pages and 4 signs
        // would give 7 / 4 = 1.
        const int pages = (n + panneauxParPage(m_format) - 1) / panneauxParPage(m_format);
        auto* imprimer = new LoadingFilledButton(n >= 1 ? QStringLiteral("Imprimer %1 panneau%2 · %3 page%4")
                                                              .arg(n)
                                                              .arg(n >= 2 ? QStringLiteral("x") : QString())
                                                              .arg(pages)
                                                              .arg(marqueDuPluriel(pages))
                                                        : QStringLiteral("Choisissez au moins un rayon"),
            [this] { this->creer(); });
        imprimer->setObjectName(QStringLiteral("imprimerPanneaux"));
        // The button is new after each redraw, so its busy look has to be put back from
        // m_creation.
        imprimer->setLoading(m_creation);
        imprimer->setDisabledFlag(n == 0);
        basLayout->addWidget(imprimer);
        column->addWidget(bas);
    }
    remplacerContenu(contenu);
}

// Takes the name by value, since the redraw of the list may drop the lambda that held it while
// this coroutine is waiting.
QCoro::Task<> PanneauxRayonScreen::compter(QString rayon)
{
    const ScreenGuard guard(this);
    if (!m_produits)
        co_return;
    // The right to correct is checked before the counting screen opens; a refusal ends here with
    // nothing opened.
    auto droit = verifierLeDroitDeCorriger(this, refusDeCorriger(m_container));
    const bool permis = co_await guard(droit);
    if (!permis)
        co_return;
    auto ouverture = empilerLEcranLie(m_container, this, QStringLiteral("comptage-par-scan"),
        { { QStringLiteral("shop"), QVariant::fromValue(m_shop) }, { QStringLiteral("rayon"), rayon } });
    const std::optional<QVariant> compte = co_await guard(ouverture);
    // Three cases end silently: no answer at all, an invalid variant, and a null one. A count of 0
    // is a real answer and gets its message.
    if (!compte || !compte->isValid() || compte->isNull())
        co_return;
    const int n = compte->toInt();
    if (Navigator* nav = Navigator::of(this))
        nav->showSnackBar(
            { n == 1 ? QStringLiteral("1 produit compté.") : QString::number(n) + QStringLiteral(" produits comptés."),
                {}, {}, 4000, false });
}

QCoro::Task<> PanneauxRayonScreen::creer()
{
    const ScreenGuard guard(this);
    // The signs are fixed here, before the redraw, so the PDF matches what was ticked when the
    // button was pressed.
    const QList<PanneauDeRayon> signs = aImprimer();
    // The flag makes a second press a no-op while a document is being prepared, and an empty
    // selection never reaches the PDF builder.
    if (signs.isEmpty() || m_creation)
        co_return;
    m_creation = true;
    redessiner();
    QByteArray pdf;
    try {
        pdf = construirePanneauxDeRayonPdf(m_shop.id, m_format, m_shop.name, signs, m_routines.polices());
    } catch (const std::exception&) {
        // Without this reset and redraw the button would stay in its loading state and the
        // message's "Réessayez" could not be followed.
        m_creation = false;
        redessiner();
        if (Navigator* navigator = Navigator::of(this))
            navigator->showSnackBar({ QStringLiteral("Impossible de préparer les panneaux pour le moment. Réessayez."),
                {}, {}, 4000, true });
        co_return;
    }
    // The base class takes over with the finished bytes; the strings name the document and its
    // file, and word the offer.
    auto offre = proposer(
        { QStringLiteral("panneaux"), QStringLiteral("Panneaux de rayon"), QStringLiteral("panneaux-de-rayon-zelvora"),
            QStringLiteral("Panneaux de rayon"), QStringLiteral("Par exemple à un imprimeur, par WhatsApp") },
        pdf);
    co_await guard(offre);
}

#include "moc_panneaux_rayon_screen.cpp"
