/*
 * Lets a shop edit what its invoices print: legal mentions, VAT rate, signature and stamp. The
 * screen first shows the settings kept on the device, then the server's, unless the user has begun
 * to edit. Picture changes are not sent at once: they wait in m_attente, with their order in
 * m_ordre, until enregistrer sends the mentions and then each picture. Methods that change this
 * state end in rafraichir, which redraws the previews, statuses and buttons from it. m_edite marks
 * typed changes and keeps a late server answer from overwriting them.
 */
#include "features/invoice/presentation/invoice_settings_screen.h"

#include "core/network/offline_guard.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/invoice/data/invoice_providers.h"
#include "features/invoice/domain/taux_de_tva.h"
#include "features/invoice/presentation/signature_pad_screen.h"
#include "shared/sharing/file_dialogs.h"
#include "shared/sharing/pick_image.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_error_text.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/form.h"
#include "shared/widgets/form_action_bar.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/text_form_field.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kLargeurDesImages = 1200;
constexpr int kQualiteDesImages = 90;
constexpr int kDureeDesMessages = 4000;

// Wrapped so that long help texts follow the width of the form instead of widening it.
QLabel* aide(const QString& texte)
{
    QLabel* label = styledLabel(texte, TextRole::bodySmall, AppColors::onSurfaceVariant);
    label->setWordWrap(true);
    return label;
}

// The key becomes the object name of the whole field, while the length limit and the example go to
// the line edit inside it.
TextFormField* champInvoiceSettings(const QString& libelle, const QString& cle, int longueur, const QString& exemple)
{
    auto* field = new TextFormField(libelle);
    field->setObjectName(cle);
    field->edit()->setMaxLength(longueur);
    field->edit()->setPlaceholderText(exemple);
    return field;
}

// The optional returned here holds a value even for an empty field, so a mention the user has
// cleared reaches the repository as an empty text and not as an absent one.
std::optional<QString> texte(const TextFormField* field)
{
    return field->text();
}

} // namespace

// Builds the whole form once, with the waiting page in front of it; later changes go through
// rafraichir and afficher, which update these widgets in place.
InvoiceSettingsScreen::InvoiceSettingsScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop))
{
    setObjectName(QStringLiteral("reglages-facture"));
    auto* layout = colonneDEcran(this);
    layout->addWidget(new AppBar(QStringLiteral("Facture")));

    // The order of the pages matters: rafraichir selects index 0, the busy indicator, while
    // loading and index 1, the form, afterwards.
    m_pages = new QStackedWidget;
    auto* attente = new QWidget;
    auto* attenteLayout = new QVBoxLayout(attente);
    attenteLayout->addWidget(new BusyIndicator(32, AppColors::primary), 0, Qt::AlignCenter);
    m_pages->addWidget(attente);

    m_form = new Form;
    auto* colonne = new QVBoxLayout(m_form);
    colonne->setSpacing(12);
    colonne->addWidget(aide(QStringLiteral("Ce que la facture d’une vente imprime de votre boutique. Tout est "
                                           "facultatif : la facture n’affiche que ce que vous saisissez ici.")));
    colonne->addWidget(styledLabel(QStringLiteral("Mentions légales"), TextRole::titleMedium));
    m_rccm = champInvoiceSettings(
        QStringLiteral("N° RCCM — optionnel"), QStringLiteral("rccm"), 64, QStringLiteral("RC/DLA/2024/B/1234"));
    colonne->addWidget(m_rccm);
    m_regime = champInvoiceSettings(QStringLiteral("Régime fiscal — optionnel"), QStringLiteral("regime-fiscal"), 120,
        QStringLiteral("Impôt libératoire"));
    colonne->addWidget(m_regime);
    colonne->addWidget(aide(QStringLiteral("Écrit tel quel en bas de la facture.")));
    // Shown for information and not editable here: the number belongs to the shop and is left out
    // when it is absent or blank.
    if (m_shop.taxId && !m_shop.taxId->trimmed().isEmpty()) {
        QLabel* niu
            = aide(QStringLiteral("NIU : ") + *m_shop.taxId + QStringLiteral(" — repris des réglages du ticket."));
        niu->setObjectName(QStringLiteral("niu"));
        colonne->addWidget(niu);
    }
    m_tva = new QCheckBox(QStringLiteral("Boutique assujettie à la TVA"));
    m_tva->setObjectName(QStringLiteral("tva"));
    // clicked, unlike toggled, is not emitted by setChecked, so afficher can set the box without
    // marking the form as edited or filling in a default rate.
    connect(m_tva, &QCheckBox::clicked, this, &InvoiceSettingsScreen::basculerTva);
    colonne->addWidget(m_tva);
    colonne->addWidget(aide(QStringLiteral("La facture détaille alors le HT et la TVA contenus dans le prix.")));
    m_taux = champInvoiceSettings(QStringLiteral("Taux de TVA"), QStringLiteral("taux-tva"), 16, QString());
    m_taux->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The rule applies while the box is checked. Otherwise a bad rate left in the hidden field
    // would block the save with an error nobody can see.
    m_taux->setValidator([this](const QString& text) { return m_tva->isChecked() ? validerTauxTva(text) : QString(); });
    auto* tauxLigne = new QHBoxLayout;
    tauxLigne->addWidget(m_taux, 1);
    QLabel* pourcent = styledLabel(QStringLiteral("%"), TextRole::bodyLarge);
    pourcent->setObjectName(QStringLiteral("taux-tva-suffixe"));
    // Level with the text of the field, above the room its error line takes.
    pourcent->setContentsMargins(0, 0, 0, 14);
    tauxLigne->addWidget(pourcent, 0, Qt::AlignBottom);
    // Field and percent sign share this parent so that rafraichir can hide both at once through
    // m_taux->parentWidget(). Moving the field to another parent would change what gets hidden.
    auto* tauxBloc = new QWidget;
    tauxBloc->setObjectName(QStringLiteral("bloc-taux-tva"));
    tauxLigne->setContentsMargins(0, 0, 0, 0);
    tauxBloc->setLayout(tauxLigne);
    colonne->addWidget(tauxBloc);

    colonne->addWidget(styledLabel(QStringLiteral("Signature"), TextRole::titleMedium));
    m_ville = champInvoiceSettings(
        QStringLiteral("Ville — optionnel"), QStringLiteral("ville"), 80, QStringLiteral("Douala"));
    colonne->addWidget(m_ville);
    colonne->addWidget(aide(QStringLiteral("Pour « Fait à Douala, le… »")));
    m_signataire = champInvoiceSettings(QStringLiteral("Signataire — optionnel"), QStringLiteral("signataire"), 120,
        QStringLiteral("Jean Mbarga, gérant"));
    colonne->addWidget(m_signataire);
    // textEdited fires for the user's typing but not for setText, so filling the fields from
    // loaded settings does not count as an edit.
    for (TextFormField* field : { m_rccm, m_regime, m_taux, m_ville, m_signataire })
        connect(field->edit(), &QLineEdit::textEdited, this, [this] { m_edite = true; });
    colonne->addWidget(blocImage(ImageFacture::signature, QStringLiteral("Signature")));
    colonne->addWidget(blocImage(ImageFacture::cachet, QStringLiteral("Cachet de la boutique")));
    auto* conseil = new QFrame;
    conseil->setObjectName(QStringLiteral("conseil"));
    conseil->setStyleSheet(QStringLiteral("#conseil { background: #F1F5F2; border-radius: 8px; }"));
    auto* conseilLayout = new QVBoxLayout(conseil);
    conseilLayout->addWidget(
        aide(QStringLiteral("Conseil : signez à l’écran, c’est le plus net. Pour une photo, prenez la signature ou "
                            "le cachet sur une feuille blanche, bien éclairée, et recadrez au plus près. Un cachet "
                            "en PNG à fond transparent peut chevaucher la signature, comme sur papier.")));
    colonne->addWidget(conseil);
    colonne->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The form sits in the scroll area while the action bar is added to the outer layout, so the
    // save button and its error stay in view on a long form.
    scroll->setWidget(new ColonneDeFormulaire(m_form));
    m_pages->addWidget(scroll);
    layout->addWidget(m_pages, 1);

    m_enregistrer = new LoadingFilledButton(QStringLiteral("Enregistrer"), [this] { enregistrer(); });
    m_enregistrer->setObjectName(QStringLiteral("enregistrer"));
    m_barre = new FormActionBar(m_enregistrer);
    layout->addWidget(m_barre);

    // Has to come after the picture blocks, the VAT row and the save button, since it touches them
    // all.
    rafraichir();
    // Loading starts from the event loop, once the constructor has returned, so the creator has
    // time to connect to the signals charger emits. The timer is tied to the screen and does not
    // fire if the screen is deleted first.
    QTimer::singleShot(0, this, [this] { charger(); });
}

// Builds the preview, status and buttons of one picture. Texts that depend on the state are left
// empty here, and rafraichir fills them through the pointers kept in m_blocs.
QWidget* InvoiceSettingsScreen::blocImage(ImageFacture image, const QString& titre)
{
    const QString chemin = cheminDeLImage(image);
    auto* bloc = new QWidget;
    bloc->setObjectName(QStringLiteral("bloc-") + chemin);
    auto* colonne = new QVBoxLayout(bloc);
    colonne->setContentsMargins(0, 4, 0, 4);
    auto* ligne = new QHBoxLayout;
    BlocImage parties;
    parties.apercu = new QLabel;
    parties.apercu->setObjectName(QStringLiteral("apercu-") + chemin);
    parties.apercu->setFixedSize(96, 64);
    parties.apercu->setAlignment(Qt::AlignCenter);
    parties.apercu->setStyleSheet(
        QStringLiteral("QLabel { background: white; border: 1px solid #DDDDDD; border-radius: 8px; }"));
    ligne->addWidget(parties.apercu);
    auto* textes = new QVBoxLayout;
    textes->addWidget(styledLabel(titre, TextRole::titleSmall));
    parties.statut = styledLabel(QString(), TextRole::bodySmall, AppColors::onSurfaceVariant);
    parties.statut->setObjectName(QStringLiteral("statut-") + chemin);
    textes->addWidget(parties.statut);
    textes->addStretch(1);
    ligne->addLayout(textes, 1);
    colonne->addLayout(ligne);
    auto* boutons = new QHBoxLayout;
    // The stamp has no such button, which is why rafraichir tests the pointer before using it.
    if (image == ImageFacture::signature) {
        parties.signer
            = new QPushButton(appIcon(AppIcon::edit, AppColors::primary), QStringLiteral("Signer à l’écran"));
        parties.signer->setObjectName(QStringLiteral("signer-a-l-ecran-bouton"));
        parties.signer->setProperty("variant", QStringLiteral("outlined"));
        connect(parties.signer, &QPushButton::clicked, this, [this] { signer(); });
        boutons->addWidget(parties.signer);
    }
    parties.choisir = new QPushButton(appIcon(AppIcon::photo, AppColors::primary), QString());
    parties.choisir->setObjectName(QStringLiteral("choisir-") + chemin);
    parties.choisir->setProperty("variant", QStringLiteral("outlined"));
    connect(parties.choisir, &QPushButton::clicked, this, [this, image] { choisir(image); });
    boutons->addWidget(parties.choisir);
    parties.retirer = new QPushButton(QStringLiteral("Retirer"));
    parties.retirer->setObjectName(QStringLiteral("retirer-") + chemin);
    parties.retirer->setProperty("variant", QStringLiteral("text"));
    connect(parties.retirer, &QPushButton::clicked, this, [this, image] { retirer(image); });
    boutons->addWidget(parties.retirer);
    boutons->addStretch(1);
    colonne->addLayout(boutons);
    // The map receives a copy of the pointers, so this must follow the creation of every widget;
    // one created later would be missing from the copy.
    m_blocs.insert(int(image), parties);
    return bloc;
}

QString InvoiceSettingsScreen::errorText() const
{
    return m_barre->errorText()->isVisible() || !m_barre->errorText()->text().isEmpty() ? m_barre->errorText()->text()
                                                                                        : QString();
}

// Tells whether the picture will exist after the next save. A waiting change wins over the
// settings on display: with a saved stamp and a waiting removal the answer is false, although
// hasStamp is still true.
bool InvoiceSettingsScreen::presente(ImageFacture image) const
{
    if (m_attente.contains(int(image)))
        return !m_attente.value(int(image)).retrait;
    return image == ImageFacture::signature ? m_affiches.hasSignature : m_affiches.hasStamp;
}

// Follows the same precedence as presente, but gives the bytes. Nothing comes back for a waiting
// removal, nor when the settings report a picture whose bytes were not found.
std::optional<QByteArray> InvoiceSettingsScreen::imageMontree(ImageFacture image) const
{
    if (m_attente.contains(int(image))) {
        const ImageEnAttente& change = m_attente[int(image)];
        return change.retrait ? std::nullopt : std::optional<QByteArray>(change.octets);
    }
    return m_images.value(int(image));
}

QString InvoiceSettingsScreen::statut(ImageFacture image) const
{
    if (m_attente.contains(int(image)))
        return m_attente.value(int(image)).retrait ? QStringLiteral("Sera retiré à l’enregistrement")
                                                   : QStringLiteral("Sera envoyé à l’enregistrement");
    if (!presente(image))
        return QStringLiteral("Aucun");
    // "En place" means the bytes are at hand for the preview; "Enregistré" means the settings
    // report the picture but its bytes could not be obtained.
    return m_images.value(int(image)) ? QStringLiteral("En place") : QStringLiteral("Enregistré");
}

// Derives what is visible and enabled from the state fields. It changes none of them, so it can be
// called again after any change.
void InvoiceSettingsScreen::rafraichir()
{
    m_pages->setCurrentIndex(m_chargement ? 0 : 1);
    m_taux->parentWidget()->setVisible(m_tva->isChecked());
    for (ImageFacture image : { ImageFacture::signature, ImageFacture::cachet }) {
        const BlocImage& bloc = m_blocs[int(image)];
        const std::optional<QByteArray> montree = imageMontree(image);
        QPixmap dessin;
        // Bytes that do not decode as an image fall back to the icon, just like a missing picture.
        if (montree && dessin.loadFromData(*montree)) {
            // 94 by 62 is the label's fixed 96 by 64 less the one-pixel border on each side.
            bloc.apercu->setPixmap(dessin.scaled(94, 62, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        } else {
            const AppIcon icone = image == ImageFacture::signature ? AppIcon::edit : AppIcon::adminShield;
            bloc.apercu->setPixmap(appIcon(icone, AppColors::onSurfaceVariant, 32).pixmap(32, 32));
        }
        bloc.statut->setText(statut(image));
        // The signature keeps one fixed text because it can also be drawn on screen; for the stamp
        // the text tells a first choice from a replacement.
        if (image == ImageFacture::signature)
            bloc.choisir->setText(QStringLiteral("Choisir une photo"));
        else
            bloc.choisir->setText(presente(image) ? QStringLiteral("Remplacer") : QStringLiteral("Choisir"));
        bloc.retirer->setVisible(presente(image));
        // Locked during a save, so the waiting changes cannot drift from the copies enregistrer is
        // sending.
        for (QPushButton* bouton : { bloc.signer, bloc.choisir, bloc.retirer })
            if (bouton)
                bouton->setEnabled(!m_enregistrement);
    }
    m_enregistrer->setLoading(m_enregistrement);
    m_enregistrer->setDisabledFlag(m_chargement);
}

void InvoiceSettingsScreen::message(const QString& texte)
{
    // Outside a navigator the message is dropped without an error.
    if (Navigator* navigator = Navigator::of(this))
        navigator->showSnackBar({ texte, {}, {}, kDureeDesMessages });
}

// Runs in two passes: the copy on the device, so that the form appears quickly, then the server's
// settings. Each pass handles its own failure and ends with its own signal, emitted whether or not
// the read succeeded.
QCoro::Task<> InvoiceSettingsScreen::charger()
{
    const ScreenGuard guard(this);
    InvoiceSettingsRepository& repository = m_container.read(invoiceSettingsRepositoryProvider);
    try {
        auto lecture = repository.reglagesEnCache(m_shop.id);
        const InvoiceSettings gardes = co_await guard(lecture);
        // No edit check is asked for here: this is the first fill, made before the loading flag
        // drops and the form page is selected.
        auto affichage = afficher(gardes, false);
        co_await guard(affichage);
    } catch (const std::exception&) {
        // An unreadable copy: the screen opens empty and the server's settings follow.
    }
    // Cleared even after a failed read; left set, it would keep the waiting page up and make
    // enregistrer return at once.
    m_chargement = false;
    rafraichir();
    emit reglagesDuTelephoneAffiches();
    try {
        auto lecture = repository.rafraichir(m_shop.id);
        const InvoiceSettings duServeur = co_await guard(lecture);
        // Spares reading the pictures when the form is already edited. afficher tests again,
        // because an edit can still begin during those reads.
        if (!m_edite) {
            auto affichage = afficher(duServeur, true);
            co_await guard(affichage);
        }
    } catch (const std::exception&) {
        // Silent: the kept settings stay on screen.
    }
    emit reglagesDuServeurTraites();
}

// Puts settings and their pictures on screen, and returns false when an edit made it give up. Both
// pictures are read before any field changes, so the form never shows new mentions beside old
// pictures. Waiting picture changes are not touched and still take precedence in the previews.
QCoro::Task<bool> InvoiceSettingsScreen::afficher(InvoiceSettings settings, bool saufSiEdite)
{
    const ScreenGuard guard(this);
    InvoiceSettingsRepository& repository = m_container.read(invoiceSettingsRepositoryProvider);
    auto signature = repository.imageEnCache(m_shop.id, settings, ImageFacture::signature);
    const std::optional<QByteArray> imageSignature = co_await guard(signature);
    auto cachet = repository.imageEnCache(m_shop.id, settings, ImageFacture::cachet);
    const std::optional<QByteArray> imageCachet = co_await guard(cachet);
    // The user may have typed while the pictures were read.
    if ((saufSiEdite && m_edite))
        co_return false;
    // From here on nothing suspends, so no typing can slip in between the check above and the last
    // setText.
    m_affiches = settings;
    m_images.insert(int(ImageFacture::signature), imageSignature);
    m_images.insert(int(ImageFacture::cachet), imageCachet);
    m_rccm->setText(settings.rccm.value_or(QString()));
    m_regime->setText(settings.fiscalRegime.value_or(QString()));
    m_ville->setText(settings.city.value_or(QString()));
    m_signataire->setText(settings.signatory.value_or(QString()));
    // There is no separate VAT flag in the settings: having a rate is what makes the box checked.
    m_tva->setChecked(settings.vatRate.has_value());
    m_taux->setText(settings.vatRate ? formatTaux(*settings.vatRate) : QString());
    // The fields now match the settings on display, so a later server answer may replace them
    // again.
    m_edite = false;
    rafraichir();
    co_return true;
}

// The usual rate is offered when the field is blank. Unchecking leaves the text alone, so a rate
// of "18" is back when the box is checked again.
void InvoiceSettingsScreen::basculerTva(bool active)
{
    m_edite = true;
    if (active && m_taux->text().trimmed().isEmpty())
        m_taux->setText(QStringLiteral("19,25"));
    rafraichir();
}

void InvoiceSettingsScreen::mettreEnAttente(ImageFacture image, ImageEnAttente change)
{
    // A picture keeps its first place in the order while its change is replaced: signature, stamp,
    // then signature again sends the latest signature first and the stamp second.
    if (!m_ordre.contains(image))
        m_ordre.append(image);
    m_attente.insert(int(image), std::move(change));
    rafraichir();
}

// What happens depends on whether the displayed settings report a saved picture. If so, a removal
// is queued and replaces any new picture that was waiting; if not, only the waiting one has to go.
void InvoiceSettingsScreen::retirer(ImageFacture image)
{
    const bool surLeServeur = image == ImageFacture::signature ? m_affiches.hasSignature : m_affiches.hasStamp;
    if (surLeServeur) {
        mettreEnAttente(image, ImageEnAttente { true, {}, {} });
        return;
    }
    // Nothing to remove on the server: the waiting picture is simply dropped.
    m_attente.remove(int(image));
    // Both containers must lose the entry together, as enregistrer walks m_ordre and looks up each
    // change in m_attente.
    m_ordre.removeAll(image);
    rafraichir();
}

// Opens the signature pad and queues what it returns as a PNG; nothing reaches the server before
// the next save.
QCoro::Task<> InvoiceSettingsScreen::signer()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator || m_enregistrement)
        co_return;
    const ScreenGuard guard(this);
    auto signature = navigator->push(new SignaturePadScreen, QStringLiteral("signer-a-l-ecran"));
    const QVariant octets = co_await guard(signature);
    // Leaving the pad without a drawing gives no usable bytes, and the signature that was there,
    // saved or waiting, stays as it is.
    if (octets.typeId() != QMetaType::QByteArray || octets.toByteArray().isEmpty())
        co_return;
    mettreEnAttente(
        ImageFacture::signature, ImageEnAttente { false, octets.toByteArray(), QStringLiteral("image/png") });
}

// Queues a picture picked from the device, for either block. A picture that is refused leaves the
// earlier state untouched.
QCoro::Task<> InvoiceSettingsScreen::choisir(ImageFacture image)
{
    if (m_enregistrement)
        co_return;
    const ScreenGuard guard(this);
    auto demande = FileDialogs::shared().askImagePath(this);
    const QString chemin = co_await guard(demande);
    // An empty path means no file was picked.
    if (chemin.isEmpty())
        co_return;
    // The type is judged from the path, so an unsupported file is refused before its content is
    // read.
    const std::optional<QString> type = imageContentTypeForPath(chemin);
    if (!type || (*type != QLatin1String("image/png") && *type != QLatin1String("image/jpeg"))) {
        sayPictureRefused(this, QStringLiteral("Choisissez une image PNG ou JPEG."));
        emit choixTermine();
        co_return;
    }
    auto lecture = readChosenPicture(chemin, kLargeurDesImages, kQualiteDesImages);
    const ChosenPicture choisie = co_await guard(lecture);
    // The type reported with the bytes comes first, since it describes what will be sent; the one
    // judged from the path serves when none is reported.
    if (choisie.picture)
        mettreEnAttente(
            image, ImageEnAttente { false, choisie.picture->bytes, choisie.picture->contentType.value_or(*type) });
    else
        sayPictureRefused(this, choisie.refusal);
    emit choixTermine();
}

// Saves the mentions first, then the picture changes one at a time in m_ordre. The first failure
// stops the sequence, and what was already saved stays saved.
QCoro::Task<> InvoiceSettingsScreen::enregistrer()
{
    // Validation stands last in the condition, so field errors are not raised while a load or
    // another save is running.
    if (m_enregistrement || m_chargement || !validerEtMontrer(m_form))
        co_return;
    const ScreenGuard guard(this);
    m_enregistrement = true;
    m_barre->setErrorMessage(QString());
    rafraichir();
    InvoiceSettingsRepository& repository = m_container.read(invoiceSettingsRepositoryProvider);
    // An unchecked box sends no rate, whatever text remains in the hidden field.
    const std::optional<double> taux = m_tva->isChecked() ? tauxTvaSaisi(m_taux->text()) : std::nullopt;
    // Sent as they stand now: the buttons that change them are disabled until the save ends.
    const QList<ImageFacture> ordre = m_ordre;
    const QHash<int, ImageEnAttente> attente = m_attente;
    const QString shopId = m_shop.id;
    // Tells the two failures apart: still false, nothing was saved; true, the mentions went
    // through and a picture change is what failed.
    bool mentionsEnregistrees = false;
    std::exception_ptr echec;
    InvoiceSettings dernier;
    try {
        auto mentions = repository.enregistrer(
            m_shop.id, texte(m_rccm), texte(m_regime), taux, texte(m_ville), texte(m_signataire));
        // Each call answers with the settings as they then stand, so the last answer is the one to
        // display.
        dernier = co_await guard(mentions);
        mentionsEnregistrees = true;
        for (ImageFacture image : ordre) {
            const ImageEnAttente change = attente.value(int(image));
            if (change.retrait) {
                auto retrait = repository.retirerImage(shopId, image);
                dernier = co_await guard(retrait);
            } else {
                auto envoi = repository.envoyerImage(shopId, image, change.octets, change.contentType);
                dernier = co_await guard(envoi);
            }
        }
    } catch (const std::exception&) {
        echec = std::current_exception();
    }
    // On failure the waiting changes are kept for another try. If the signature goes through and
    // the stamp fails, both are still queued and the next save sends both.
    if (echec) {
        const QString raison = messageOuRepli(echec, QStringLiteral("Vérifiez votre connexion et réessayez."));
        m_barre->setErrorMessage(
            (mentionsEnregistrees ? QStringLiteral("Mentions enregistrées, mais une image n’a pas pu être envoyée : ")
                                  : QStringLiteral("Impossible d’enregistrer : "))
            + raison);
    } else {
        // Emptied before afficher redraws, or the statuses would go on announcing changes that
        // have already been sent.
        m_attente.clear();
        m_ordre.clear();
        // The edit check is off because m_edite is usually still set by the typing just saved;
        // with it on, the saved settings would not be displayed.
        auto affichage = afficher(dernier, false);
        co_await guard(affichage);
        message(QStringLiteral("Réglages de la facture enregistrés."));
    }
    // Reached after success and after a reported failure alike, so the buttons come back before
    // the end of the save is signalled.
    m_enregistrement = false;
    rafraichir();
    emit enregistrementTermine();
}

#include "moc_invoice_settings_screen.cpp"
