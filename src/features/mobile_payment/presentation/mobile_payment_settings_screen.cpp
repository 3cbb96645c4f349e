/*
 * Lists one card per proposed operator, with the shop's account there or an invitation to add one.
 * load() shows the device's copy first and then the server's answer, calling render() after each,
 * and render() rebuilds the whole content from m_accounts and m_offline. A tap on a card opens the
 * account form, and load() runs again only if that form closes with true.
 */
#include "features/mobile_payment/presentation/mobile_payment_settings_screen.h"
#include "shared/widgets/carte.h"

#include "core/formatting/phone_formatter.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/mobile_payment/data/mobile_payment_providers.h"
#include "features/mobile_payment/presentation/lecture_des_comptes.h"
#include "features/mobile_payment/presentation/mobile_payment_account_form_screen.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/barre_d_attente.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/tuile_avatar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A card that answers a tap as a whole.
class CarteDOperateur : public QFrame
{
    Q_OBJECT
public:
    using QFrame::QFrame;

signals:
    void clicked();

protected:
    // The tap is decided on release, and estUnTape filters it: a release it rejects emits nothing.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (estUnTape(this, event))
            emit clicked();
    }
};

// Builds the card for an operator whether or not an account exists. Without one, the subtitle
// invites the user to add a number and the icon is a plus sign instead of a chevron.
CarteDOperateur* carteDOperateur(const QString& operatorCode, const std::optional<MobilePaymentAccount>& account)
{
    auto* card = new CarteDOperateur;
    card->setObjectName(QStringLiteral("operateur-") + operatorCode);
    card->setCursor(Qt::PointingHandCursor);
    // The selector names this card by its object name, so the border and background do not spread
    // to the labels inside it. The name set above and the one in the selector must stay identical.
    card->setStyleSheet(QStringLiteral("#operateur-") + operatorCode
        + QStringLiteral(" { background: white; border: 1px solid #E0E4E1; border-radius: 12px; }"));
    auto* line = new QHBoxLayout(card);
    line->setContentsMargins(16, 12, 16, 12);
    line->addWidget(new TuileAvatar(appIcon(AppIcon::phone, AppColors::primary)));
    auto* texts = new QVBoxLayout;
    texts->addWidget(styledLabel(operatorLabel(operatorCode), TextRole::titleMedium));
    // Two lines for an existing account: the number and the holder's name, then whether a QR code
    // is stored.
    const QString subtitle = account
        ? formatPhoneForDisplay(account->phone) + QStringLiteral(" · ") + account->holderName + QLatin1Char('\n')
            + (account->hasQr ? QStringLiteral("QR code enregistré") : QStringLiteral("Pas de QR code"))
        : QStringLiteral("Aucun numéro — touchez pour en ajouter un.");
    QLabel* sub = styledLabel(subtitle, TextRole::bodyMedium, AppColors::onSurfaceVariant);
    sub->setObjectName(QStringLiteral("sous-titre"));
    texts->addWidget(sub);
    line->addLayout(texts, 1);
    auto* trailing = new QLabel;
    trailing->setPixmap(
        appIcon(account ? AppIcon::chevronRight : AppIcon::add, AppColors::onSurfaceVariant).pixmap(24, 24));
    line->addWidget(trailing);
    return card;
}

} // namespace

MobilePaymentSettingsScreen::MobilePaymentSettingsScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop))
{
    setObjectName(QStringLiteral("paiement-mobile"));
    auto* layout = colonneDEcran(this);
    layout->addWidget(new AppBar(QStringLiteral("Paiement mobile")));
    m_body = corpsDEcran(layout);
    // m_accounts is still unset here, so this first render shows the waiting bar. The load is put
    // off to the event loop, which lets the creator connect to loaded first.
    render();
    QTimer::singleShot(0, this, [this] { load(); });
}

QCoro::Task<> MobilePaymentSettingsScreen::load()
{
    const ScreenGuard guard(this);
    MobilePaymentRepository& repository = m_container.read(mobilePaymentRepositoryProvider);
    auto reading = comptesDeLAppareil(repository, m_shop.id);
    const std::optional<QList<MobilePaymentAccount>> cached = co_await guard(reading);
    // A missing device copy does not erase a list already on screen. On the first load it becomes
    // an empty list, so the cards replace the waiting bar before the server has answered.
    if (cached)
        m_accounts = *cached;
    else if (!m_accounts)
        m_accounts = QList<MobilePaymentAccount>();
    render();
    auto asking = comptesDuServeur(repository, m_shop.id);
    const ComptesDuServeur server = co_await guard(asking);
    // Without a list from the server the device's accounts stay in place.
    if (server.comptes)
        m_accounts = *server.comptes;
    // The offline note appears both when no list came back and when one came back without the
    // server being reached.
    m_offline = !server.comptes || !server.enLigne;
    render();
    emit loaded();
}

// Opens the form and waits for it to close. An operator with no account passes an empty optional,
// which gives a blank form without a removal button.
QCoro::Task<> MobilePaymentSettingsScreen::openForm(QString operatorCode)
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const ScreenGuard guard(this);
    const auto account = compteDeLOperateur(m_accounts.value_or(QList<MobilePaymentAccount>()), operatorCode);
    auto opening = navigator->push(new MobilePaymentAccountFormScreen(m_container, m_shop, operatorCode, account));
    const QVariant changed = co_await guard(opening);
    // An empty or false result means nothing was saved or removed, so the list on screen is still
    // good and no reload is made.
    if (!changed.toBool())
        co_return;
    auto loading = load();
    co_await guard(loading);
}

void MobilePaymentSettingsScreen::render()
{
    // Deletion waits for the event loop, so a widget still handling an event is not destroyed
    // under it. Both paths below then set m_content to the new widget.
    if (m_content)
        m_content->deleteLater();
    // An unset list means nothing has been read yet; an empty list is a real answer and shows the
    // cards with no numbers.
    if (!m_accounts) {
        m_content = auCentre(barreDAttente(240));
        m_body->addWidget(m_content);
        return;
    }
    auto* column = new QWidget;
    auto* content = new QVBoxLayout(column);
    content->setSpacing(12);
    QLabel* intro = styledLabel(QStringLiteral("Quand un client paie par Orange Money ou MTN MoMo, le vendeur lui "
                                               "montre ce numéro, le nom affiché par l’opérateur et, si vous en avez "
                                               "un, votre QR code marchand."),
        TextRole::bodyMedium);
    intro->setWordWrap(true);
    content->addWidget(intro);
    if (m_offline) {
        QLabel* offline = styledLabel(QStringLiteral("Hors ligne : voici ce que ce téléphone a gardé."),
            TextRole::bodySmall, AppColors::onSurfaceVariant);
        offline->setObjectName(QStringLiteral("hors-ligne"));
        content->addWidget(offline);
    }
    for (const QString& operatorCode : operateursProposes()) {
        CarteDOperateur* card = carteDOperateur(operatorCode, compteDeLOperateur(*m_accounts, operatorCode));
        // operatorCode is captured by copy because the loop's reference is gone by the time the
        // card is tapped.
        connect(card, &CarteDOperateur::clicked, this, [this, operatorCode] { openForm(operatorCode); });
        content->addWidget(card);
    }
    content->addStretch(1);
    auto* scroll = ColonneDeFormulaire::defilante(column);
    m_content = scroll;
    m_body->addWidget(m_content);
}

#include "mobile_payment_settings_screen.moc"
#include "shared/widgets/screen_guard.h"

#include "moc_mobile_payment_settings_screen.cpp"
