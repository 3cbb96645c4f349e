/*
 * Offers the products suggested for the shop's business sector, lets the user tick some and
 * complete each one, then creates them in the catalogue one after another. Ticks and typed values
 * are held in members keyed by the proposed name, so the widgets can be thrown away and rebuilt
 * from them at each redraw. The rules that read those values are shared by the red texts under the
 * fields, the blocking message in the bottom bar and the creation itself. Typing refreshes just
 * the error texts and the bar, whereas a tick or a change of optional fields rebuilds the whole
 * content.
 */
#include "features/catalog/presentation/produits_suggeres_screen.h"

#include "core/formatting/money_format.h"
#include "core/formatting/pluriel.h"
#include "core/network/offline_guard.h"
#include "core/providers/core_providers.h"
#include "core/time/clock.h"
#include "core/validation/nombre_saisi.h"
#include "design/app_icons.h"
#include "design/app_style.h"
#include "design/app_theme.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/domain/import_names.h"
#include "features/catalog/domain/modele_import.h"
#include "features/catalog/domain/product_import.h"
#include "features/catalog/domain/units_of_measure.h"
#include "features/catalog/presentation/rayons_de_la_boutique.h"
#include "features/shop/data/shop_providers.h"
#include "features/shop/data/shop_repository.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <cmath>

namespace {

// One optional field as the bottom sheet presents it: the enum value that goes into m_champs, and
// the two lines of text on its checkbox.
struct InfoChamp
{
    ChampSupplementaire champ;
    const char* titre;
    const char* sousTitre;
};

// The sheet shows its checkboxes in this order. The texts hold accented letters and typographic
// apostrophes, so they must be read with QString::fromUtf8. A new enum value also needs a decision
// in concerne(), whose default branch leaves out services and products tracked by serial number.
const InfoChamp kChamps[] = {
    { ChampSupplementaire::codeBarres, "Code-barres", "pour scanner à la caisse" },
    { ChampSupplementaire::seuil, "Seuil d’alerte", "prévenu quand le stock descend à ce niveau" },
    { ChampSupplementaire::gros, "Prix de gros", "un prix plus bas à partir d’une certaine quantité" },
    { ChampSupplementaire::peremption, "Date de péremption", "prévenu avant la date" },
    { ChampSupplementaire::description, "Description", "le texte de la fiche produit" },
};

// The label starts hidden so that a field without an error takes up no room for it;
// montrerErreur() shows it when its rule gives a text.
QLabel* erreurSous(QWidget* parent)
{
    QLabel* label = styledLabel(QString(), TextRole::bodySmall, AppColors::error, parent);
    label->setWordWrap(true);
    label->hide();
    return label;
}

void montrerErreur(QLabel* label, const std::optional<QString>& erreur)
{
    label->setVisible(erreur.has_value());
    label->setText(erreur.value_or(QString()));
}

} // namespace

ProduitsSuggeresScreen::ProduitsSuggeresScreen(
    ProviderContainer& container, Shop shop, std::optional<NomsDuCatalogue> noms, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop))
{
    setObjectName(QStringLiteral("produits-suggeres-screen"));
    if (noms)
        connaitre(*noms);
    // A starting list, so that a form can be built before chargerLesRayons() has answered, or when
    // it answers with nothing.
    m_rayonsConnus = rayonsProposes();
    auto* layout = colonneDEcran(this);
    auto* barre = new AppBar(QStringLiteral("Produits proposés"));
    QToolButton* champs = barre->addAction(
        appIcon(AppIcon::add, AppColors::onSurface), QStringLiteral("Ajouter d’autres champs aux fiches"));
    champs->setObjectName(QStringLiteral("champsSupplementaires"));
    connect(champs, &QToolButton::clicked, this, [this] { choisirLesChamps(); });
    layout->addWidget(barre);
    m_corps = corpsDEcran(layout);
    m_barre = new QWidget;
    m_barre->setObjectName(QStringLiteral("barreSuggestions"));
    m_barreLayout = new QVBoxLayout(m_barre);
    m_barreLayout->setContentsMargins(16, 8, 16, 12);
    layout->addWidget(m_barre);
    // Needs m_corps and m_barreLayout, both set just above, since it fills the content and the bar
    // at once.
    redessiner();
    // The zero timer starts both reads from the event loop, after the constructor has returned, so
    // the creator of the screen has time to connect to its signals. The two reads are started one
    // after the other without waiting, and either may finish first.
    QTimer::singleShot(0, this, [this] {
        charger();
        chargerLesRayons();
    });
}

// Stores the names as importNameKey() keys, the form in which dejaPresent() and estDesactive()
// look them up. Setting m_nomsLus is what lifts the first refusal in _blocage(), so call this only
// with names really read: an empty catalogue counts as read, a failed reading must not.
void ProduitsSuggeresScreen::connaitre(const NomsDuCatalogue& noms)
{
    for (const QString& nom : noms.actifs)
        m_actifs.insert(importNameKey(nom));
    for (const QString& nom : noms.desactives)
        m_desactives.insert(importNameKey(nom));
    m_nomsLus = true;
}

QDate ProduitsSuggeresScreen::aujourdHui() const
{
    return clockOf(m_container).now().date();
}

// Reads the catalogue's names unless the constructor was given them, then the suggestions for the
// sector. Each part may come back without a result: missing names leave m_nomsLus false, so the
// list still shows but nothing can be created, and a failed fetch leaves its text in m_message. In
// these cases the loading state still ends and charge() is emitted.
QCoro::Task<> ProduitsSuggeresScreen::charger()
{
    const ScreenGuard guard(this);
    if (!m_nomsLus) {
        auto lecture = lireLesNomsDuCatalogue(m_container, m_shop.id);
        const std::optional<NomsDuCatalogue> noms = co_await guard(lecture);
        if (noms)
            connaitre(*noms);
    }
    const QString secteur = m_shop.businessSector.value_or(QString()).trimmed();
    // A shop with no sector, or one made of blanks, asks the server nothing; m_propositions stays
    // as it was and the screen shows its text for an empty list, without an error.
    if (!secteur.isEmpty()) {
        try {
            auto lecture = m_container.read(shopRepositoryProvider).fetchSuggestedProducts(secteur);
            const QList<SuggestedProduct> propositions = co_await guard(lecture);
            m_propositions = propositions;
            m_message.reset();
        } catch (const std::exception&) {
            m_message = serverMessageOr(std::current_exception(),
                QStringLiteral("Impossible de charger les propositions. Vérifiez votre connexion."));
        }
    }
    m_chargement = false;
    redessiner();
    emit charge();
}

// Replaces the known rayons without a redraw, so a form already on screen keeps its list and the
// new one appears the next time a form is built. An empty answer keeps the starting list.
QCoro::Task<> ProduitsSuggeresScreen::chargerLesRayons()
{
    const ScreenGuard guard(this);
    auto lecture = lireLesRayonsDeLaBoutique(m_container, m_shop.id);
    const QStringList rayons = co_await guard(lecture);
    if (!rayons.isEmpty())
        m_rayonsConnus = rayons;
}

// Gives the entry of this product, making it on first use with the proposed name as its text and
// the rest empty. formulaire() calls it before connecting its fields, because an entry made by
// m_saisies[key] alone would have an empty name. The entry outlives the widgets: unticking a
// product and ticking it again brings back what was typed.
ProduitsSuggeresScreen::Saisie& ProduitsSuggeresScreen::saisie(const SuggestedProduct& p)
{
    auto it = m_saisies.find(p.name);
    if (it == m_saisies.end())
        it = m_saisies.insert(p.name, Saisie { p.name, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {} });
    return *it;
}

// Reads without creating, so null means that no form has been built for this product yet. The
// callers then fall back on the values of the suggestion.
const ProduitsSuggeresScreen::Saisie* ProduitsSuggeresScreen::saisieDe(const SuggestedProduct& p) const
{
    const auto it = m_saisies.constFind(p.name);
    return it == m_saisies.cend() ? nullptr : &*it;
}

// Falls back on the proposed name only when there is no entry. A name the user has erased stays
// empty, which the form and _blocage() report as missing.
QString ProduitsSuggeresScreen::nomFinal(const SuggestedProduct& p) const
{
    const Saisie* s = saisieDe(p);
    return normaliser(s ? s->nom : p.name);
}

// Ignores letter case when names are compared: "Riz" and "riz" typed for two ticked products give
// the same key and count as duplicates.
QString ProduitsSuggeresScreen::cle(const SuggestedProduct& p) const
{
    return nomFinal(p).toLower();
}

// Looks at the proposed name, not the edited one, because it decides whether the suggestion itself
// is still on offer. m_creesIci is needed for products created under another name: "Riz" created
// as "Riz 5 kg" puts only the new name among the active ones, yet its row must be locked.
bool ProduitsSuggeresScreen::dejaPresent(const SuggestedProduct& p) const
{
    return m_actifs.contains(importNameKey(p.name)) || m_creesIci.contains(p.name);
}

// An active product wins over a disabled one of the same name, so a row is in just one of the two
// locked states.
bool ProduitsSuggeresScreen::estDesactive(const SuggestedProduct& p) const
{
    return !dejaPresent(p) && m_desactives.contains(importNameKey(p.name));
}

// The counterpart of dejaPresent() for the edited name: it catches a free suggestion that the user
// renames to something the catalogue holds, active or disabled. An empty name is left to the check
// for missing names.
bool ProduitsSuggeresScreen::existeDeja(const SuggestedProduct& p) const
{
    const QString k = cle(p);
    return !k.isEmpty() && (m_actifs.contains(k) || m_desactives.contains(k));
}

bool ProduitsSuggeresScreen::nomDeDesactive(const SuggestedProduct& p) const
{
    const QString k = cle(p);
    return m_desactives.contains(k) && !m_actifs.contains(k);
}

// Counts the ticked products with this key, the product itself included when it is ticked; that is
// why the limit is more than 1 and not more than 0.
bool ProduitsSuggeresScreen::enDouble(const SuggestedProduct& p) const
{
    const QString k = cle(p);
    if (k.isEmpty())
        return false;
    int n = 0;
    for (const SuggestedProduct& autre : coches())
        n += cle(autre) == k ? 1 : 0;
    return n > 1;
}

QString ProduitsSuggeresScreen::unite(const SuggestedProduct& p) const
{
    const Saisie* s = saisieDe(p);
    return s && s->unite ? *s->unite : p.unitCode;
}

// Decides both whether a field is shown and whether its value counts. Text typed in a field that
// is later switched off stays in the entry, but the rules and creer() skip it through this test. A
// product tracked by serial number can have a barcode and a description, but no threshold,
// wholesale price or expiry date; a service has only the description.
bool ProduitsSuggeresScreen::concerne(ChampSupplementaire champ, const SuggestedProduct& p) const
{
    if (!m_champs.contains(champ))
        return false;
    switch (champ) {
    case ChampSupplementaire::codeBarres:
        return !p.isService;
    case ChampSupplementaire::description:
        return true;
    default:
        return !p.isService && !p.tracksSerialNumbers;
    }
}

// None covers a missing entry, an unreadable text and a price of zero or less alike. The form
// tells an empty price from a wrong one by looking at the text itself.
std::optional<double> ProduitsSuggeresScreen::prixDe(const SuggestedProduct& p) const
{
    const Saisie* s = saisieDe(p);
    const std::optional<double> prix = s ? lireNombreSaisi(s->prix) : std::nullopt;
    return prix && *prix > 0 ? prix : std::nullopt;
}

std::optional<double> ProduitsSuggeresScreen::achatDe(const SuggestedProduct& p) const
{
    const Saisie* s = saisieDe(p);
    const std::optional<double> achat = s ? lireNombreSaisi(s->achat) : std::nullopt;
    return achat && *achat > 0 ? achat : std::nullopt;
}

namespace {

// 0 for an empty text; none for a text that is no quantity for this unit.
std::optional<double> quantiteValable(const QString& text, const QString& unit)
{
    if (text.trimmed().isEmpty())
        return 0.0;
    const std::optional<double> q = lireNombreSaisi(text);
    // The unit takes part in the rule: 2.5 passes for a unit that allows decimals and is refused
    // for one that does not. A change of unit can therefore make a valid quantity wrong without
    // the text having changed.
    if (!q || *q < 0 || (!unitAllowsDecimalQuantity(unit) && hasFractionalPart(*q)))
        return std::nullopt;
    return q;
}

} // namespace

// Zero and none mean different things here: 0 is a valid start without stock, none is an error.
// Callers must test the optional itself and not its value. Services and products tracked by serial
// number give 0 whatever their entry holds.
std::optional<double> ProduitsSuggeresScreen::quantiteDe(const SuggestedProduct& p) const
{
    if (p.isService || p.tracksSerialNumbers)
        return 0.0;
    const Saisie* s = saisieDe(p);
    return quantiteValable(s ? s->quantite : QString(), unite(p));
}

std::optional<double> ProduitsSuggeresScreen::seuilDe(const SuggestedProduct& p) const
{
    const Saisie* s = saisieDe(p);
    if (!concerne(ChampSupplementaire::seuil, p) || !s)
        return 0.0;
    return quantiteValable(s->seuil, unite(p));
}

// Gives the first rule broken by the wholesale price and its quantity, or none when both are blank
// or the field does not apply. Each text is checked alone before the pair is, so an unreadable
// price is reported as such even if the quantity is missing.
std::optional<QString> ProduitsSuggeresScreen::erreurDeGros(const SuggestedProduct& p) const
{
    const Saisie* s = saisieDe(p);
    if (!concerne(ChampSupplementaire::gros, p) || !s
        || (s->gros.trimmed().isEmpty() && s->grosQuantite.trimmed().isEmpty()))
        return std::nullopt;
    const std::optional<double> prix = lireNombreSaisi(s->gros);
    const std::optional<double> quantite = lireNombreSaisi(s->grosQuantite);
    if (!s->gros.trimmed().isEmpty() && !(prix && *prix > 0))
        return QStringLiteral("Entrez un prix de gros supérieur à zéro");
    if (!s->grosQuantite.trimmed().isEmpty() && !(quantite && *quantite > 0))
        return QStringLiteral("Entrez une quantité supérieure à zéro");
    if (s->gros.trimmed().isEmpty() || s->grosQuantite.trimmed().isEmpty())
        return QStringLiteral("Le prix de gros et la quantité vont ensemble : remplissez les deux");
    // From here on both texts are filled and both numbers are above zero, so they can be
    // dereferenced; keep these checks after the ones above. With a selling price of 800, a
    // wholesale price of 900 is refused and 800 is accepted. Without a valid selling price the
    // comparison is skipped.
    if (const std::optional<double> vente = prixDe(p); vente && *vente < *prix)
        return QStringLiteral("Le prix de gros ne peut pas dépasser le prix de vente");
    if (!unitAllowsDecimalQuantity(unite(p)) && hasFractionalPart(*quantite))
        return QStringLiteral("Entrez un nombre entier pour cette unité");
    return std::nullopt;
}

std::optional<QString> ProduitsSuggeresScreen::erreurDePeremption(const SuggestedProduct& p) const
{
    const Saisie* s = saisieDe(p);
    if (!concerne(ChampSupplementaire::peremption, p) || !s || s->peremption.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<QDate> date = parseImportDate(s->peremption);
    if (!date)
        return QStringLiteral("Écrivez la date ainsi : 31/12/2027");
    // Today's date is still accepted; yesterday's is the first one refused. The day comes from the
    // container's clock.
    if (*date < aujourdHui())
        return QStringLiteral("Cette date est déjà passée");
    return std::nullopt;
}

// Follows the order of the suggestions, not the order of ticking, so the messages and the creation
// follow the list on screen. It looks at m_coches alone, which is why creer() must remove the
// products it has created from there.
QList<SuggestedProduct> ProduitsSuggeresScreen::coches() const
{
    QList<SuggestedProduct> out;
    for (const SuggestedProduct& p : m_propositions)
        if (m_coches.contains(p.name))
            out.append(p);
    return out;
}

// Gives the first reason that forbids creation, or none when the ticked products can all be
// created. The order matters: names come first, since the later messages quote them, then
// duplicates, catalogue, prices, quantities and optional fields. With nothing ticked and the names
// read it gives none, so the callers test for an empty selection themselves.
std::optional<QString> ProduitsSuggeresScreen::_blocage() const
{
    // Without the catalogue's names, a product already there would be created a second time.
    if (!m_nomsLus)
        return QStringLiteral("Impossible de lire les produits déjà dans votre catalogue : rien ne sera créé, pour ne "
                              "pas les créer en double. Fermez cet écran, puis réessayez.");
    const QList<SuggestedProduct> cochees = coches();
    int sansNom = 0;
    for (const SuggestedProduct& p : cochees)
        sansNom += nomFinal(p).isEmpty() ? 1 : 0;
    if (sansNom == 1)
        return QStringLiteral("Il manque le nom d’un produit coché.");
    if (sansNom > 1)
        return QStringLiteral("Il manque le nom de %1 produits cochés.").arg(sansNom);

    // Groups the ticked products by key while keeping the order of first appearance and the
    // spelling first met. For "Riz", "Sel" and "riz" the counts are 2 and 1, so doubles holds just
    // "Riz" and the message quotes that spelling.
    QHash<QString, int> compte;
    QStringList ordre;
    QHash<QString, QString> premierNom;
    for (const SuggestedProduct& p : cochees) {
        const QString k = cle(p);
        if (k.isEmpty())
            continue;
        if (!compte.contains(k)) {
            ordre.append(k);
            premierNom.insert(k, nomFinal(p));
        }
        ++compte[k];
    }
    QStringList doubles;
    for (const QString& k : ordre)
        if (compte.value(k) > 1)
            doubles.append(premierNom.value(k));
    if (doubles.size() == 1)
        return QStringLiteral("Deux produits cochés portent le même nom : « ") + doubles.first()
            + QStringLiteral(" ».");
    if (doubles.size() > 1)
        return QStringLiteral("Plusieurs produits cochés portent le même nom.");

    QList<SuggestedProduct> pris;
    for (const SuggestedProduct& p : cochees)
        if (existeDeja(p))
            pris.append(p);
    if (pris.size() > 1)
        return QStringLiteral("Plusieurs de ces noms existent déjà dans votre catalogue.");
    if (pris.size() == 1)
        return QStringLiteral("« ") + nomFinal(pris.first())
            + (nomDeDesactive(pris.first())
                    ? QStringLiteral(" » est désactivé dans votre catalogue : réactivez-le plutôt.")
                    : QStringLiteral(" » existe déjà dans votre catalogue."));

    int sansPrix = 0;
    for (const SuggestedProduct& p : cochees)
        sansPrix += prixDe(p) ? 0 : 1;
    if (sansPrix == 1)
        return QStringLiteral("Il manque le prix d’un produit coché.");
    if (sansPrix > 1)
        return QStringLiteral("Il manque le prix de %1 produits cochés.").arg(sansPrix);

    QList<SuggestedProduct> quantites;
    // Tests for none, not for zero: an empty quantity gives 0 and passes.
    for (const SuggestedProduct& p : cochees)
        if (!quantiteDe(p))
            quantites.append(p);
    if (quantites.size() == 1)
        return QStringLiteral("La quantité de « ") + nomFinal(quantites.first())
            + QStringLiteral(" » n’est pas valable.");
    if (quantites.size() > 1)
        return QStringLiteral("La quantité de plusieurs produits cochés n’est pas valable.");

    for (const SuggestedProduct& p : cochees)
        if (!seuilDe(p) || erreurDeGros(p) || erreurDePeremption(p))
            return QStringLiteral("Corrigez les champs en rouge de « ") + nomFinal(p) + QStringLiteral(" ».");
    return std::nullopt;
}

// Rebuilds the content and the bar from the members. The widgets, and with them the focus, are
// lost, so typing must not come through here. The old content goes through deleteLater because a
// redraw can start from one of its own signals.
void ProduitsSuggeresScreen::redessiner()
{
    if (m_contenu)
        m_contenu->deleteLater();
    if (m_chargement) {
        m_contenu = styledLabel(QStringLiteral("Chargement…"), TextRole::bodyMedium, AppColors::neutralGrey);
        static_cast<QLabel*>(m_contenu)->setAlignment(Qt::AlignCenter);
    } else if (m_propositions.isEmpty()) {
        // While there are no suggestions the bar is hidden, so a loading error has to be shown
        // here. Once there are some, m_message is shown in the bar.
        QLabel* texte = m_message
            ? styledLabel(*m_message, TextRole::bodyMedium, AppColors::error)
            : styledLabel(
                QStringLiteral("Aucune proposition pour cette boutique. Ajoutez vos produits vous-même : le bouton "
                               "« Ajouter » du catalogue vous attend."),
                TextRole::bodyMedium, AppColors::neutralGrey);
        texte->setAlignment(Qt::AlignCenter);
        texte->setWordWrap(true);
        m_contenu = texte;
    } else {
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(16, 12, 16, 12);
        column->addWidget(styledLabel(
            QStringLiteral("Cochez ce que vous vendez, et donnez son prix de vente."), TextRole::titleMedium));
        QLabel* aide
            = styledLabel(QStringLiteral("Le nom, le rayon et l’unité sont déjà remplis. Le nom est modifiable : "
                                         "mettez celui de votre produit (marque, taille). Donnez aussi la quantité "
                                         "en rayon : sinon le stock démarre à zéro."),
                TextRole::bodySmall, AppColors::neutralGrey);
        aide->setWordWrap(true);
        column->addWidget(aide);
        const bool tousLa = std::all_of(m_propositions.cbegin(), m_propositions.cend(),
            [this](const SuggestedProduct& p) { return dejaPresent(p) || estDesactive(p); });
        if (tousLa) {
            const bool desactive = std::any_of(m_propositions.cbegin(), m_propositions.cend(),
                [this](const SuggestedProduct& p) { return estDesactive(p); });
            column->addWidget(styledLabel(desactive
                    ? QStringLiteral("Tous les produits proposés sont déjà dans votre catalogue, certains désactivés.")
                    : QStringLiteral("Tous les produits proposés sont déjà dans votre catalogue."),
                TextRole::bodyMedium));
        }
        // Categories come in the order of their first suggestion. Suggestions in categories A, B,
        // A give the headings A and B, with the third one placed under A.
        QStringList groupes;
        for (const SuggestedProduct& p : m_propositions)
            if (!groupes.contains(p.category))
                groupes.append(p.category);
        for (const QString& groupe : groupes) {
            column->addWidget(styledLabel(groupe.toUpper(), TextRole::labelLarge, AppColors::neutralGrey));
            for (const SuggestedProduct& p : m_propositions)
                if (p.category == groupe)
                    column->addWidget(ligne(p));
        }
        column->addStretch();
        scroll->setWidget(page);
        m_contenu = scroll;
    }
    m_corps->addWidget(m_contenu);
    redessinerLaBarre();
}

void ProduitsSuggeresScreen::redessinerLaBarre()
{
    // takeAt() hands over the layout item, which is deleted here, but not its widget, which must
    // be released apart. The widget waits for deleteLater because the button being replaced may be
    // the one whose click led here.
    while (QLayoutItem* item = m_barreLayout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_barre->setVisible(!m_propositions.isEmpty());
    if (m_propositions.isEmpty())
        return;
    const QList<SuggestedProduct> cochees = coches();
    const auto rouge = [this](const QString& text, const QString& name) {
        QLabel* label = styledLabel(text, TextRole::bodyMedium, AppColors::error);
        label->setObjectName(name);
        label->setWordWrap(true);
        m_barreLayout->addWidget(label);
    };
    if (m_message)
        rouge(*m_message, QStringLiteral("messageSuggestions"));
    const std::optional<QString> blocage = _blocage();
    if (!cochees.isEmpty() && blocage)
        rouge(*blocage, QStringLiteral("blocageSuggestions"));
    // A missing purchase price does not block; it only brings this note, and only when nothing
    // else stands in the way. Services are not counted, as they have no purchase price.
    if (!cochees.isEmpty() && !blocage) {
        int sansAchat = 0;
        for (const SuggestedProduct& p : cochees)
            sansAchat += !p.isService && !achatDe(p) ? 1 : 0;
        if (sansAchat > 0) {
            QLabel* note = styledLabel((sansAchat == 1 ? QStringLiteral("Un produit part")
                                                       : QStringLiteral("%1 produits partent").arg(sansAchat))
                    + QStringLiteral(" sans prix d’achat : votre bénéfice sera annoncé comme surévalué, jusqu’à votre "
                                     "première réception."),
                TextRole::bodySmall, AppColors::neutralGrey);
            note->setWordWrap(true);
            m_barreLayout->addWidget(note);
        }
    }
    const int n = int(cochees.size());
    auto* bouton = new LoadingFilledButton(m_creation ? QStringLiteral("Création…")
            : n > 0 ? QStringLiteral("Créer %1 produit%2").arg(n).arg(marqueDuPluriel(n))
                    : QStringLiteral("Cochez au moins un produit"),
        [this] { creer(); });
    bouton->setObjectName(QStringLiteral("creerSuggestions"));
    // The same conditions are checked again at the start of creer(), so the button's state is not
    // the only barrier. m_creation keeps a second press from creating the products twice.
    bouton->setDisabledFlag(n == 0 || blocage.has_value() || m_creation);
    m_barreLayout->addWidget(bouton);
}

// Builds the row in one of three states: already there, disabled in the catalogue, or free to
// tick. Only the last connects its checkbox, so the setChecked() calls that restore a state do not
// touch m_coches.
QWidget* ProduitsSuggeresScreen::ligne(const SuggestedProduct& p)
{
    auto* bloc = new QWidget;
    bloc->setObjectName(QStringLiteral("proposition-") + p.name);
    auto* column = new QVBoxLayout(bloc);
    column->setContentsMargins(0, 4, 0, 4);
    auto* coche = new QCheckBox(literalButtonText(p.name));
    coche->setObjectName(QStringLiteral("coche-") + p.name);
    column->addWidget(coche);
    QString sous;
    if (dejaPresent(p)) {
        coche->setChecked(true);
        coche->setEnabled(false);
        sous = QStringLiteral("Déjà dans votre catalogue");
    } else if (estDesactive(p)) {
        coche->setChecked(false);
        coche->setEnabled(false);
        sous = QStringLiteral("Désactivé dans votre catalogue : réactivez-le plutôt");
    } else {
        coche->setChecked(m_coches.contains(p.name));
        coche->setEnabled(!m_creation);
        if (p.isService)
            sous = QStringLiteral("Prestation : ni stock ni prix d’achat");
        else if (p.tracksSerialNumbers)
            sous = QStringLiteral("Suivi par IMEI ou numéro de série");
        const QString nom = p.name;
        connect(coche, &QCheckBox::toggled, this, [this, nom](bool on) {
            if (on)
                m_coches.insert(nom);
            else
                m_coches.remove(nom);
            // The redraw replaces the row that holds this checkbox, so it waits until the toggled
            // signal has been handled.
            QTimer::singleShot(0, this, [this] { redessiner(); });
        });
    }
    if (!sous.isEmpty())
        column->addWidget(styledLabel(sous, TextRole::bodySmall, AppColors::neutralGrey));
    if (m_coches.contains(p.name) && !dejaPresent(p) && !estDesactive(p))
        column->addWidget(formulaire(p));
    return bloc;
}

// Builds the fields from the entry and ties each rule to an error label. The callbacks find the
// entry by key and do not keep the reference, since entries added for other products may move it.
// The rules call the same methods as _blocage(), so a red text and a blocked button go together.
QWidget* ProduitsSuggeresScreen::formulaire(const SuggestedProduct& p)
{
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(28, 0, 0, 8);
    Saisie& s = saisie(p);
    const QString key = p.name;
    QList<std::function<void()>> erreurs;
    // Shared and still empty at this point: the fields connect to it while the list of rules is
    // being filled, and it receives its function at the end, once that list is complete.
    const auto rafraichir = std::make_shared<std::function<void()>>();

    const auto champ
        = [&](const QString& nom, const QString& libelle, QString Saisie::*membre, const QString& aide = {}) {
              column->addWidget(styledLabel(libelle, TextRole::labelMedium));
              auto* edit = new QLineEdit(s.*membre);
              edit->setObjectName(nom + QLatin1Char('-') + key);
              edit->setEnabled(!m_creation);
              // textEdited fires for the user's typing and not for text set by the program, so
              // filling the field from the entry does not write back to it.
              connect(edit, &QLineEdit::textEdited, this, [this, key, membre, rafraichir](const QString& text) {
                  m_saisies[key].*membre = text;
                  (*rafraichir)();
              });
              column->addWidget(edit);
              if (!aide.isEmpty())
                  column->addWidget(styledLabel(aide, TextRole::bodySmall, AppColors::neutralGrey));
              return edit;
          };
    const auto erreurDe = [&](std::function<std::optional<QString>()> regle) {
        QLabel* label = erreurSous(form);
        column->addWidget(label);
        erreurs.append([label, regle] { montrerErreur(label, regle()); });
    };

    champ(QStringLiteral("nom"), QStringLiteral("Nom du produit"), &Saisie::nom,
        QStringLiteral("Modifiez-le si le vôtre s’appelle autrement."))
        ->setMaxLength(120);
    erreurDe([this, p]() -> std::optional<QString> {
        if (nomFinal(p).isEmpty())
            return QStringLiteral("Donnez un nom à ce produit");
        if (enDouble(p))
            return QStringLiteral("Ce nom est déjà pris par un autre produit coché");
        if (existeDeja(p) && nomDeDesactive(p))
            return QStringLiteral("Ce nom est celui d’un produit désactivé : réactivez-le plutôt");
        if (existeDeja(p))
            return QStringLiteral("Ce nom existe déjà dans votre catalogue");
        return std::nullopt;
    });

    auto* rangee = new QHBoxLayout;
    auto* rayon = new QComboBox;
    rayon->setObjectName(QStringLiteral("rayon-") + key);
    QStringList offerts = m_rayonsConnus;
    if (!p.category.isEmpty() && !offerts.contains(p.category))
        offerts.prepend(p.category);
    // The box is not editable, so setCurrentText() can select only a text that is in the list. The
    // suggestion's category and the rayon already chosen are therefore added in front when the
    // known rayons lack them.
    if (s.rayon && !s.rayon->isEmpty() && !offerts.contains(*s.rayon))
        offerts.prepend(*s.rayon);
    rayon->addItems(offerts);
    rayon->setCurrentText(s.rayon.value_or(p.category));
    rayon->setEnabled(!m_creation);
    connect(rayon, &QComboBox::textActivated, this, [this, key](const QString& text) { m_saisies[key].rayon = text; });
    rangee->addWidget(rayon, 3);
    if (!p.tracksSerialNumbers) {
        auto* unit = new QComboBox;
        unit->setObjectName(QStringLiteral("unite-") + key);
        for (const BuiltInUnit& u : builtInUnits())
            unit->addItem(u.label, u.code);
        // A unit code outside the built-in list is added with the code as its label; otherwise
        // findData() would give -1 and the box would show no selection.
        if (unit->findData(unite(p)) < 0)
            unit->addItem(unite(p), unite(p));
        unit->setCurrentIndex(unit->findData(unite(p)));
        unit->setEnabled(!m_creation);
        connect(unit, &QComboBox::activated, this, [this, key, unit, rafraichir](int index) {
            // The rules run again because the unit decides whether a decimal quantity, threshold
            // or wholesale quantity is valid.
            m_saisies[key].unite = unit->itemData(index).toString();
            (*rafraichir)();
        });
        rangee->addWidget(unit, 2);
    }
    column->addLayout(rangee);

    QLineEdit* prix = champ(QStringLiteral("prix"),
        QStringLiteral("Prix de vente (") + deviseEcrite(m_shop.currency) + QLatin1Char(')'), &Saisie::prix);
    // Lets in only digits, points and commas, which keeps out a minus sign but not a text such as
    // "1,,2"; prixDe() still has to judge the result.
    prix->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), prix));
    erreurDe([this, p, key]() -> std::optional<QString> {
        // An empty price is not marked in red, so a form just opened shows no price error.
        // _blocage() still counts it as missing and keeps the button disabled.
        const Saisie* s = saisieDe(p);
        if (s && !s->prix.trimmed().isEmpty() && !prixDe(p))
            return QStringLiteral("Entrez un prix supérieur à zéro");
        return std::nullopt;
    });
    if (!p.isService && !p.tracksSerialNumbers) {
        champ(QStringLiteral("quantite"), QStringLiteral("Quantité en stock"), &Saisie::quantite,
            QStringLiteral("Facultatif. Combien en avez-vous en rayon ? Vide : le stock démarre à zéro."));
        erreurDe([this, p]() -> std::optional<QString> {
            if (!quantiteDe(p))
                return QStringLiteral("Entrez une quantité valable (0 ou plus)");
            return std::nullopt;
        });
    }
    if (p.tracksSerialNumbers)
        column->addWidget(
            styledLabel(QStringLiteral("Les appareils se reçoivent un par un, avec leur IMEI : utilisez « Entrée "
                                       "de stock » depuis la fiche du produit."),
                TextRole::bodySmall, AppColors::neutralGrey));
    if (!p.isService)
        champ(QStringLiteral("achat"),
            QStringLiteral("Prix d’achat (") + deviseEcrite(m_shop.currency) + QStringLiteral(") — facultatif"),
            &Saisie::achat);
    if (concerne(ChampSupplementaire::codeBarres, p))
        champ(QStringLiteral("codeBarres"), QStringLiteral("Code-barres — facultatif"), &Saisie::codeBarres)
            ->setMaxLength(64);
    if (concerne(ChampSupplementaire::seuil, p)) {
        champ(QStringLiteral("seuil"), QStringLiteral("Seuil d’alerte — facultatif"), &Saisie::seuil,
            QStringLiteral("Vous êtes prévenu quand le stock descend à ce niveau."));
        erreurDe([this, p]() -> std::optional<QString> {
            if (!seuilDe(p))
                return QStringLiteral("Entrez une quantité valable (0 ou plus)");
            return std::nullopt;
        });
    }
    if (concerne(ChampSupplementaire::gros, p)) {
        champ(QStringLiteral("gros"),
            QStringLiteral("Prix de gros (") + deviseEcrite(m_shop.currency) + QLatin1Char(')'), &Saisie::gros);
        champ(QStringLiteral("grosQuantite"), QStringLiteral("À partir de"), &Saisie::grosQuantite);
        erreurDe([this, p] { return erreurDeGros(p); });
    }
    if (concerne(ChampSupplementaire::peremption, p)) {
        champ(QStringLiteral("peremption"), QStringLiteral("Date de péremption — facultatif"), &Saisie::peremption)
            ->setPlaceholderText(QStringLiteral("jj/mm/aaaa"));
        erreurDe([this, p] { return erreurDePeremption(p); });
    }
    if (concerne(ChampSupplementaire::description, p))
        champ(QStringLiteral("description"), QStringLiteral("Description — facultatif"), &Saisie::description)
            ->setMaxLength(500);

    // Errors and the bottom bar follow the text while typing; the fields keep their focus.
    QPointer<ProduitsSuggeresScreen> self(this);
    *rafraichir = [self, erreurs] {
        if (!self)
            return;
        for (const auto& montrer : erreurs)
            montrer();
        self->redessinerLaBarre();
    };
    for (const auto& montrer : erreurs)
        montrer();
    return form;
}

// Opens the sheet of optional fields. Each tick takes effect at once, as the forms behind are
// redrawn, so the closing button has nothing to save. It does nothing during a creation, whose
// loop reads m_champs through concerne().
QCoro::Task<> ProduitsSuggeresScreen::choisirLesChamps()
{
    const ScreenGuard guard(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator || m_creation)
        co_return;
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("choixDesChamps"));
    auto* column = new QVBoxLayout(sheet);
    column->addWidget(styledLabel(QStringLiteral("Ajouter d’autres champs aux fiches"), TextRole::titleMedium));
    QLabel* aide
        = styledLabel(QStringLiteral("Cochez ceux dont vous avez besoin : ils apparaissent sous chaque produit "
                                     "coché, et restent facultatifs."),
            TextRole::bodySmall, AppColors::neutralGrey);
    aide->setWordWrap(true);
    column->addWidget(aide);
    for (const InfoChamp& info : kChamps) {
        auto* box
            = new QCheckBox(QString::fromUtf8(info.titre) + QLatin1Char('\n') + QString::fromUtf8(info.sousTitre));
        box->setObjectName(QStringLiteral("champ-%1").arg(int(info.champ)));
        box->setChecked(m_champs.contains(info.champ));
        const ChampSupplementaire champ = info.champ;
        connect(box, &QCheckBox::toggled, this, [this, champ](bool on) {
            if (on)
                m_champs.insert(champ);
            else
                m_champs.remove(champ);
            redessiner();
        });
        column->addWidget(box);
    }
    auto* fini = new QPushButton(QStringLiteral("Terminé"));
    fini->setObjectName(QStringLiteral("champsTermine"));
    connect(fini, &QPushButton::clicked, sheet, [sheet] {
        if (Navigator* nav = Navigator::of(sheet))
            nav->close(sheet);
    });
    column->addWidget(fini);
    auto ouverture = navigator->showBottomSheet(sheet);
    co_await guard(ouverture);
}

// Creates the ticked products one at a time and stops at the first failure. If all succeed, the
// screen closes with their number as its result. Otherwise it stays open with the created ones
// locked and the rest still ticked, entries intact, so pressing the button again resumes with what
// is left. creationTerminee() is emitted in both cases.
QCoro::Task<> ProduitsSuggeresScreen::creer()
{
    const ScreenGuard guard(this);
    const QList<SuggestedProduct> cochees = coches();
    if (cochees.isEmpty() || _blocage() || m_creation)
        co_return;
    // Set before the redraw, which then builds the fields and checkboxes disabled. The loop reads
    // the entries again after each wait, so they must not change from what _blocage() has just
    // accepted.
    m_creation = true;
    m_message.reset();
    redessiner();
    CatalogRepository& catalog = m_container.read(catalogRepositoryProvider);
    const QString shopId = m_shop.id;
    QStringList crees;
    bool echec = false;
    for (const SuggestedProduct& p : cochees) {
        ProductCreatedPayload fiche;
        fiche.name = nomFinal(p);
        fiche.unitOfMeasure = unite(p);
        fiche.salePrice = prixDe(p).value_or(0);
        if (!p.isService)
            fiche.purchasePrice = achatDe(p);
        const Saisie* s = saisieDe(p);
        fiche.category = s && s->rayon ? *s->rayon : p.category;
        fiche.tracksSerialNumbers = p.tracksSerialNumbers;
        fiche.isService = p.isService;
        fiche.minStock = seuilDe(p).value_or(0);
        if (s && concerne(ChampSupplementaire::codeBarres, p) && !s->codeBarres.trimmed().isEmpty())
            fiche.barcode = s->codeBarres.trimmed();
        if (s && concerne(ChampSupplementaire::description, p) && !normaliser(s->description).isEmpty())
            fiche.description = normaliser(s->description);
        // Two blank texts are no error either, so erreurDeGros() alone is not enough; both numbers
        // must also be readable before the pair is set.
        if (s && concerne(ChampSupplementaire::gros, p) && !erreurDeGros(p) && lireNombreSaisi(s->gros)
            && lireNombreSaisi(s->grosQuantite)) {
            fiche.wholesalePrice = lireNombreSaisi(s->gros);
            fiche.wholesaleMinQuantity = lireNombreSaisi(s->grosQuantite);
        }
        if (s && concerne(ChampSupplementaire::peremption, p) && !erreurDePeremption(p))
            if (const std::optional<QDate> date = parseImportDate(s->peremption))
                fiche.expiryDate = date->toString(Qt::ISODate);
        try {
            auto creation = catalog.addProduct(shopId, fiche, quantiteDe(p).value_or(0));
            co_await guard(creation);
        } catch (const std::exception&) {
            echec = true;
            break;
        }
        // Reached only when addProduct() has finished without throwing, so crees holds the
        // products to lock if a later one fails.
        crees.append(p.name);
    }
    m_creation = false;
    if (!echec) {
        emit creationTerminee();
        if (Navigator* navigator = Navigator::of(this))
            navigator->close(this, int(crees.size()));
        co_return;
    }
    // Both sets are needed. m_creesIci locks the row by its proposed name, even if the product was
    // renamed; m_actifs takes the final name, so another suggestion cannot be renamed to it.
    // Removing the tick keeps the next attempt from including the product again.
    for (const QString& nom : crees) {
        m_coches.remove(nom);
        m_creesIci.insert(nom);
        for (const SuggestedProduct& p : cochees)
            if (p.name == nom)
                m_actifs.insert(cle(p));
    }
    const int n = int(crees.size());
    // The second arg() fills both %2 marks, so the noun and the participle get the same ending.
    // The count covers only this attempt, not products created by an earlier press.
    m_message = n > 0
        ? QStringLiteral("%1 produit%2 créé%2, puis une erreur est survenue. Les suivants restent à créer.")
              .arg(n)
              .arg(marqueDuPluriel(n))
        : QStringLiteral("Aucun produit n’a pu être créé. Réessayez.");
    redessiner();
    emit creationTerminee();
}

#include "moc_produits_suggeres_screen.cpp"
