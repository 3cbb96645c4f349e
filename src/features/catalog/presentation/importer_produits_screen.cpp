/*
 * Takes a product list from a file or from pasted text, lets the user check how its columns are
 * read, then imports it. Both sources end in montrer, which stores the table and the role of each
 * column; redessiner then shows the first or second step depending on whether m_table is set. The
 * shared ImportDeProduits object turns table and roles into lines and carries out the import, and
 * may outlive the screen. The check page is built once per table and afterwards updated in place,
 * its lines being read again on a worker thread.
 */
#include "features/catalog/presentation/importer_produits_screen.h"

#include "core/formatting/money_format.h"
#include "core/formatting/pluriel.h"
#include "core/providers/core_providers.h"
#include "core/sharing/file_saving.h"
#include "core/time/clock.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/domain/modele_import.h"
#include "features/catalog/domain/units_of_measure.h"
#include "features/catalog/presentation/rayons_de_la_boutique.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/liste_en_colonnes.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QtConcurrent/QtConcurrentRun>
#include <limits>

namespace {

using C = ImportColumn;

// Wraps by default; a caller that needs a single line, like the column captions of the check page,
// turns wrapping off again.
QLabel* gris(const QString& text)
{
    QLabel* label = styledLabel(text, TextRole::bodySmall, AppColors::neutralGrey);
    label->setWordWrap(true);
    return label;
}

// An empty answer means the column has no hint, and ChoixDesColonnes then adds no label under its
// box.
QString indice(C column)
{
    switch (column) {
    case C::stock:
        return QStringLiteral("ce que vous avez en rayon");
    case C::category:
        return QStringLiteral("liste déroulante dans le classeur");
    case C::unit:
        return QStringLiteral("Pièce, Kg, Litre… en liste déroulante");
    case C::purchasePrice:
        return QStringLiteral("pour un bénéfice juste");
    case C::minStock:
        return QStringLiteral("prévenu sous ce niveau");
    case C::barcode:
        return QStringLiteral("pour scanner à la caisse");
    case C::description:
        return QStringLiteral("le texte de la fiche produit");
    case C::wholesalePrice:
        return QStringLiteral("prix à partir d’une certaine quantité (avec la colonne suivante)");
    case C::wholesaleMinQuantity:
        return QStringLiteral("à partir de combien le prix de gros s’applique");
    case C::expiryDate:
        return QStringLiteral("jour/mois/année : prévenu avant la date");
    case C::variant1:
        return QStringLiteral("taille, pointure, métal… une ligne par variante");
    case C::variant2:
        return QStringLiteral("couleur, pierre… (facultatif)");
    case C::weight:
        return QStringLiteral("en grammes : le prix se calcule avec le tarif");
    case C::rate:
        return QStringLiteral("nom du tarif (Or jaune…) créé dans « Tarifs au poids »");
    default:
        return QString();
    }
}

// Day first whatever the locale: 5 March 2025 gives 05/03/2025.
QString jourMoisAnnee(const QDate& date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// Each box and its hint are filed in m_lignes under their column, so that offer can show or hide
// them together. The ticks themselves are reported through onChange; this widget keeps no set of
// its own.
ChoixDesColonnes::ChoixDesColonnes(const QSet<ImportColumn>& ticked, const QList<ImportColumn>& offered,
    std::function<void(ImportColumn, bool)> onChange, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("colonnes-du-modele"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(styledLabel(QStringLiteral("Cochez les colonnes de votre modèle"), TextRole::titleSmall));
    for (const C column : offered) {
        // Name and sale price are shown ticked and disabled, whatever the set received says, so
        // the user cannot remove them.
        const bool obligatoire = column == C::name || column == C::salePrice;
        auto* box = new QCheckBox(titreDeColonne(column) + (obligatoire ? QStringLiteral(" *") : QString()));
        box->setObjectName(QStringLiteral("colonne-modele-") + nomDeColonne(column));
        // Ticked before the signal is connected, so the initial state is not reported back as a
        // change.
        box->setChecked(obligatoire || ticked.contains(column));
        box->setEnabled(!obligatoire);
        // Captures copies, as the parameter onChange and the loop variable are gone by the time a
        // box is toggled.
        connect(box, &QCheckBox::toggled, this, [onChange, column](bool on) { onChange(column, on); });
        layout->addWidget(box);
        m_lignes[column].append(box);
        if (const QString hint = indice(column); !hint.isEmpty()) {
            QLabel* h = gris(hint);
            h->setContentsMargins(28, 0, 0, 0);
            layout->addWidget(h);
            m_lignes[column].append(h);
        }
    }
    layout->addWidget(
        gris(QStringLiteral("* obligatoire. Décochez ce dont vous n’avez pas besoin : le modèle sera plus court.")));
}

// Changes only what is visible: no box is unticked here and onChange is not called, so the caller
// adjusts its own set of columns.
void ChoixDesColonnes::offer(const QList<ImportColumn>& offered)
{
    for (auto it = m_lignes.cbegin(); it != m_lignes.cend(); ++it)
        for (QWidget* widget : it.value())
            widget->setVisible(offered.contains(it.key()));
}

// The initialisers read m_shop and m_ouverture, not the parameters, which have been moved from by
// then. Members are initialised in the order the class declares them, so m_shop and m_ouverture
// must stay declared before m_routines and m_run.
ImporterProduitsScreen::ImporterProduitsScreen(
    ProviderContainer& container, Shop shop, OuvertureImport ouverture, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_shop(std::move(shop)),
      m_ouverture(std::move(ouverture)),
      m_routines(m_ouverture.routines ? *m_ouverture.routines : routinesDuCatalogue(container, this)),
      m_run(std::make_shared<ImportDeProduits>(
          container.read(catalogRepositoryProvider), container.read(weightPricingRepositoryProvider), m_shop.id)),
      m_colonnesDuModele { C::stock, C::category, C::unit }
{
    setObjectName(QStringLiteral("importer-produits-screen"));
    // Names supplied by the opener make nomsConnus answer without a reading, which lireCeQuiManque
    // relies on to skip its first question.
    if (m_ouverture.noms)
        m_run->connaitre(m_ouverture.noms->actifs, m_ouverture.noms->desactives);
    // Until the answer is known the weight columns count as not offered; lireCeQuiManque asks
    // later when the opener did not say.
    m_prixAuPoids = m_ouverture.prixAuPoids.value_or(false);
    auto* layout = colonneDEcran(this);
    m_barre = new AppBar(QStringLiteral("Importer une liste"));
    layout->addWidget(m_barre);
    // Index 0 is the paste step and index 1 the check step: redessiner selects them by number, so
    // the order of the two addWidget calls matters.
    m_etapes = new QStackedWidget;
    m_etapes->addWidget(etapeColler());
    m_verification = new QWidget;
    m_verification->setObjectName(QStringLiteral("etape-verifier"));
    // The layout attaches itself to m_verification and is fetched again through layout() by
    // buildCheckView and remplacerLaBarre.
    new QVBoxLayout(m_verification);
    m_verification->layout()->setContentsMargins(0, 0, 0, 0);
    m_etapes->addWidget(m_verification);
    layout->addWidget(m_etapes, 1);

    // A run goes on when the screen is gone; only a screen still shown redraws.
    QPointer<ImporterProduitsScreen> self(this);
    // Steps of a long run are drawn together, a few times a second, rather than one rebuild per product.
    m_redessin = new QTimer(this);
    // The timer is started only when idle and never restarted while it runs, so a steady flow of
    // changes cannot push the drawing back. Ten changes within 150 ms give one redraw, 150 ms
    // after the first.
    m_redessin->setSingleShot(true);
    m_redessin->setInterval(150);
    connect(m_redessin, &QTimer::timeout, this, [this] { redessiner(); });
    // Holds a QPointer rather than this, because the run is shared and may call back after the
    // screen has been deleted.
    m_run->changed = [self] {
        if (self && !self->m_redessin->isActive())
            self->m_redessin->start();
    };
    // Comes after both steps are built, since redessiner uses the buttons, the text field and the
    // bar without checking them.
    redessiner();
    offrirLePrixAuPoids(m_prixAuPoids);
    // Left to a later turn of the event loop, so the screen is constructed and returned before its
    // readings begin.
    QTimer::singleShot(0, this, [this] {
        chargerLesRayons();
        lireCeQuiManque();
    });
}

// Tells the run either the names or that they could not be read, and redraws in both cases. Called
// when the screen opens without names, and again by lancerLImport after a failed reading.
QCoro::Task<> ImporterProduitsScreen::lireLesNoms()
{
    const ScreenGuard guard(this);
    // Raised during the reading so that a press on the import button does not start a second one.
    m_lectureDesNoms = true;
    auto lecture = lireLesNomsDuCatalogue(m_container, m_shop.id);
    const std::optional<NomsDuCatalogue> noms = co_await guard(lecture);
    m_lectureDesNoms = false;
    if (noms)
        m_run->connaitre(noms->actifs, noms->desactives);
    else
        m_run->nomsIllisibles();
    redessiner();
}

// Asks one after the other for what the opener did not supply: the catalogue's names, then whether
// pricing by weight is offered.
QCoro::Task<> ImporterProduitsScreen::lireCeQuiManque()
{
    const ScreenGuard guard(this);
    if (!m_run->nomsConnus()) {
        auto lecture = lireLesNoms();
        co_await guard(lecture);
    }
    if (!m_ouverture.prixAuPoids) {
        auto lecture = prixAuPoidsOffert(m_container, m_shop.id);
        const bool offert = co_await guard(lecture);
        offrirLePrixAuPoids(offert);
    }
}

// Applies the answer in three places: the selectors of the check page, through a rebuild; the
// boxes of the paste step; and the set of columns used for the template.
void ImporterProduitsScreen::offrirLePrixAuPoids(bool offert)
{
    // The column selectors offer the weight's columns or not.
    m_pageARefaire = m_pageARefaire || offert != m_prixAuPoids;
    m_prixAuPoids = offert;
    QList<C> offerts = colonnesDuModele();
    if (!offert)
        offerts.removeIf([](C column) { return column == C::weight || column == C::rate; });
    m_choixDesColonnes->offer(offerts);
    // Hiding the boxes is not enough: the set must lose these columns too, or the workbook and the
    // line of titles would still carry them.
    if (!offert) {
        m_colonnesDuModele.remove(C::weight);
        m_colonnesDuModele.remove(C::rate);
    }
}

// Builds the paste step once and keeps pointers to the parts that redessiner updates. The reading
// button sits in its own strip below the scroll area, so it stays in reach however long the page
// is.
QWidget* ImporterProduitsScreen::etapeColler()
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("etape-coller"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    column->addWidget(styledLabel(QStringLiteral("Importez votre fichier Excel"), TextRole::titleLarge));
    column->addWidget(
        gris(QStringLiteral("Une ligne par produit, avec ces titres en première ligne. Avec les bons titres, "
                            "l’application reconnaît chaque colonne tout de suite : il n’y a presque rien à "
                            "corriger.")));

    // Keeps m_colonnesDuModele in step with the boxes. The same set feeds both the downloaded
    // template and « Partir des titres », so the two carry the same columns.
    m_choixDesColonnes = new ChoixDesColonnes(m_colonnesDuModele, colonnesDuModele(), [this](C column, bool on) {
        if (on)
            m_colonnesDuModele.insert(column);
        else
            m_colonnesDuModele.remove(column);
    });
    column->addWidget(m_choixDesColonnes);

    m_choisir = new QPushButton(
        appIcon(AppIcon::cloudUpload, AppColors::primary), QStringLiteral("Choisir un fichier Excel ou CSV"));
    m_choisir->setObjectName(QStringLiteral("choisirFichier"));
    connect(m_choisir, &QPushButton::clicked, this, [this] { choisirUnFichier(); });
    column->addWidget(m_choisir);
    m_erreur = styledLabel(QString(), TextRole::bodyMedium, AppColors::error);
    m_erreur->setObjectName(QStringLiteral("erreurFichier"));
    m_erreur->setWordWrap(true);
    m_erreur->hide();
    column->addWidget(m_erreur);
    auto* modele = new QPushButton(
        appIcon(AppIcon::download, AppColors::primary), QStringLiteral("Télécharger le modèle Excel"));
    modele->setObjectName(QStringLiteral("telechargerModele"));
    connect(modele, &QPushButton::clicked, this, [this] { telechargerLeModele(); });
    column->addWidget(modele);

    auto* trait = new QFrame;
    trait->setFrameShape(QFrame::HLine);
    column->addWidget(trait);
    column->addWidget(styledLabel(QStringLiteral("Ou collez votre liste"), TextRole::titleMedium));
    column->addWidget(gris(QStringLiteral(
        "Depuis Excel, WhatsApp ou une note : un produit par ligne, le nom, puis le prix de vente, puis le stock. "
        "Copiez "
        "aussi la ligne de titres si vous l’avez, ou touchez « Partir des titres » puis collez votre liste dessous.")));
    auto* exemple
        = new QLabel(QStringLiteral("Nom du produit  Prix de vente  Stock\nRiz 25kg  18 000  10\nHuile 1L  1 500  "
                                    "24\nSavon Dovra  500  40"));
    exemple->setFont(QFont(QStringLiteral("monospace")));
    exemple->setStyleSheet(QStringLiteral("background: #F1F1EC; padding: 8px; border-radius: 6px;"));
    column->addWidget(exemple);

    auto* boutons = new QHBoxLayout;
    auto* coller = new QPushButton(QStringLiteral("Coller depuis le presse-papiers"));
    coller->setObjectName(QStringLiteral("collerImport"));
    connect(coller, &QPushButton::clicked, this, [this] { collerDepuisLePressePapiers(); });
    m_poserTitres = new QPushButton(QStringLiteral("Partir des titres"));
    m_poserTitres->setObjectName(QStringLiteral("poserTitres"));
    // Checks again that the field is blank, because setPlainText would replace whatever the user
    // has typed.
    connect(m_poserTitres, &QPushButton::clicked, this, [this] {
        if (!m_texte->toPlainText().trimmed().isEmpty())
            return;
        // The line break and the move to the end put the cursor under the titles, where the pasted
        // list must go.
        m_texte->setPlainText(ligneDeTitres(colonnesChoisies(m_colonnesDuModele)) + QLatin1Char('\n'));
        m_texte->moveCursor(QTextCursor::End);
        m_texte->setFocus();
    });
    boutons->addWidget(coller);
    boutons->addWidget(m_poserTitres);
    boutons->addStretch();
    column->addLayout(boutons);

    column->addWidget(styledLabel(QStringLiteral("Votre liste"), TextRole::labelMedium));
    m_texte = new QPlainTextEdit;
    m_texte->setObjectName(QStringLiteral("texteImport"));
    // The field stands between 8 and 14 lines of its own font, plus 12 pixels: a line of 16 pixels
    // gives 140 to 236.
    const int ligne = m_texte->fontMetrics().lineSpacing();
    m_texte->setMinimumHeight(ligne * 8 + 12);
    m_texte->setMaximumHeight(ligne * 14 + 12);
    // The buttons depend on whether the field is blank. redessiner reads the text without changing
    // it, so this cannot loop.
    connect(m_texte, &QPlainTextEdit::textChanged, this, [this] { redessiner(); });
    column->addWidget(m_texte);
    column->addWidget(gris(QStringLiteral("Jusqu’à 5000 produits à la fois. Les prix d’achat, le seuil d’alerte et le "
                                          "code-barres sont facultatifs.")));
    column->addStretch();
    scroll->setWidget(page);

    auto* etape = new QWidget;
    auto* etapeLayout = new QVBoxLayout(etape);
    etapeLayout->setContentsMargins(0, 0, 0, 0);
    etapeLayout->addWidget(scroll, 1);
    auto* bas = new QWidget;
    auto* basLayout = new QVBoxLayout(bas);
    basLayout->setContentsMargins(16, 8, 16, 12);
    m_lire = new QPushButton(QStringLiteral("Lire la liste collée"));
    m_lire->setObjectName(QStringLiteral("lireImport"));
    // A refused text is reported and leaves m_table unset, so the user stays on this step with the
    // text intact.
    connect(m_lire, &QPushButton::clicked, this, [this] {
        try {
            montrer(parseImportText(m_texte->toPlainText()));
        } catch (const ClasseurIllisible& refus) {
            dire(refus.message());
        }
    });
    basLayout->addWidget(m_lire);
    etapeLayout->addWidget(bas);
    return etape;
}

// Does nothing when no Navigator is found for this screen.
void ImporterProduitsScreen::dire(const QString& message)
{
    if (Navigator* navigator = Navigator::of(this))
        navigator->showSnackBar({ message, {}, {}, 4000, false });
}

// An empty answer leaves m_rayonsConnus as it was. The list serves the template and the reading of
// lines, and nothing is redrawn here.
QCoro::Task<> ImporterProduitsScreen::chargerLesRayons()
{
    const ScreenGuard guard(this);
    auto lecture = lireLesRayonsDeLaBoutique(m_container, m_shop.id);
    const QStringList rayons = co_await guard(lecture);
    if (!rayons.isEmpty())
        m_rayonsConnus = rayons;
}

namespace {

// A file read off the interface's thread; what went wrong comes back as a value, so that no exception
// crosses threads.
struct Lecture
{
    // At most one of the two fields is set. Both empty means a failure with no text of its own,
    // for which choisirUnFichier uses kFichierIllisible.
    std::optional<ImportTable> table;
    std::optional<QString> refus;
};

// Runs on a worker thread and touches nothing but its argument and its result, so it needs no
// lock.
Lecture lireImporterProduits(const FichierChoisi& fichier)
{
    try {
        return { lireFichierDeProduits(fichier.nom, fichier.octets), std::nullopt };
    } catch (const ClasseurIllisible& refus) {
        return { std::nullopt, refus.message() };
    } catch (...) {
        // Anything other than a stated refusal becomes an empty Lecture rather than an exception
        // stored in the future.
        return {};
    }
}

const QString kFichierIllisible = QStringLiteral(
    "Impossible d’ouvrir ce fichier. Vérifiez qu’il s’agit d’un classeur Excel (.xlsx) ou d’un fichier CSV, puis "
    "réessayez.");

} // namespace

// Goes from the chooser to the worker thread, then to montrer or to an error under the button. The
// outcome is gathered in lecture, which stays empty if something throws, so every failure reaches
// the same tests at the end.
QCoro::Task<> ImporterProduitsScreen::choisirUnFichier()
{
    const ScreenGuard guard(this);
    // One file at a time: a second call while the chooser is open or a file is being read returns
    // at once.
    if (m_lecture)
        co_return;
    m_lecture = true;
    m_erreurFichier.reset();
    redessiner();
    Lecture lecture;
    try {
        // A chooser supplied by the opener takes the place of the usual one.
        auto choix = m_ouverture.choisirFichier ? m_ouverture.choisirFichier() : choisirUnFichierDeProduits(this);
        const std::optional<FichierChoisi> fichier = co_await guard(choix);
        // Closing the chooser without a file is no error. This path leaves early, so it has to
        // lower m_lecture itself or the button would stay disabled; fichierLu is not sent.
        if (!fichier) {
            m_lecture = false;
            redessiner();
            co_return;
        }
        // A workbook of a few megabytes takes a moment to read: never on the interface's thread.
        QFuture<Lecture> travail = QtConcurrent::run(&lireImporterProduits, *fichier);
        // Suspends the coroutine until the worker is done; the event loop keeps running meanwhile.
        auto lisant = qCoro(travail).waitForFinished();
        lecture = co_await guard(lisant);
    } catch (const std::exception&) {
        // The chooser could not read the file: the general text below.
    }
    m_lecture = false;
    // Three outcomes in order: no table gives the refusal or the general text, a table without
    // rows gives a text that depends on whether titles were found, and a table with rows sets no
    // error.
    if (!lecture.table)
        m_erreurFichier = lecture.refus.value_or(kFichierIllisible);
    else if (lecture.table->rows.isEmpty())
        m_erreurFichier = lecture.table->hasHeader
            ? QStringLiteral("Ce fichier ne contient que les titres : ajoutez vos produits dessous, un par ligne, puis "
                             "choisissez-le de nouveau.")
            : QStringLiteral("Aucun produit trouvé dans ce fichier. Il faut au moins un nom et un prix de vente par "
                             "ligne, avec des titres en première ligne (Nom du produit, Prix de vente, Stock…).");
    // montrer redraws by itself, so redessiner is called only on the other branch, to show the
    // error and enable the button again.
    if (lecture.table && !lecture.table->rows.isEmpty())
        montrer(*lecture.table);
    else
        redessiner();
    emit fichierLu();
}

// Builds the workbook in memory and saves it. If the save throws, a snack bar offers to share the
// same bytes instead of building them again.
QCoro::Task<> ImporterProduitsScreen::telechargerLeModele()
{
    const ScreenGuard guard(this);
    // While no rayon is known, the builder is given no list at all rather than an empty one.
    const QByteArray modele = construireModeleXlsx(m_prixAuPoids, colonnesChoisies(m_colonnesDuModele),
        m_rayonsConnus.isEmpty() ? std::nullopt : std::optional<QStringList>(m_rayonsConnus));
    const QString type = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    try {
        auto sauvegarde
            = m_routines.enregistrer(modele, QStringLiteral("modele-produits-zelvora"), QStringLiteral("xlsx"), type);
        const std::optional<QString> chemin = co_await guard(sauvegarde);
        // Without a path nothing is announced: the save did not throw, but there is no file to
        // speak of.
        if (chemin)
            dire(QStringLiteral("Modèle enregistré. Remplissez-le dans Excel, puis revenez ici choisir le fichier."));
    } catch (const std::exception&) {
        // The save failed: the template can still reach the downloads folder through « Partager ».
        auto partage = [](RoutinesDocument routines, QByteArray octets, QString mime,
                           QPointer<ImporterProduitsScreen> ecran) -> QCoro::Task<> {
            try {
                auto envoi = routines.partager(octets, QStringLiteral("modele-produits-zelvora.xlsx"),
                    QStringLiteral("Modèle de liste de produits"), mime);
                const QString chemin = co_await std::move(envoi);
                // The screen may be closed while the sharing goes on, so it is tested after the
                // wait and before it is asked to speak.
                if (ecran && !chemin.isEmpty())
                    ecran->dire(messageEnregistrement(chemin));
            } catch (...) {
                // Caught here because the task is started from a button and nobody awaits it to
                // receive an exception.
                if (ecran)
                    ecran->dire(QStringLiteral("Impossible d’enregistrer le modèle. Réessayez, ou touchez Partager."));
            }
        };
        if (Navigator* navigator = Navigator::of(this))
            navigator->showSnackBar(
                { QStringLiteral("Impossible d’enregistrer le modèle. Réessayez, ou touchez Partager."),
                    QStringLiteral("Partager"),
                    [partage, routines = m_routines, modele, type, self = QPointer<ImporterProduitsScreen>(this)] {
                        // The callback owns copies of the routines and the bytes, as it may be
                        // pressed long after telechargerLeModele has returned.
                        partage(routines, modele, type, self);
                    },
                    4000, true });
    }
    // Sent after a save, after one that gave no path and after a failure alike.
    emit modeleEnregistre();
}

// Normally replaces the field with the clipboard. The exception is a field that holds titles
// alone: the pasted list then goes below them, unless it brings its own.
void ImporterProduitsScreen::collerDepuisLePressePapiers()
{
    const QString presse = QApplication::clipboard()->text();
    // A blank clipboard must not wipe out what is already in the field.
    if (presse.trimmed().isEmpty()) {
        dire(
            QStringLiteral("Le presse-papiers est vide : copiez d’abord votre liste (dans Excel, WhatsApp ou Notes)."));
        return;
    }
    const QString actuel = m_texte->toPlainText();
    // Only whether the field holds titles alone is asked here: a list refused is read (and refused) later.
    const auto titresSeuls = [](const QString& texte) {
        try {
            const ImportTable lu = parseImportText(texte);
            // True only when titles are recognised and no row follows them; a blank field or a
            // list already filled in does not qualify.
            return std::optional<bool>(lu.hasHeader && lu.rows.isEmpty());
        } catch (const ClasseurIllisible&) {
            return std::optional<bool>();
        }
    };
    const auto aDesTitres = [](const QString& texte) {
        try {
            return parseImportText(texte).hasHeader;
        } catch (const ClasseurIllisible&) {
            // A clipboard that cannot be read counts as having titles, which sends it to the plain
            // replacement below; its refusal is then shown when the user asks for the reading.
            return true;
        }
    };
    if (titresSeuls(actuel).value_or(false) && !aDesTitres(presse)) {
        static const QRegularExpression finBlanche(QStringLiteral("\\s+$"));
        static const QRegularExpression debutBlanc(QStringLiteral("^\\s+"));
        // Both edges are trimmed so that exactly one line break separates them: titles followed by
        // two line breaks and a clipboard starting with a blank line still end up on neighbouring
        // lines.
        m_texte->setPlainText(
            QString(actuel).remove(finBlanche) + QLatin1Char('\n') + QString(presse).remove(debutBlanc));
    } else {
        m_texte->setPlainText(presse);
    }
}

// The way in for every table, pasted or from a file. It resets what belonged to the previous list
// before the drawing at the end shows the new one.
void ImporterProduitsScreen::montrer(const ImportTable& table)
{
    m_table = table;
    // The roles are a working copy: the selectors change m_roles, while m_table keeps the columns
    // as they were first recognised.
    m_roles = table.columns;
    // Without pricing by weight the selectors do not list these two roles, so a column recognised
    // as one of them is set to ignored.
    if (!m_prixAuPoids)
        for (C& role : m_roles)
            if (role == C::weight || role == C::rate)
                role = C::ignore;
    m_run->nouvelleTable();
    // Without this, redessinerVerification would only refresh the page built for the previous
    // table, with its selectors and captions.
    m_pageARefaire = true;
    m_erreurFichier.reset();
    // The rates are read only when a column needs them; the selectors ask for them later if the
    // user picks such a role.
    if (m_prixAuPoids && (m_roles.contains(C::weight) || m_roles.contains(C::rate)))
        chargerLesTarifs();
    redessiner();
}

// Sets m_tarifs once for the life of the screen. After a failed reading it holds an empty list,
// which still counts as loaded, so later calls return at once.
QCoro::Task<> ImporterProduitsScreen::chargerLesTarifs()
{
    const ScreenGuard guard(this);
    if (m_tarifs)
        co_return;
    QList<WeightRate> tarifs;
    try {
        auto lecture = m_container.read(weightPricingRepositoryProvider).listRates(m_shop.id);
        tarifs = co_await guard(lecture);
    } catch (const std::exception&) {
    }
    m_tarifs = tarifs;
    redessiner();
}

// Gathered anew at each call, so that a reading or an import works from the roles, rayons and
// rates known at that moment. Rates not yet loaded appear as an empty list, and the day comes from
// the application's clock.
ContexteDesLignes ImporterProduitsScreen::contexte() const
{
    return { m_table.value_or(ImportTable()), m_roles, m_rayonsConnus, m_tarifs.value_or(QList<WeightRate>()),
        clockOf(m_container).now().date() };
}

QList<ImportRow> ImporterProduitsScreen::lignes() const
{
    return m_table ? m_run->lignes(contexte()) : QList<ImportRow>();
}

// Brings both steps in line with the members. Everything that changes the state ends here: typing,
// a file being read, a new table, and the run through the timer.
void ImporterProduitsScreen::redessiner()
{
    const bool verification = m_table.has_value();
    m_etapes->setCurrentIndex(verification ? 1 : 0);
    // Going back would drop the table, so the action is installed only on the check step and while
    // no import is running.
    if (verification && !m_run->enCours()) {
        m_barre->setBackAction([this] {
            // Asked again at the moment of the tap, because the bar is redrawn up to 150 ms after
            // the run reports a change.
            if (m_run->enCours())
                return;
            // Dropping the table is what returns to the paste step; the text field is untouched,
            // so the list can be corrected and read again.
            m_table.reset();
            redessiner();
        });
        if (m_barre->backButton())
            m_barre->backButton()->setToolTip(QStringLiteral("Modifier le texte"));
    } else {
        m_barre->setBackAction({});
        if (m_barre->backButton())
            m_barre->backButton()->setToolTip(QString());
    }
    m_choisir->setEnabled(!m_lecture);
    m_choisir->setText(
        m_lecture ? QStringLiteral("Lecture du fichier…") : QStringLiteral("Choisir un fichier Excel ou CSV"));
    m_erreur->setVisible(m_erreurFichier.has_value());
    m_erreur->setText(m_erreurFichier.value_or(QString()));
    // The two buttons are opposites: titles can be laid down only in a blank field, and only a
    // field with text can be read.
    const bool vide = m_texte->toPlainText().trimmed().isEmpty();
    m_poserTitres->setEnabled(vide);
    m_lire->setEnabled(!vide);
    if (verification)
        redessinerVerification();
}

void ImporterProduitsScreen::redessinerVerification()
{
    // A redraw put off by a column selector may arrive after the user has gone back and the table
    // is gone.
    if (!m_table)
        return;
    // The page is built once per list; a column mapped or a step of an import then only updates what it shows,
    // so that a list of thousands of products never holds the screen while it is rebuilt.
    if (m_pageARefaire)
        buildCheckView();
    else if (m_liste)
        refreshCheckView();
}

// Throws away the page and builds it from m_table and m_roles: titles and notes, one selector per
// column, the list of cards, then the bottom bar, which montrerLesLignes adds.
void ImporterProduitsScreen::buildCheckView()
{
    m_pageARefaire = false;
    QLayout* layout = m_verification->layout();
    // takeAt hands over the layout item, which has to be deleted here. The widget is deleted later
    // instead, in case one of its own signals led to this rebuild.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    // Cleared before the early return below. A null m_liste tells redessinerVerification and
    // readLinesAgain that there is nothing to refresh, and a null m_barreDuBas makes
    // remplacerLaBarre add a bar instead of replacing one.
    m_liste = nullptr;
    m_barreDuBas = nullptr;
    m_menus.clear();
    if (m_table->rows.isEmpty()) {
        QLabel* rien = styledLabel(
            QStringLiteral("Aucun produit trouvé dans ce texte. Il faut au moins un nom et un prix par ligne."),
            TextRole::bodyMedium, AppColors::neutralGrey);
        rien->setAlignment(Qt::AlignCenter);
        rien->setWordWrap(true);
        layout->addWidget(rien);
        return;
    }
    // Above the cards: the titles, the notes and one selector per column.
    auto* page = new QWidget;
    auto* entete = new QVBoxLayout(page);
    entete->setContentsMargins(0, 0, 0, 8);
    entete->setSpacing(8);
    entete->addWidget(styledLabel(QStringLiteral("Vérifiez avant d’importer"), TextRole::titleLarge));
    // A headerLine of 1 gives the plain sentence; 3 gives « La ligne 3 a été prise… », which also
    // says that the lines above were left out.
    entete->addWidget(gris(m_table->hasHeader
            ? (m_table->headerLine <= 1
                    ? QStringLiteral("La première ligne a été prise pour les titres des colonnes.")
                    : QStringLiteral("La ligne %1 a été prise pour les titres des colonnes ; les lignes "
                                     "au-dessus ont été laissées de côté.")
                          .arg(m_table->headerLine))
            : QStringLiteral(
                "Aucun titre reconnu : les colonnes sont devinées dans l’ordre (nom, prix de vente, stock). "
                "Corrigez-les si besoin.")));
    if (m_table->truncated) {
        QLabel* coupe = styledLabel(QStringLiteral("La liste dépasse 5000 produits : seuls les 5000 premiers sont lus. "
                                                   "Importez le reste ensuite."),
            TextRole::bodySmall, AppColors::offline);
        coupe->setWordWrap(true);
        entete->addWidget(coupe);
    }

    // One selector per column, side by side.
    auto* colonnes = new QScrollArea;
    colonnes->setFrameShape(QFrame::NoFrame);
    colonnes->setWidgetResizable(true);
    colonnes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* rangee = new QWidget;
    auto* rangeeLayout = new QHBoxLayout(rangee);
    rangeeLayout->setContentsMargins(0, 0, 0, 0);
    // The order here is the order of the menus. C::ignore must stay first: when a role is not
    // found in a menu, the selectors fall back to index 0, which then means ignored.
    QList<C> offerts = { C::ignore, C::name, C::salePrice, C::purchasePrice, C::stock, C::minStock, C::barcode,
        C::category, C::unit, C::variant1, C::variant2, C::weight, C::rate, C::description, C::wholesalePrice,
        C::wholesaleMinQuantity, C::expiryDate };
    if (!m_prixAuPoids) {
        offerts.removeAll(C::weight);
        offerts.removeAll(C::rate);
    }
    // first() needs at least one row, which the early return above ensures.
    const QStringList premiere = m_table->rows.first();
    for (qsizetype i = 0; i < m_roles.size(); ++i) {
        auto* boite = new QWidget;
        auto* boiteLayout = new QVBoxLayout(boite);
        boiteLayout->setContentsMargins(0, 0, 0, 0);
        // The first row may be shorter than the list of roles, hence the test on its size.
        const QString cellule = i < premiere.size() ? texteDeCellule(premiere.at(i)).trimmed() : QString();
        // With no cell to show, the caption uses the column number recorded in the table, or the
        // position counted from one: i = 2 without a recorded number gives « Colonne 3 ».
        const QString caption = cellule.isEmpty()
            ? QStringLiteral("Colonne %1").arg(m_table->columnNumbers.value(i, int(i) + 1))
            : cellule;
        QLabel* legende = gris(caption);
        legende->setWordWrap(false);
        boiteLayout->addWidget(legende);
        auto* menu = new QComboBox;
        menu->setObjectName(QStringLiteral("colonne%1").arg(i));
        // The role travels as item data, so reading a choice does not depend on which entries the
        // menu happens to list.
        for (const C role : offerts)
            menu->addItem(titreDeColonne(role), int(role));
        // activated is sent for a choice made by the user and not for setCurrentIndex, so the
        // updates made by the code do not come back here.
        connect(menu, &QComboBox::activated, this, [this, menu, i](int index) {
            const C role = C(menu->itemData(index).toInt());
            // A role belongs to one column at most, except ignored. If column 0 is the name and
            // the user picks the name for column 1, column 0 becomes ignored. This must precede
            // the assignment below, or the loop would erase the new choice as well.
            if (role != C::ignore)
                for (C& autre : m_roles)
                    if (autre == role)
                        autre = C::ignore;
            m_roles[i] = role;
            if (role == C::weight || role == C::rate)
                chargerLesTarifs();
            // Put off until the menu has finished with its own signal, as the redraw changes this
            // same menu or deletes it.
            QTimer::singleShot(0, this, [this] { redessinerVerification(); });
        });
        boiteLayout->addWidget(menu);
        // 160 wide unless a title needs more: each reads whole, whichever is chosen. A long cell above it is
        // shortened, whole in its tooltip.
        const int width = std::max(160, menu->sizeHint().width());
        boite->setFixedWidth(width);
        const QString shown = legende->fontMetrics().elidedText(caption, Qt::ElideRight, width);
        legende->setText(shown);
        if (shown != caption)
            legende->setToolTip(caption);
        rangeeLayout->addWidget(boite);
        m_menus.append(menu);
    }
    rangeeLayout->addStretch();
    colonnes->setWidget(rangee);
    // The vertical scroll bar is off, so the height must hold the whole row of selectors, with 20
    // pixels to spare.
    colonnes->setFixedHeight(rangee->sizeHint().height() + 20);
    entete->addWidget(colonnes);
    // The cards are built as they scroll into view, one under the other: a list of thousands of products
    // never lays out more than what was seen.
    ListeEnColonnes::Options options;
    options.header = page;
    options.padding = QMargins(16, 12, 16, 12);
    options.spacing = 8;
    // No window is wide enough for two columns of this width, which keeps the cards in a single
    // one.
    options.minColumn = std::numeric_limits<int>::max();
    // Starts with no items because m_apercu may still describe the previous table;
    // montrerLesLignes sets the count once the new lines are in place.
    m_liste = new ListeEnColonnes(
        0, [this](int i) { return carte(m_apercu.lignes.at(i)); }, options);
    m_liste->setObjectName(QStringLiteral("lignesImport"));
    layout->addWidget(m_liste);
    // The first reading is shown with the page; later ones are worked out aside.
    m_relecture.outdateAll();
    for (qsizetype i = 0; i < m_menus.size() && i < m_roles.size(); ++i) {
        m_menus.at(i)->setCurrentIndex(std::max(0, m_menus.at(i)->findData(int(m_roles.at(i)))));
        m_menus.at(i)->setEnabled(!m_run->enCours());
    }
    montrerLesLignes(m_run->preview(contexte()));
}

// Updates the selectors and the bar at once, then either marks the cards newly imported or starts
// a new reading of the lines.
void ImporterProduitsScreen::refreshCheckView()
{
    for (qsizetype i = 0; i < m_menus.size() && i < m_roles.size(); ++i) {
        QComboBox* menu = m_menus.at(i);
        // Moving the menu to its current role must not be taken for a change by anything that
        // listens to it.
        const QSignalBlocker quiet(menu);
        menu->setCurrentIndex(std::max(0, menu->findData(int(m_roles.at(i)))));
        menu->setEnabled(!m_run->enCours());
    }
    // What the run says (an error, its progress) shows at once, with the counts last worked out.
    remplacerLaBarre();
    if (m_run->enCours()) {
        // A step of an import only turns lines imported: the list is read again once it ends, and meanwhile only
        // the cards built that turned imported are drawn again.
        const QSet<int>& importees = m_run->lignesImportees();
        // Compares what each card recorded when it was built with the run's set. A card built
        // before its line was imported holds false while the set now contains its position, so it
        // is rebuilt; at the next step both agree and it is left alone.
        m_liste->rebuildItemsWhere([this, &importees](int i, QWidget* card) {
            return i < m_apercu.lignes.size()
                && card->property("importee").toBool() != importees.contains(m_apercu.lignes.at(i).position);
        });
        return;
    }
    readLinesAgain();
}

// The bar is built anew each time from the run and from m_apercu, then takes the place of the old
// one.
void ImporterProduitsScreen::remplacerLaBarre()
{
    QWidget* barre = barreDuBas(m_apercu);
    if (m_barreDuBas) {
        // replaceWidget returns the layout item of the old bar, and deleting that item falls to
        // the caller; the bar itself is a separate object, dealt with below.
        delete m_verification->layout()->replaceWidget(m_barreDuBas, barre);
        barre->show();
        // Hidden at once so that two bars are never seen together, but deleted later, since the
        // press being handled may come from its button.
        m_barreDuBas->hide();
        m_barreDuBas->deleteLater();
    } else {
        m_verification->layout()->addWidget(barre);
    }
    m_barreDuBas = barre;
}

// Each change of column starts its own reading, and several may overlap; only the last one begun
// is shown.
QCoro::Task<> ImporterProduitsScreen::readLinesAgain()
{
    const ScreenGuard guard(this);
    // Numbered before the wait. If a second column is changed while the first reading runs, the
    // first is no longer the latest when it finishes and its lines are dropped.
    const quint64 lecture = m_relecture.begin();
    // The lines as they now read, worked out aside: what is shown meanwhile stays until they are ready.
    QFuture<ImportPreview> travail = QtConcurrent::run(m_run->previewLater(contexte()));
    auto lisant = qCoro(travail).waitForFinished();
    ImportPreview apercu = co_await guard(lisant);
    // The page may also have been rebuilt without a list during the wait, when the new table has
    // no rows.
    if (!m_relecture.isLatest(lecture) || !m_liste)
        co_return;
    montrerLesLignes(std::move(apercu));
}

// The preview is stored first because the cards and the bar are both built from m_apercu; setting
// the count earlier would build cards from the old lines.
void ImporterProduitsScreen::montrerLesLignes(ImportPreview apercu)
{
    m_apercu = std::move(apercu);
    // The cards in view built again, the list where it stands.
    m_liste->setItemCount(int(m_apercu.lignes.size()));
    remplacerLaBarre();
    emit lignesMontrees();
}

// Joins only the details the line really has, so an absent value leaves no empty slot. carte calls
// it for valid lines alone, the others showing their errors instead.
QString ImporterProduitsScreen::resume(const ImportRow& row) const
{
    QStringList parts;
    if (const auto variante = row.variantText())
        parts.append(*variante);
    if (row.weightGrams)
        parts.append(formatQuantity(*row.weightGrams) + QStringLiteral(" g"));
    parts.append((row.priceFromWeight ? QStringLiteral("Prix calculé ") : QStringLiteral("Prix "))
        + formatMoneyForDocument(row.salePrice.value_or(0), m_shop.currency));
    QString stock = QStringLiteral("Stock ") + formatQuantity(row.stock);
    // Pieces are taken for granted: ten pieces read « Stock 10 », while any other unit has its
    // label after the figure.
    if (row.unit != QLatin1String("PIECE"))
        stock += QLatin1Char(' ') + unitLabelFor(row.unit);
    parts.append(stock);
    if (row.category)
        parts.append(QStringLiteral("Rayon ") + *row.category);
    if (row.purchasePrice)
        parts.append(QStringLiteral("Achat ") + formatMoneyForDocument(*row.purchasePrice, m_shop.currency));
    // Zero means no alert level, so it is not mentioned.
    if (row.minStock > 0)
        parts.append(QStringLiteral("Alerte ") + formatQuantity(row.minStock));
    if (row.wholesalePrice)
        parts.append(QStringLiteral("Gros ") + formatMoneyForDocument(*row.wholesalePrice, m_shop.currency)
            + QStringLiteral(" dès ") + formatQuantity(row.wholesaleMinQuantity.value_or(0)));
    if (row.expiryDate)
        parts.append(QStringLiteral("Péremption ") + jourMoisAnnee(*row.expiryDate));
    if (row.description)
        parts.append(*row.description);
    return parts.join(QStringLiteral(" · "));
}

// A line is drawn in one of three states, tested in this order: imported, refused with its errors,
// or ready with its summary and warnings. Imported comes first, so such a line no longer shows its
// details.
QWidget* ImporterProduitsScreen::carte(const ImportRow& row) const
{
    auto* carte = new Carte;
    carte->setObjectName(QStringLiteral("ligne-%1").arg(row.lineNumber));
    auto* rangee = new QHBoxLayout;
    auto* icone = new QLabel;
    // position is what the run's set is keyed by; lineNumber is the number shown to the user.
    const bool importee = m_run->lignesImportees().contains(row.position);
    // Kept on the card so that refreshCheckView can tell whether it was drawn before or after its
    // import.
    carte->setProperty("importee", importee);
    auto* textes = new QVBoxLayout;
    QLabel* nom = styledLabel(row.name.isEmpty() ? QStringLiteral("(sans nom)") : row.name, TextRole::titleSmall);
    nom->setWordWrap(true);
    textes->addWidget(nom);
    if (importee) {
        icone->setPixmap(appIcon(AppIcon::history, AppColors::neutralGrey).pixmap(20, 20));
        textes->addWidget(styledLabel(QStringLiteral("Importé"), TextRole::bodySmall, AppColors::neutralGrey));
    } else if (!row.isValid()) {
        icone->setPixmap(appIcon(AppIcon::errorOutline, AppColors::error).pixmap(20, 20));
        for (const QString& erreur : row.errors) {
            QLabel* e = styledLabel(erreur, TextRole::bodySmall, AppColors::error);
            e->setWordWrap(true);
            textes->addWidget(e);
        }
        textes->addWidget(gris(QStringLiteral("Ligne %1 — non importée").arg(row.lineNumber)));
    } else {
        icone->setPixmap(appIcon(AppIcon::inventory, AppColors::primary).pixmap(20, 20));
        textes->addWidget(gris(resume(row)));
        for (const QString& avertissement : row.warnings) {
            QLabel* w = styledLabel(avertissement, TextRole::bodySmall, AppColors::offline);
            w->setWordWrap(true);
            textes->addWidget(w);
        }
    }
    rangee->addWidget(icone, 0, Qt::AlignTop);
    rangee->addLayout(textes, 1);
    carte->body()->addLayout(rangee);
    return carte;
}

// Draws from two sources: the counts of the preview it is given, and the progress, error and
// pending weights of the run. During an import the first may be older than the second.
QWidget* ImporterProduitsScreen::barreDuBas(const ImportPreview& apercu)
{
    auto* barre = new QWidget;
    barre->setObjectName(QStringLiteral("barreImport"));
    auto* column = new QVBoxLayout(barre);
    column->setContentsMargins(16, 8, 16, 12);
    const ImportDeProduits& run = *m_run;
    if (run.erreur()) {
        QLabel* erreur = styledLabel(*run.erreur(), TextRole::bodyMedium, AppColors::error);
        erreur->setObjectName(QStringLiteral("erreurImport"));
        erreur->setWordWrap(true);
        column->addWidget(erreur);
    }
    // The last call gives two values at once: the plural mark fills both places marked %2, and the
    // verb fills %3. One line reads « ne sera », two or more « ne seront ».
    if (const int r = apercu.rouges; r > 0)
        column->addWidget(
            gris(QStringLiteral("%1 ligne%2 en rouge %3 pas importée%2. Corrigez le texte (flèche en haut) "
                                "pour les ajouter.")
                     .arg(r)
                     .arg(marqueDuPluriel(r), r >= 2 ? QStringLiteral("ne seront") : QStringLiteral("ne sera"))));
    const QList<ProduitAImporter>& produits = apercu.produits;
    if (!run.enCours()) {
        // Counts products, not lines: a product with three weighed variants adds one.
        const int p = int(std::count_if(produits.cbegin(), produits.cend(), [](const ProduitAImporter& produit) {
            return std::any_of(produit.rows.cbegin(), produit.rows.cend(),
                [](const ImportRow& row) { return row.weightGrams.has_value(); });
        }));
        if (p > 0)
            column->addWidget(
                gris(nombreDeProduits(p) + QStringLiteral(" avec un poids : une connexion Internet est nécessaire.")));
    }
    const int n = int(produits.size());
    // Weights the run still has to save. They give the button something to do even when no product
    // is left to import.
    const int w = int(run.poidsAEnregistrer().size());
    QString label;
    // Progress is written only above 20 products: 5 done out of 21 reads « 5 / 21 ». With 20 or
    // fewer the label is empty, and that emptiness switches on the loading state further down.
    if (run.enCours())
        label = run.total() > 20 ? QStringLiteral("%1 / %2").arg(run.fait()).arg(run.total()) : QString();
    else if (n > 0)
        label = QStringLiteral("Importer ") + nombreDeProduits(n);
    else if (w > 0)
        label = QStringLiteral("Enregistrer les poids (%1)").arg(w);
    else
        label = QStringLiteral("Rien à importer");
    auto* bouton = new LoadingFilledButton(label, [this] { lancerLImport(); });
    bouton->setObjectName(QStringLiteral("importerProduits"));
    bouton->setLoading(run.enCours() && label.isEmpty());
    // Disabled during an import, and when there is neither a product nor a weight to send.
    bouton->setDisabledFlag(run.enCours() || (n == 0 && w == 0));
    if (run.enCours())
        bouton->setEnabled(false);
    column->addWidget(bouton);
    return barre;
}

// Starts the import and returns without waiting for it. The coroutine is a lambda without captures
// that receives all it needs as parameters, so it depends neither on the closure nor on the
// screen; its shared pointer keeps the run alive to the end.
void ImporterProduitsScreen::lancerLImport()
{
    if (m_run->enCours())
        return;
    // The run refuses while the catalogue's names are unknown: after a failed reading, a press reads them again
    // first.
    const bool relire = !m_run->nomsConnus() && !m_lectureDesNoms;
    // The run holds itself while it goes on; the screen is only told when it is still there.
    [](std::shared_ptr<ImportDeProduits> run, ContexteDesLignes contexte, QPointer<ImporterProduitsScreen> ecran,
        bool relire) -> QCoro::Task<> {
        // This reading belongs to the screen, so it is skipped when the screen no longer exists.
        if (relire && ecran) {
            auto lecture = ecran->lireLesNoms();
            co_await std::move(lecture);
        }
        // The context was taken at the press, before any new reading of the names: a column
        // changed since then does not affect this import.
        auto import = run->importer(std::move(contexte));
        const std::optional<ResultatImport> resultat = co_await std::move(import);
        // The import is complete even when nobody is left to be told about it.
        if (!ecran)
            co_return;
        // Redrawn directly instead of through the timer, so the final state is on screen before
        // the signal is sent.
        ecran->redessiner();
        emit ecran->importTermine();
        // Without a result the screen stays open, where the bar shows the run's error if it has
        // one.
        if (!resultat)
            co_return;
        // Closes with the two counts, skipped and imported, as the result handed to whoever opened
        // the screen.
        if (Navigator* navigator = Navigator::of(ecran))
            navigator->close(ecran,
                QVariantMap { { QStringLiteral("ignores"), resultat->ignores },
                    { QStringLiteral("importes"), resultat->importes } });
    }(m_run, contexte(), QPointer<ImporterProduitsScreen>(this), relire);
}

#include "moc_importer_produits_screen.cpp"
