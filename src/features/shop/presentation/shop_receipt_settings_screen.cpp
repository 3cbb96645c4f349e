/*
 * Fills the column supplied by the base class with four text fields, two of them with a character
 * counter, and turns their contents into a save. The constructor loads the fields from shop(), and
 * formulaireModifie() compares them with that same shop. submit() gives save() one function that
 * calls the repository and another that words a failure. Text is trimmed both for comparing and
 * for sending, so spaces at either end neither count as a change nor leave the screen.
 */
#include "features/shop/presentation/shop_receipt_settings_screen.h"

#include "design/app_theme.h"
#include "features/shop/data/shop_providers.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/text_form_field.h"

#include <QFrame>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const QString echecShopReceiptSettings
    = QStringLiteral("Impossible d'enregistrer. Vérifiez votre connexion et réessayez.");

// An absent value is shown as empty text, so the two look the same on screen. With maxLength at 0
// the line edit keeps its own default limit.
TextFormField* champ(const QString& objectName, const QString& label, const std::optional<QString>& value,
    const QString& hint, int maxLength = 0)
{
    auto* field = new TextFormField(label);
    field->setObjectName(objectName);
    field->setText(value.value_or(QString()));
    field->edit()->setPlaceholderText(hint);
    if (maxLength > 0)
        field->edit()->setMaxLength(maxLength);
    return field;
}

// "n/max" under a field, following what is typed.
QLabel* compteur(TextFormField* field, int maxLength)
{
    QLabel* counter = styledLabel(QString(), TextRole::bodySmall, AppColors::onSurfaceVariant);
    counter->setObjectName(field->objectName() + QStringLiteral("-compteur"));
    counter->setAlignment(Qt::AlignRight);
    auto update = [counter, field, maxLength] {
        counter->setText(QString::number(field->text().size()) + QLatin1Char('/') + QString::number(maxLength));
    };
    // The counter is the context of the connection, so the lambda is dropped with the label it
    // writes to.
    QObject::connect(field->edit(), &QLineEdit::textChanged, counter, update);
    // Connecting does not emit textChanged, so this first call counts the text already loaded: 20
    // characters out of 160 show "20/160".
    update();
    return counter;
}

} // namespace

ShopReceiptSettingsScreen::ShopReceiptSettingsScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : ShopSettingsScreen(container, std::move(shop), QStringLiteral("shop-receipt-settings-screen"),
        QStringLiteral("En-tête et pied du ticket de caisse"), parent)
{
    // The base constructor has already run and created this column.
    QVBoxLayout* fields = form();
    fields->addWidget(styledLabel(QStringLiteral("Ces informations sont optionnelles et s'affichent en en-tête du "
                                                 "ticket de caisse, sous le nom de la boutique."),
        TextRole::bodyMedium));

    // The parameter `shop` hides the method of the same name and has been moved into the base,
    // hence this->shop(). The limit of 160 is repeated in the compteur() call below; the two must
    // stay equal, or the counter would announce a limit the field does not apply.
    m_registerNumber = champ(QStringLiteral("adresse-telephone"), QStringLiteral("Adresse et téléphone — optionnel"),
        this->shop().registerNumber, QStringLiteral("Ex. Marché Mokolo, porte 12 · 6 77 12 34 56"), 160);
    fields->addWidget(m_registerNumber);
    QLabel* help = styledLabel(QStringLiteral("Pour que vos clients vous retrouvent et vous appellent."),
        TextRole::bodySmall, AppColors::onSurfaceVariant);
    // Caps the help text at two lines: a line spacing of 16 gives a maximum height of 34.
    help->setMaximumHeight(help->fontMetrics().lineSpacing() * 2 + 2);
    fields->addWidget(help);
    fields->addWidget(compteur(m_registerNumber, 160));

    m_openingHours = champ(QStringLiteral("horaires"), QStringLiteral("Horaires et jours d'ouverture — optionnel"),
        this->shop().openingHours, QStringLiteral("Ex. Lun-Sam : 8h-19h"));
    fields->addWidget(m_openingHours);
    m_taxId = champ(QStringLiteral("immatriculation-fiscale"),
        QStringLiteral("Numéro d'immatriculation fiscale — optionnel"), this->shop().taxId,
        QStringLiteral("Ex. M012345678901K"));
    fields->addWidget(m_taxId);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    fields->addWidget(divider);

    fields->addWidget(styledLabel(QStringLiteral("Ce message s'affiche tout en bas du ticket. Laissez vide pour garder "
                                                 "le message par défaut : « Merci de votre visite et à bientôt »."),
        TextRole::bodyMedium));
    m_footerMessage = champ(QStringLiteral("message-pied"), QStringLiteral("Message de pied de ticket — optionnel"),
        this->shop().receiptFooterMessage, QStringLiteral("Merci de votre visite et à bientôt"), 255);
    fields->addWidget(m_footerMessage);
    fields->addWidget(compteur(m_footerMessage, 255));
    fields->addStretch();

    // The keyboard action of the header fields moves on to the next one.
    connect(m_registerNumber->edit(), &QLineEdit::returnPressed, this, [this] { m_openingHours->edit()->setFocus(); });
    connect(m_openingHours->edit(), &QLineEdit::returnPressed, this, [this] { m_taxId->edit()->setFocus(); });
    // The chain stops at the footer message, whose Return key is not connected here.
    connect(m_taxId->edit(), &QLineEdit::returnPressed, this, [this] { m_footerMessage->edit()->setFocus(); });
}

bool ShopReceiptSettingsScreen::formulaireModifie() const
{
    // The kept value is trimmed too and an absent one counts as empty, so a stored "8h-19h " shown
    // untouched is not a change, nor is an empty field for a value the shop never had.
    const Shop& s = shop();
    for (const auto& [field, kept] :
        { std::pair { m_registerNumber, s.registerNumber }, std::pair { m_openingHours, s.openingHours },
            std::pair { m_taxId, s.taxId }, std::pair { m_footerMessage, s.receiptFooterMessage } })
        if (field->text().trimmed() != kept.value_or(QString()).trimmed())
            return true;
    return false;
}

void ShopReceiptSettingsScreen::submit()
{
    // An emptied field sends the empty text, which clears the value on the server.
    const QString registerNumber = m_registerNumber->text().trimmed();
    const QString openingHours = m_openingHours->text().trimmed();
    const QString footerMessage = m_footerMessage->text().trimmed();
    const QString taxId = m_taxId->text().trimmed();
    const Shop& current = shop();
    // `current` is a reference, but the lambda captures it by copy and so owns its Shop and the
    // texts while the request runs. The returned task is not awaited here; the base class reports
    // the outcome.
    save(
        [current, registerNumber, openingHours, footerMessage, taxId](ShopRepository& shops) {
            // The footer message comes before the tax number, unlike the order on screen. All four
            // texts have the same type, so the compiler would not notice a swap.
            return shops.updateReceiptSettings(
                current.organizationId, current.id, registerNumber, openingHours, footerMessage, taxId);
        },
        // This screen never shows the server's words nor the offline refusal: one sentence covers every failure.
        [](std::exception_ptr) { return echecShopReceiptSettings; });
}

#include "moc_shop_receipt_settings_screen.cpp"
