/*
 * Builds the form for one operator's receiving account and carries out its three actions: save,
 * pick or drop the QR picture, remove the account. The QR is tracked in three members, the bytes
 * read from the cache, a newly chosen picture and a removal flag, and renderQr() turns them into
 * what is shown after each change. Picking or dropping a picture changes only these members;
 * save() sends the number first and then the change to the QR. save() and removeAccount() both
 * lock the form through setBusy() and end in terminer(), which closes the screen or shows the
 * failure.
 */
#include "features/mobile_payment/presentation/mobile_payment_account_form_screen.h"

#include "core/formatting/phone_formatter.h"
#include "core/network/offline_guard.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/mobile_payment/data/mobile_payment_providers.h"
#include "shared/sharing/file_dialogs.h"
#include "shared/sharing/pick_image.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/form.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/text_form_field.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kQrWidth = 1600;
constexpr int kQrQuality = 92;

QFrame* separateur()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #DDDDDD;"));
    return line;
}

// Goes by the ending of the name alone, ignoring case: "QR.PNG" gives image/png, while "qr.heic"
// or a name with no ending falls through to image/jpeg. pickImage() uses the result only when the
// picture it read carries no type of its own.
QString typeDApresLeNom(const QString& path)
{
    const QString lower = path.toLower();
    if (lower.endsWith(QLatin1String(".png")))
        return QStringLiteral("image/png");
    if (lower.endsWith(QLatin1String(".webp")))
        return QStringLiteral("image/webp");
    return QStringLiteral("image/jpeg");
}

} // namespace

MobilePaymentAccountFormScreen::MobilePaymentAccountFormScreen(ProviderContainer& container, Shop shop,
    QString operatorCode, std::optional<MobilePaymentAccount> account, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_shop(std::move(shop)),
      m_operator(std::move(operatorCode)),
      m_account(std::move(account))
{
    setObjectName(QStringLiteral("compte-paiement-mobile"));
    const QString label = operatorLabel(m_operator);
    auto* layout = colonneDEcran(this);
    layout->addWidget(new AppBar(label));

    m_form = new Form;
    auto* column = new QVBoxLayout(m_form);
    column->setSpacing(12);

    m_phone = new TextFormField(QStringLiteral("Numéro ") + label);
    m_phone->setObjectName(QStringLiteral("numero"));
    m_phone->edit()->setPlaceholderText(QStringLiteral("Ex. 6 99 12 34 56"));
    m_phone->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // An empty string means the field is valid, so a missing message from validatePhone becomes
    // QString().
    m_phone->setValidator([](const QString& text) { return validatePhone(text).value_or(QString()); });
    column->addWidget(m_phone);

    m_holder = new TextFormField(QStringLiteral("Nom affiché par ") + label);
    m_holder->setObjectName(QStringLiteral("titulaire"));
    m_holder->edit()->setMaxLength(100);
    // The test trims first, as save() does, so a name made only of spaces is refused instead of
    // being sent as an empty one.
    m_holder->setValidator([](const QString& text) {
        return text.trimmed().isEmpty()
            ? QStringLiteral("Le nom est obligatoire : le client s’en sert pour vérifier qu’il paie la bonne personne.")
            : QString();
    });
    column->addWidget(m_holder);
    QLabel* holderHelp = styledLabel(QStringLiteral("Exactement comme le client le verra au moment de payer : c’est ce "
                                                    "nom qu’il vérifie."),
        TextRole::bodySmall, AppColors::onSurfaceVariant);
    holderHelp->setWordWrap(true);
    column->addWidget(holderHelp);

    m_merchant = new TextFormField(QStringLiteral("Code marchand — facultatif"));
    m_merchant->setObjectName(QStringLiteral("code-marchand"));
    m_merchant->edit()->setMaxLength(32);
    column->addWidget(m_merchant);
    column->addWidget(styledLabel(QStringLiteral("Seulement si vous avez un compte marchand."), TextRole::bodySmall,
        AppColors::onSurfaceVariant));

    column->addWidget(separateur());
    column->addWidget(styledLabel(QStringLiteral("QR code marchand — facultatif"), TextRole::titleSmall));
    QLabel* qrHelp = styledLabel(QStringLiteral("Photographiez le QR code que ") + label
            + QStringLiteral(" vous a remis, ou une capture d’écran de votre application marchande. Un QR code fait "
                             "soi-même ne serait pas lu par l’application du client."),
        TextRole::bodySmall, AppColors::onSurfaceVariant);
    qrHelp->setWordWrap(true);
    column->addWidget(qrHelp);

    m_preview = new QLabel;
    m_preview->setObjectName(QStringLiteral("apercu-qr"));
    m_preview->setAlignment(Qt::AlignCenter);
    column->addWidget(m_preview);
    m_qrText = styledLabel(QString(), TextRole::bodyMedium, AppColors::onSurfaceVariant);
    m_qrText->setObjectName(QStringLiteral("texte-qr"));
    m_qrText->setWordWrap(true);
    column->addWidget(m_qrText);
    auto* qrButtons = new QHBoxLayout;
    m_choose = new QPushButton(appIcon(AppIcon::photo, AppColors::primary), QStringLiteral("Choisir une image"));
    m_choose->setObjectName(QStringLiteral("choisir-qr"));
    connect(m_choose, &QPushButton::clicked, this, [this] { pickImage(); });
    qrButtons->addWidget(m_choose);
    m_removeQrButton = new QPushButton(QStringLiteral("Retirer le QR code"));
    m_removeQrButton->setObjectName(QStringLiteral("retirer-qr"));
    connect(m_removeQrButton, &QPushButton::clicked, this, [this] { removeQr(); });
    qrButtons->addWidget(m_removeQrButton);
    qrButtons->addStretch(1);
    column->addLayout(qrButtons);

    // Only an existing account can be removed or prefilled. For a new one m_removeAccount stays
    // null, which is why setBusy() tests it before use.
    if (m_account) {
        column->addWidget(separateur());
        m_removeAccount
            = new QPushButton(appIcon(AppIcon::cancel, AppColors::error), QStringLiteral("Retirer le numéro ") + label);
        m_removeAccount->setObjectName(QStringLiteral("retirer-numero"));
        connect(m_removeAccount, &QPushButton::clicked, this, [this] { removeAccount(); });
        column->addWidget(m_removeAccount, 0, Qt::AlignLeft);
        // The field holds the spaced, readable form of the number; save() passes the text through
        // normalizePhoneDigits, so this formatting is not what gets stored.
        m_phone->setText(formatPhoneForDisplay(m_account->phone));
        m_holder->setText(m_account->holderName);
        m_merchant->setText(m_account->merchantCode.value_or(QString()));
    }
    column->addStretch(1);

    auto* scroll = ColonneDeFormulaire::defilante(m_form);
    layout->addWidget(scroll, 1);

    // The error and the save button sit outside the scroll area, so they stay in view wherever the
    // fields are scrolled to.
    auto* bottom = new QWidget;
    auto* bottomLayout = new QVBoxLayout(bottom);
    m_error = styledLabel(QString(), TextRole::bodyMedium, AppColors::error);
    m_error->setObjectName(QStringLiteral("erreur"));
    m_error->setWordWrap(true);
    m_error->hide();
    bottomLayout->addWidget(m_error);
    m_save = new LoadingFilledButton(QStringLiteral("Enregistrer"), [this] { save(); });
    m_save->setObjectName(QStringLiteral("enregistrer"));
    bottomLayout->addWidget(m_save);
    layout->addWidget(new ColonneDeFormulaire(bottom));

    // The first render runs before the cached picture is read. An account with a QR therefore
    // starts with the "not received yet" text, until readStoredQr() finishes and renders again.
    renderQr();
    // The zero timer starts the read from the event loop, after the constructor has returned, so
    // the creator has time to connect to storedQrRead. Having this as context drops the call if
    // the screen is destroyed first.
    if (m_account && m_account->hasQr)
        QTimer::singleShot(0, this, [this] { readStoredQr(); });
}

// isVisible() is false for a label whose window is not shown, so a non-empty text counts as well.
// This relies on save() and removeAccount() clearing the text, not just hiding the label.
QString MobilePaymentAccountFormScreen::errorText() const
{
    return m_error->isVisible() || !m_error->text().isEmpty() ? m_error->text() : QString();
}

// Needs m_account to be set, since it is dereferenced here; the constructor starts it only for an
// account with a QR. A failed read leaves image empty and is not reported as an error: renderQr()
// then shows the "not received yet" text. storedQrRead is emitted in both cases.
QCoro::Task<> MobilePaymentAccountFormScreen::readStoredQr()
{
    const ScreenGuard guard(this);
    std::optional<QByteArray> image;
    try {
        auto reading = m_container.read(mobilePaymentRepositoryProvider).qrEnCache(m_shop.id, *m_account);
        image = co_await guard(reading);
    } catch (const std::exception&) {
    }
    m_storedQr = image;
    renderQr();
    emit storedQrRead();
}

// Keeps the picture in memory for save() and cancels a pending removal, so that choosing a picture
// after "Retirer le QR code" means replacing the stored one.
void MobilePaymentAccountFormScreen::choisirImage(QByteArray bytes, QString contentType)
{
    m_newQr = std::move(bytes);
    m_newQrType = std::move(contentType);
    m_removeQr = false;
    renderQr();
}

QCoro::Task<> MobilePaymentAccountFormScreen::pickImage()
{
    const ScreenGuard guard(this);
    auto asking = FileDialogs::shared().askImagePath(this);
    const QString path = co_await guard(asking);
    // An empty path means no file was chosen; the current picture and a pending removal are left
    // as they were.
    if (path.isEmpty())
        co_return;
    const QString typeFromName = typeDApresLeNom(path);
    auto reading = readChosenPicture(path, kQrWidth, kQrQuality);
    const ChosenPicture chosen = co_await guard(reading);
    // A refused picture also leaves the form's QR state untouched; the user is told why and can
    // choose again.
    if (!chosen.picture) {
        sayPictureRefused(this, chosen.refusal);
        co_return;
    }
    choisirImage(chosen.picture->bytes, chosen.picture->contentType.value_or(typeFromName));
}

// Drops a newly chosen picture and, if the account has a stored QR, marks that one for removal
// too. With a stored QR and a new picture on screen, one press leaves "Aucun QR code." and does
// not bring the stored picture back. Without a stored QR the flag stays false and save() has
// nothing to remove.
void MobilePaymentAccountFormScreen::removeQr()
{
    m_newQr.reset();
    m_removeQr = m_account && m_account->hasQr;
    renderQr();
}

void MobilePaymentAccountFormScreen::renderQr()
{
    // The new picture wins, then a pending removal hides the stored one, and otherwise the stored
    // one is shown.
    const std::optional<QByteArray> shown = m_newQr ? m_newQr : (m_removeQr ? std::nullopt : m_storedQr);
    QPixmap picture;
    // loadFromData returns false for bytes Qt cannot decode, and the text then takes the place of
    // the preview.
    const bool hasPicture = shown && picture.loadFromData(*shown);
    m_preview->setVisible(hasPicture);
    // The picture is fitted inside 240 by 240 with its proportions kept: 1600 by 800 becomes 240
    // by 120.
    if (hasPicture)
        m_preview->setPixmap(picture.scaled(240, 240, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // The account says a QR exists but its bytes are not in hand, and the user has neither
    // replaced nor dropped it. The remove button stays available in this case, so a QR can be
    // withdrawn without having been seen.
    const bool notReceived = m_account && m_account->hasQr && !m_newQr && !m_removeQr && !m_storedQr;
    m_qrText->setVisible(!hasPicture);
    m_qrText->setText(notReceived
            ? QStringLiteral("Un QR code est enregistré ; ce téléphone ne l’a pas encore reçu. Il "
                             "s’affichera à la prochaine connexion.")
            : QStringLiteral("Aucun QR code."));
    m_removeQrButton->setVisible(hasPicture || notReceived);
}

// m_busy stops a second save or removal in code, while the disabled buttons keep the QR choice
// from changing during the wait. The text fields stay editable, but save() has already read them
// by then.
void MobilePaymentAccountFormScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_save->setLoading(busy);
    m_choose->setEnabled(!busy);
    m_removeQrButton->setEnabled(!busy);
    if (m_removeAccount)
        m_removeAccount->setEnabled(!busy);
}

QCoro::Task<> MobilePaymentAccountFormScreen::save()
{
    // Leaves without emitting enregistrementTermine when an operation is running or a field is
    // invalid; nothing has been sent at that point.
    if (m_busy || !validerEtMontrer(m_form))
        co_return;
    const ScreenGuard guard(this);
    setBusy(true);
    m_error->clear();
    m_error->hide();
    MobilePaymentRepository& repository = m_container.read(mobilePaymentRepositoryProvider);
    // Turns true only once the first call has succeeded, and selects the message below. If the
    // number is saved and the QR then fails, the user reads that only the QR is missing.
    bool numberSaved = false;
    std::exception_ptr failure;
    // The QR's change is read before the first wait: the form may be gone by the time the number is saved.
    const QString shopId = m_shop.id;
    const QString operatorCode = m_operator;
    const std::optional<QByteArray> newQr = m_newQr;
    const QString newQrType = m_newQrType;
    // The removal counts only if the account really has a stored QR. A new picture is tested
    // before it further down, so one save never does both.
    const bool removeQr = m_removeQr && m_account && m_account->hasQr;
    try {
        // The number goes first and the QR only after it has succeeded, as the "Numéro enregistré,
        // mais…" message supposes. After a QR failure the chosen picture is still in m_newQr, so
        // pressing save again sends the number and then the picture once more.
        auto saving = repository.enregistrer(shopId, operatorCode, normalizePhoneDigits(m_phone->text()),
            m_holder->text().trimmed(), m_merchant->text().trimmed());
        co_await guard(saving);
        numberSaved = true;
        if (newQr) {
            auto sending = repository.envoyerQr(shopId, operatorCode, *newQr, newQrType);
            co_await guard(sending);
        } else if (removeQr) {
            auto removing = repository.retirerQr(shopId, operatorCode);
            co_await guard(removing);
        }
    } catch (const std::exception&) {
        // The exception is kept and handed over after the block, so success and failure leave
        // through the same call to terminer(). On success the prefix and fallback are not used.
        failure = std::current_exception();
    }
    terminer(failure,
        numberSaved ? QStringLiteral("Numéro enregistré, mais le QR code n’a pas pu être envoyé : ")
                    : QStringLiteral("Impossible d’enregistrer : "),
        QStringLiteral("Vérifiez votre connexion et réessayez."));
}

void MobilePaymentAccountFormScreen::terminer(
    const std::exception_ptr& failure, const QString& prefix, const QString& fallback)
{
    if (!failure) {
        // Emitted before the close, while the screen is still open for whoever listens.
        emit enregistrementTermine();
        // The true passed here is the result the opener waits for; the settings screen reloads its
        // accounts on it. The form is left busy on this path, so it accepts no further save while
        // closing.
        if (Navigator* navigator = Navigator::of(this))
            navigator->close(this, true);
        return;
    }
    // The text is set and the form unlocked before the signal, so a listener can read errorText()
    // and try again at once.
    m_error->setText(prefix + messageOuRepli(failure, fallback));
    m_error->show();
    setBusy(false);
    emit enregistrementTermine();
}

QCoro::Task<> MobilePaymentAccountFormScreen::removeAccount()
{
    if (m_busy)
        co_return;
    const ScreenGuard guard(this);
    const QString label = operatorLabel(m_operator);
    auto asking = confirmerDansDialogue(this, QStringLiteral("Retirer le numéro ") + label + QStringLiteral(" ?"),
        QStringLiteral(
            "Les vendeurs ne pourront plus le montrer aux clients. Le QR code enregistré sera retiré aussi."),
        QStringLiteral("Annuler"), QStringLiteral("Retirer"), QStringLiteral("confirmer-retrait"));
    // The form is locked only after the confirmation; a refusal returns with nothing changed and
    // no signal.
    const bool confirmed = co_await guard(asking);
    if (!confirmed)
        co_return;
    setBusy(true);
    m_error->clear();
    m_error->hide();
    std::exception_ptr failure;
    try {
        auto removing = m_container.read(mobilePaymentRepositoryProvider).retirer(m_shop.id, m_operator);
        co_await guard(removing);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    terminer(
        failure, QStringLiteral("Impossible de retirer : "), QStringLiteral("vérifiez votre connexion et réessayez."));
}

#include "moc_mobile_payment_account_form_screen.cpp"
