#include "features/shop/presentation/shop_receipt_settings_screen.h"

#include "design/app_theme.h"
#include "features/shop/data/shop_providers.h"
#include "features/shop/presentation/create_shop_screen.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/form_action_bar.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/text_form_field.h"

#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString echec = QStringLiteral("Impossible d'enregistrer. Vérifiez votre connexion et réessayez.");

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
    QObject::connect(field->edit(), &QLineEdit::textChanged, counter, update);
    update();
    return counter;
}

} // namespace

ShopReceiptSettingsScreen::ShopReceiptSettingsScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop))
{
    setObjectName(QStringLiteral("shop-receipt-settings-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppBar(QStringLiteral("En-tête et pied du ticket de caisse")));

    auto* form = new QWidget;
    auto* fields = new QVBoxLayout(form);
    fields->setContentsMargins(24, 16, 24, 16);
    fields->setSpacing(16);
    fields->addWidget(styledLabel(QStringLiteral("Ces informations sont optionnelles et s'affichent en en-tête du "
                                                 "ticket de caisse, sous le nom de la boutique."),
        TextRole::bodyMedium));

    m_registerNumber = champ(QStringLiteral("adresse-telephone"), QStringLiteral("Adresse et téléphone — optionnel"),
        m_shop.registerNumber, QStringLiteral("Ex. Marché Mokolo, porte 12 · 6 77 12 34 56"), 160);
    fields->addWidget(m_registerNumber);
    QLabel* help = styledLabel(QStringLiteral("Pour que vos clients vous retrouvent et vous appellent."),
        TextRole::bodySmall, AppColors::onSurfaceVariant);
    help->setMaximumHeight(help->fontMetrics().lineSpacing() * 2 + 2);
    fields->addWidget(help);
    fields->addWidget(compteur(m_registerNumber, 160));

    m_openingHours = champ(QStringLiteral("horaires"), QStringLiteral("Horaires et jours d'ouverture — optionnel"),
        m_shop.openingHours, QStringLiteral("Ex. Lun-Sam : 8h-19h"));
    fields->addWidget(m_openingHours);
    m_taxId = champ(QStringLiteral("immatriculation-fiscale"),
        QStringLiteral("Numéro d'immatriculation fiscale — optionnel"), m_shop.taxId,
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
        m_shop.receiptFooterMessage, QStringLiteral("Merci de votre visite et à bientôt"), 255);
    fields->addWidget(m_footerMessage);
    fields->addWidget(compteur(m_footerMessage, 255));
    fields->addStretch();

    // The keyboard action of the header fields moves on to the next one.
    connect(m_registerNumber->edit(), &QLineEdit::returnPressed, this, [this] { m_openingHours->edit()->setFocus(); });
    connect(m_openingHours->edit(), &QLineEdit::returnPressed, this, [this] { m_taxId->edit()->setFocus(); });
    connect(m_taxId->edit(), &QLineEdit::returnPressed, this, [this] { m_footerMessage->edit()->setFocus(); });

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(new ColonneDeFormulaire(form));
    layout->addWidget(scroll, 1);

    m_save = new LoadingFilledButton(
        QStringLiteral("Enregistrer"), [this] { submit(); }, 20);
    m_save->setObjectName(QStringLiteral("enregistrer"));
    m_actions = new FormActionBar(m_save);
    layout->addWidget(m_actions);
}

QCoro::Task<> ShopReceiptSettingsScreen::submit()
{
    if (m_saving)
        co_return;
    QPointer<ShopReceiptSettingsScreen> self(this);
    m_saving = true;
    m_save->setLoading(true);
    m_actions->setErrorMessage(QString());

    std::optional<Shop> saved;
    bool failed = false;
    try {
        // An emptied field sends the empty text, which clears the value on the server.
        auto saving
            = m_container.read(shopRepositoryProvider)
                  .updateReceiptSettings(m_shop.organizationId, m_shop.id, m_registerNumber->text().trimmed(),
                      m_openingHours->text().trimmed(), m_footerMessage->text().trimmed(), m_taxId->text().trimmed());
        saved = co_await std::move(saving);
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    m_saving = false;
    m_save->setLoading(false);
    // This screen never shows the server's words nor the offline refusal: one sentence covers every failure.
    if (failed)
        m_actions->setErrorMessage(echec);
    emit enregistrementTermine();
    if (saved) {
        if (Navigator* navigator = Navigator::of(this))
            navigator->close(this, QVariant::fromValue(*saved));
    }
}
