/*
 * Lets the user choose how many barcode labels to print for each article, pick the paper and its
 * options, and turn the choice into a PDF. The state is a map of counts by article key, beside the
 * filter, the search text and the print options; widgets hold no counts of their own and are
 * rebuilt from that state. recevoir() fills the articles, redessiner() draws the whole content,
 * and regler() changes one count, then refreshes either the tapped line or everything. creer()
 * reads the same state, builds the PDF and hands it to proposer(). Filters and search narrow the
 * list shown, while totals and printing cover articles that are hidden too.
 */
#include "features/catalog/presentation/etiquettes_screen.h"

#include "core/formatting/money_format.h"
#include "core/formatting/pluriel.h"
#include "core/local_db/recherche_pliee.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/catalog/data/catalog_providers.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/liste_en_colonnes.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/styled_label.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <limits>

namespace {

// Builds a flat text button. The button is also the context object of its connection, so the
// action, and whatever it captured, goes away with the button at the next redraw.
QPushButton* texteEtiquette(const QString& name, const QString& label, bool enabled, std::function<void()> action)
{
    auto* button = new QPushButton(label);
    button->setObjectName(name);
    button->setFlat(true);
    button->setEnabled(enabled);
    QObject::connect(button, &QPushButton::clicked, button, std::move(action));
    return button;
}

// Said before printing: which codes the chosen paper prints as text only, and a paper that takes them as bars.
std::optional<QString> avisCodesEnTexte(const QList<ArticleEtiquette>& choisis, FormatEtiquette format)
{
    // Codes are gathered without duplicates, so two articles sharing one code give the singular
    // sentence. Trimming matches what creer() sends to the PDF: the notice judges the same text
    // that gets printed.
    QStringList codes;
    for (const ArticleEtiquette& article : choisis) {
        const QString code = article.barcode.value_or(QString()).trimmed();
        if (!codeEnBarres(code, format) && !codes.contains(code))
            codes.append(code);
    }
    if (codes.isEmpty())
        return std::nullopt;
    QString avis = codes.size() == 1
        ? QStringLiteral("Le code « %1 » ne tient pas en code-barres lisible sur ce papier : il sera imprimé en "
                         "texte, sans barres.")
              .arg(codes.first())
        : QStringLiteral("%1 codes ne tiennent pas en code-barres lisible sur ce papier : ils seront imprimés en "
                         "texte, sans barres (%2).")
              .arg(codes.size())
              .arg(codes.join(QStringLiteral(", ")));
    // Names one paper at most: the first in the list that takes all the gathered codes as bars.
    // With two failing codes, a paper that suits only one of them is passed over; if no paper
    // suits both, the notice ends without a suggestion.
    for (const FormatEtiquette autre : formatsEtiquette()) {
        if (autre == format
            || !std::all_of(codes.cbegin(), codes.cend(), [autre](const QString& c) { return codeEnBarres(c, autre); }))
            continue;
        avis += (codes.size() == 1 ? QStringLiteral(" Le papier « %1 » l’imprime en code-barres.")
                                   : QStringLiteral(" Le papier « %1 » les imprime en code-barres."))
                    .arg(mesures(autre).titre);
        break;
    }
    return avis;
}

} // namespace

// The search field is placed outside the content that redessiner() replaces. Each keystroke
// triggers a full redraw, and a field inside that content would be rebuilt under the user's
// cursor.
EtiquettesScreen::EtiquettesScreen(
    ProviderContainer& container, Shop shop, std::optional<RoutinesDocument> routines, QWidget* parent)
    : EcranDeDocument(container, std::move(shop), std::move(routines), QStringLiteral("etiquettes-screen"),
        QStringLiteral("Étiquettes code-barres"), parent)
{
    m_recherche = new QLineEdit;
    m_recherche->setObjectName(QStringLiteral("etiquettesRecherche"));
    m_recherche->setPlaceholderText(QStringLiteral("Nom, taille ou code-barres"));
    m_recherche->addAction(appIcon(AppIcon::search, AppColors::neutralGrey), QLineEdit::LeadingPosition);
    m_recherche->hide();
    connect(m_recherche, &QLineEdit::textChanged, this, [this] { redessiner(); });
    auto* marge = new QWidget;
    auto* margeLayout = new QVBoxLayout(marge);
    margeLayout->setContentsMargins(16, 8, 16, 0);
    margeLayout->addWidget(m_recherche);
    // Between the bar and the body.
    m_racine->insertWidget(1, marge);
    // Stays last: redessiner() and affiches() read m_recherche without a null check, so the field
    // must exist before anything can be drawn.
    demarrer();
}

// Replaces the articles only. Counts live in m_nombres by article key, so they outlast a new
// catalogue for the keys it still holds. Until the first call m_articles has no value, which
// redessiner() tells apart from a catalogue with nothing in it.
void EtiquettesScreen::recevoir(const CatalogueLocal& local)
{
    m_articles = articlesEtiquetables(local.products, local.variants);
}

// Adds up labels, not articles: counts of 2 and 3 give 5 here, while choisis() returns two
// entries.
int EtiquettesScreen::total() const
{
    int n = 0;
    for (const int nombre : m_nombres)
        n += nombre;
    return n;
}

// Follows the catalogue's order rather than the order of the taps, and ignores both the filter and
// the search, so an article chosen earlier stays in the print run when it is no longer shown.
QList<ArticleEtiquette> EtiquettesScreen::choisis() const
{
    QList<ArticleEtiquette> out;
    for (const ArticleEtiquette& article : m_articles.value_or(QList<ArticleEtiquette>()))
        if (m_nombres.value(article.key) > 0)
            out.append(article);
    return out;
}

// An article must pass the search and the current filter together. The typed text is trimmed and
// folded first, and a blank search lets everything through. Name, detail and barcode are searched
// as one string, a missing detail or barcode counting as empty.
QList<ArticleEtiquette> EtiquettesScreen::affiches() const
{
    const QString cherche = plierPourRecherche(m_recherche->text().trimmed());
    QList<ArticleEtiquette> out;
    for (const ArticleEtiquette& article : m_articles.value_or(QList<ArticleEtiquette>())) {
        if (!cherche.isEmpty()
            && !contientLaRecherche(article.name + QLatin1Char(' ') + article.detail.value_or(QString())
                    + QLatin1Char(' ') + article.barcode.value_or(QString()),
                cherche))
            continue;
        if (m_filtre == Filtre::sansCode && article.aUnCode())
            continue;
        if (m_filtre == Filtre::choisis && m_nombres.value(article.key) <= 0)
            continue;
        out.append(article);
    }
    return out;
}

// Sets the count of one article and is the way in for the line buttons and for a tap on a card.
// Zero or less removes the key instead of storing 0, so an empty m_nombres means that nothing is
// chosen; the buttons rely on that. The top is 99: asking for 100 stores 99. A key whose line has
// not been built has nothing to refresh alone, hence the full redraw.
void EtiquettesScreen::regler(const QString& key, int nombre)
{
    if (nombre > 0)
        m_nombres.insert(key, std::min(nombre, 99));
    else
        m_nombres.remove(key);
    m_erreur.reset();
    // Under « Choisis » the line may leave the list: drawn whole, the chosen few.
    if (m_filtre == Filtre::choisis || !m_lines.value(key))
        redessiner();
    else
        refreshAfterTap(key);
}

// Updates just what a count can change: the line, the « Choisis » figure, the two bulk buttons and
// the bottom bar. The other two chips count articles whatever their number of labels, so they are
// left alone. Anything new on the screen that depends on counts has to be refreshed here as well
// as in redessiner().
void EtiquettesScreen::refreshAfterTap(const QString& key)
{
    if (m_liste && m_lines.value(key) && m_shownIndex.contains(key))
        m_liste->rebuildItem(m_shownIndex.value(key));
    if (m_chosenChip)
        m_chosenChip->setText(QStringLiteral("Choisis (%1)").arg(choisis().size()));
    if (m_uncheckAll)
        m_uncheckAll->setEnabled(!m_nombres.isEmpty());
    if (m_chooseShown) {
        const QList<ArticleEtiquette> shown = affiches();
        // Same test as the one in redessiner(); the two have to change together, or the button's
        // state would depend on which kind of refresh ran last.
        m_chooseShown->setEnabled(std::any_of(shown.cbegin(), shown.cend(),
            [this](const ArticleEtiquette& a) { return a.aUnCode() && m_nombres.value(a.key) <= 0; }));
    }
    // The page count, the notice about codes and the create button all follow the counts, so the
    // bar is built again whole rather than patched.
    if (m_bottomBar && m_column) {
        QWidget* fresh = barreDuBas();
        delete m_column->replaceWidget(m_bottomBar, fresh); // the old bar's layout item is ours to delete
        // The new bar in before the old one goes: the list above never grows a moment, which would move it.
        fresh->show();
        m_bottomBar->hide();
        m_bottomBar->deleteLater();
        m_bottomBar = fresh;
    }
}

// Builds one line from the current count. The handlers capture that count by value: at 2, the plus
// button asks for 3 however often it is pressed, so the line must be built again after each change
// for the next tap to count from the new number.
QWidget* EtiquettesScreen::ligne(const ArticleEtiquette& article)
{
    const QString key = article.key;
    const int nombre = m_nombres.value(key);
    // A tap on the card switches between nothing and one label: from 4 it goes to 0, from 0 to 1.
    // An article without a code gets a plain card and, further down, no plus or minus button, so
    // it cannot be given a count from its line.
    Carte* line
        = article.aUnCode() ? new CarteATaper([this, key, nombre] { regler(key, nombre > 0 ? 0 : 1); }) : new Carte;
    line->setObjectName(QStringLiteral("article-") + key);
    auto* row = new QHBoxLayout;
    line->body()->addLayout(row);
    auto* textes = new QVBoxLayout;
    QLabel* titre = styledLabel(
        article.detail ? article.name + QStringLiteral(" — ") + *article.detail : article.name, TextRole::bodyLarge);
    titre->setWordWrap(true);
    textes->addWidget(titre);
    if (article.aUnCode()) {
        // The barcode is dereferenced directly, which requires aUnCode() to be true only when
        // barcode holds a value.
        textes->addWidget(styledLabel(
            formatMoneyForDocument(article.price, m_shop.currency) + QStringLiteral(" · ") + *article.barcode,
            TextRole::bodySmall, AppColors::neutralGrey));
    } else {
        QLabel* manque = styledLabel(article.estUnMorceau
                ? QStringLiteral("Pas de code-barres : à renseigner dans les morceaux du produit pour l’étiqueter")
                : QStringLiteral("Pas de code-barres : à renseigner sur la fiche pour l’étiqueter"),
            TextRole::bodySmall, AppColors::offline);
        manque->setWordWrap(true);
        textes->addWidget(manque);
    }
    row->addLayout(textes, 1);
    if (!article.aUnCode()) {
        auto* icone = new QLabel;
        icone->setPixmap(appIcon(AppIcon::receipt, AppColors::neutralGrey).pixmap(20, 20));
        row->addWidget(icone);
        return line;
    }
    if (nombre > 0) {
        auto* moins = new QToolButton;
        moins->setObjectName(QStringLiteral("moins-") + key);
        moins->setText(QStringLiteral("−"));
        moins->setToolTip(QStringLiteral("Une étiquette de moins"));
        connect(moins, &QToolButton::clicked, this, [this, key, nombre] { regler(key, nombre - 1); });
        row->addWidget(moins);
        row->addWidget(styledLabel(QString::number(nombre), TextRole::titleMedium));
    }
    auto* plus = new QToolButton;
    plus->setObjectName(QStringLiteral("plus-") + key);
    plus->setText(QStringLiteral("+"));
    plus->setToolTip(QStringLiteral("Une étiquette de plus"));
    connect(plus, &QToolButton::clicked, this, [this, key, nombre] { regler(key, nombre + 1); });
    row->addWidget(plus);
    return line;
}

// Builds the bar from the state each time and stores nothing itself; the callers keep the pointer
// in m_bottomBar. Its options, error line, notice and summary appear only when the state calls for
// them, so a change to one of these needs a new bar.
QWidget* EtiquettesScreen::barreDuBas()
{
    auto* barre = new QFrame;
    barre->setObjectName(QStringLiteral("etiquettesBarre"));
    barre->setStyleSheet(QStringLiteral("#etiquettesBarre { background: white; border-top: 1px solid %1; }")
                             .arg(AppColors::outlineVariant.name()));
    auto* column = new QVBoxLayout(barre);
    column->setContentsMargins(16, 8, 16, 12);
    const MesuresEtiquette& m = mesures(m_format);
    const bool rouleau = m_format == FormatEtiquette::rouleau;

    auto* section = new QPushButton(QStringLiteral("Format : ") + m.titre);
    section->setObjectName(QStringLiteral("etiquettesOptions"));
    section->setFlat(true);
    connect(section, &QPushButton::clicked, this, [this] {
        m_optionsOuvertes = !m_optionsOuvertes;
        redessiner();
    });
    column->addWidget(section);
    if (m_optionsOuvertes) {
        column->addWidget(styledLabel(QStringLiteral("Papier"), TextRole::labelMedium));
        auto* papier = new QComboBox;
        papier->setObjectName(QStringLiteral("etiquettesFormat"));
        for (const FormatEtiquette format : formatsEtiquette())
            papier->addItem(mesures(format).titre, int(format));
        // The enum value is used as the row number, which holds as long as formatsEtiquette()
        // lists the papers in enum order starting from 0. Reading the choice back goes through the
        // item data and does not depend on the order.
        papier->setCurrentIndex(int(m_format));
        // The redraw waits for the next turn of the event loop, because it replaces the combo box
        // that is still handling this signal.
        connect(papier, &QComboBox::activated, this, [this, papier](int index) {
            m_format = FormatEtiquette(papier->itemData(index).toInt());
            QTimer::singleShot(0, this, [this] { redessiner(); });
        });
        column->addWidget(papier);
        QLabel* description = styledLabel(m.description, TextRole::bodySmall, AppColors::neutralGrey);
        description->setWordWrap(true);
        column->addWidget(description);
        auto* prix = new QCheckBox(QStringLiteral("Afficher le prix"));
        prix->setObjectName(QStringLiteral("etiquettesPrix"));
        prix->setChecked(m_prix);
        // No redraw here or for the frame below: nothing else on the screen depends on these two
        // switches, which are read when the PDF is built.
        connect(prix, &QCheckBox::toggled, this, [this](bool on) { m_prix = on; });
        column->addWidget(prix);
        if (!rouleau) {
            auto* cadre = new QCheckBox(QStringLiteral("Tracer un cadre — Pour du papier ordinaire à découper"));
            cadre->setObjectName(QStringLiteral("etiquettesCadre"));
            cadre->setChecked(m_cadre);
            connect(cadre, &QCheckBox::toggled, this, [this](bool on) { m_cadre = on; });
            column->addWidget(cadre);
            auto* cases = new QHBoxLayout;
            auto* libelle = new QVBoxLayout;
            libelle->addWidget(
                styledLabel(QStringLiteral("Cases déjà utilisées sur la première planche"), TextRole::bodyMedium));
            libelle->addWidget(styledLabel(
                QStringLiteral("Pour finir une planche entamée"), TextRole::bodySmall, AppColors::neutralGrey));
            cases->addLayout(libelle, 1);
            // The number of used cells runs from 0 to one less than the sheet holds, so the first
            // sheet keeps at least one free cell: with 24 cells, the plus button goes grey at 23.
            auto* moins
                = texteEtiquette(QStringLiteral("casesMoins"), QStringLiteral("−"), m_casesUtilisees >= 1, [this] {
                      --m_casesUtilisees;
                      redessiner();
                  });
            cases->addWidget(moins);
            cases->addWidget(styledLabel(QString::number(m_casesUtilisees), TextRole::titleMedium));
            cases->addWidget(texteEtiquette(
                QStringLiteral("casesPlus"), QStringLiteral("+"), m_casesUtilisees < m.cases() - 1, [this] {
                    ++m_casesUtilisees;
                    redessiner();
                }));
            column->addLayout(cases);
        }
    }
    if (m_erreur) {
        QLabel* erreur = styledLabel(*m_erreur, TextRole::bodyMedium, AppColors::error);
        erreur->setObjectName(QStringLiteral("etiquettesErreur"));
        erreur->setWordWrap(true);
        column->addWidget(erreur);
    }
    if (const std::optional<QString> avis = avisCodesEnTexte(choisis(), m_format)) {
        QLabel* texte = styledLabel(*avis, TextRole::bodyMedium, AppColors::offline);
        texte->setObjectName(QStringLiteral("etiquettesCodesEnTexte"));
        texte->setWordWrap(true);
        column->addWidget(texte);
    }
    const int t = total();
    if (t >= 1) {
        // A roll has no partly used sheet, so its count of used cells is passed as 0 even if a
        // number was set earlier for sheets. The second figure of the summary is worded as labels
        // on a roll and as pages on sheets.
        const int p = nombreDePages(m_format, t, rouleau ? 0 : m_casesUtilisees);
        auto* compte = new QHBoxLayout;
        QLabel* resume = styledLabel(nombreEtMot(t, QStringLiteral("étiquette")) + QStringLiteral(" · ")
                + nombreEtMot(p, rouleau ? QStringLiteral("étiquette") : QStringLiteral("page")),
            TextRole::bodyMedium);
        resume->setObjectName(QStringLiteral("etiquettesCompte"));
        compte->addWidget(resume, 1);
        // Replaces the count of every chosen article with its rounded stock, held between 1 and
        // 99: 2.5 gives 3, 250 gives 99, and a stock of 0 or below gives 1, so the article stays
        // chosen.
        compte->addWidget(texteEtiquette(
            QStringLiteral("etiquettesAutantQueStock"), QStringLiteral("Autant que le stock"), true, [this] {
                for (const ArticleEtiquette& article : choisis())
                    m_nombres.insert(article.key, std::clamp(int(std::round(article.stock)), 1, 99));
                m_erreur.reset();
                redessiner();
            }));
        column->addLayout(compte);
    }
    // The local variable hides the method of the same name, even inside its own initialiser, so
    // the handler has to call it through this->.
    auto* creer = new LoadingFilledButton(
        t > 0 ? QStringLiteral("Créer les étiquettes") : QStringLiteral("Choisissez des articles"),
        [this] { this->creer(); });
    creer->setObjectName(QStringLiteral("etiquettesCreer"));
    creer->setLoading(m_creation);
    creer->setDisabledFlag(t <= 0);
    column->addWidget(creer);
    return barre;
}

// Rebuilds everything below the search field from the state. The pointers kept for
// refreshAfterTap() (chip, buttons, list, column and bar) are set again here, so that method
// always works on the latest drawing.
void EtiquettesScreen::redessiner()
{
    const bool liste = m_articles && !m_articles->isEmpty() && !m_echec;
    m_recherche->setVisible(liste);
    // A null result means that the list is to be drawn. From there m_articles is dereferenced
    // unchecked, so corpsSansListe() must return a widget as long as no articles have been
    // received.
    QWidget* contenu = corpsSansListe(bool(m_articles), m_articles && m_articles->isEmpty(),
        QStringLiteral("Aucun produit à étiqueter pour le moment."));
    if (!contenu) {
        contenu = new QWidget;
        auto* column = new QVBoxLayout(contenu);
        column->setContentsMargins(0, 0, 0, 0);
        auto* chips = new QHBoxLayout;
        chips->setContentsMargins(16, 4, 16, 0);
        const auto chip = [this, chips](Filtre filtre, const QString& name, const QString& label) {
            auto* button = new QPushButton(label);
            button->setObjectName(QStringLiteral("filtre-") + name);
            button->setProperty("variant", QStringLiteral("chip"));
            button->setCheckable(true);
            button->setChecked(m_filtre == filtre);
            // A click on the chip already checked would uncheck it, since the button is checkable;
            // the redraw builds the chips again with their state taken from m_filtre.
            connect(button, &QPushButton::clicked, this, [this, filtre] {
                m_filtre = filtre;
                redessiner();
            });
            chips->addWidget(button);
            return button;
        };
        int sansCode = 0;
        for (const ArticleEtiquette& article : *m_articles)
            sansCode += article.aUnCode() ? 0 : 1;
        chip(Filtre::tous, QStringLiteral("tous"), QStringLiteral("Tous (%1)").arg(m_articles->size()));
        m_chosenChip
            = chip(Filtre::choisis, QStringLiteral("choisis"), QStringLiteral("Choisis (%1)").arg(choisis().size()));
        chip(Filtre::sansCode, QStringLiteral("sansCode"), QStringLiteral("Sans code (%1)").arg(sansCode));
        chips->addStretch();
        column->addLayout(chips);

        const QList<ArticleEtiquette> shown = affiches();
        const bool aChoisir = std::any_of(shown.cbegin(), shown.cend(),
            [this](const ArticleEtiquette& a) { return a.aUnCode() && m_nombres.value(a.key) <= 0; });
        auto* boutons = new QHBoxLayout;
        boutons->setContentsMargins(8, 0, 8, 0);
        // Gives one label to each shown article that has a code and no count yet. Counts already
        // set are kept: a line at 5 stays at 5.
        boutons->addWidget(m_chooseShown = texteEtiquette(QStringLiteral("etiquettesChoisirVisibles"),
                               QStringLiteral("Choisir ceux qui sont affichés"), aChoisir, [this] {
                                   for (const ArticleEtiquette& a : affiches())
                                       if (a.aUnCode() && m_nombres.value(a.key) <= 0)
                                           m_nombres.insert(a.key, 1);
                                   m_erreur.reset();
                                   redessiner();
                               }));
        boutons->addWidget(m_uncheckAll = texteEtiquette(QStringLiteral("etiquettesToutDecocher"),
                               QStringLiteral("Tout décocher"), !m_nombres.isEmpty(), [this] {
                                   m_nombres.clear();
                                   redessiner();
                               }));
        boutons->addStretch();
        column->addLayout(boutons);

        // The lines are built as they scroll into view: a catalogue of thousands would hold the screen. A line
        // tapped is built again alone, in its place.
        m_lines.clear();
        // Both maps describe the list about to be built. They are emptied before it is created,
        // because its builder fills m_lines; a leftover entry would make regler() take an unbuilt
        // line for a built one.
        m_shownIndex.clear();
        for (qsizetype i = 0; i < shown.size(); ++i)
            m_shownIndex.insert(shown.at(i).key, int(i));
        ListeEnColonnes::Options options;
        // A minimum width that no window reaches, which keeps the lines in a single column.
        options.minColumn = std::numeric_limits<int>::max();
        if (shown.isEmpty())
            options.header = texteCentre(QStringLiteral("Aucun article ne correspond."));
        auto* scroll = new ListeEnColonnes(
            int(shown.size()),
            [this, shown](int i) {
                // The lambda holds its own copy of shown, the list m_shownIndex was numbered from,
                // so an index given to rebuildItem() still means the same article after a count
                // changes. The new widget overwrites the old one in m_lines.
                QWidget* line = ligne(shown.at(i));
                m_lines.insert(shown.at(i).key, line);
                return line;
            },
            options);
        scroll->setObjectName(QStringLiteral("etiquettesListe"));
        m_liste = scroll;
        // A redraw keeps the list where the user scrolled to.
        m_position.suivre(scroll);
        column->addWidget(scroll, 1);
        m_column = column;
        m_bottomBar = barreDuBas();
        column->addWidget(m_bottomBar);
    }
    remplacerContenu(contenu);
}

// Checks the choice, builds the PDF in one go, then offers it. It returns at once when a creation
// is under way or when nothing is chosen, so a second press has no effect.
QCoro::Task<> EtiquettesScreen::creer()
{
    QPointer<EtiquettesScreen> self(this);
    const QList<ArticleEtiquette> articles = choisis();
    if (m_creation || articles.isEmpty())
        co_return;
    const int t = total();
    // The limit applies to the labels, not the articles: three articles at 99 count as 297. Going
    // over it leaves the choice as it is and shows the message in the bar.
    if (t > maxEtiquettes) {
        m_erreur = QStringLiteral("Trop d’étiquettes d’un coup (%1) : %2 au plus. Faites-les en plusieurs fois.")
                       .arg(t)
                       .arg(maxEtiquettes);
        redessiner();
        co_return;
    }
    // Set before the redraw, so that the new bar shows its button as loading.
    m_creation = true;
    m_erreur.reset();
    redessiner();
    QByteArray pdf;
    // Loading the fonts is inside the block too, so a failure there ends like a failed PDF: the
    // flag is lowered, the message is shown and the counts are kept for another try.
    try {
        const PolicesDocument& polices = m_routines.polices();
        QList<EtiquetteAImprimer> aImprimer;
        for (const ArticleEtiquette& article : articles)
            aImprimer.append({ article.name, article.detail, article.price,
                article.barcode.value_or(QString()).trimmed(), m_nombres.value(article.key) });
        // The frame switch is offered for the sheets only: the roll is never framed behind the user's back.
        const bool rouleau = m_format == FormatEtiquette::rouleau;
        pdf = construireEtiquettesPdf(
            aImprimer, m_cadre && !rouleau, m_prix, rouleau ? 0 : m_casesUtilisees, m_shop.currency, m_format, polices);
    } catch (...) {
        m_creation = false;
        m_erreur = QStringLiteral("Impossible de créer les étiquettes. Réessayez avec moins d’articles.");
        redessiner();
        co_return;
    }
    auto offre
        = proposer({ QStringLiteral("etiquettes"), QStringLiteral("Étiquettes"), QStringLiteral("etiquettes-zelvora"),
                       QStringLiteral("Étiquettes code-barres"), std::nullopt },
            pdf);
    co_await std::move(offre);
    Q_UNUSED(self);
}

#include "moc_etiquettes_screen.cpp"
