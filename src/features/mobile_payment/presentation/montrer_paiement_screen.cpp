/*
 * Shows a customer what is needed to pay by mobile money: the amount, the number, the holder's
 * name and, when present, the merchant code and QR picture. load() passes the device's accounts
 * and then the server's through apply(), which keeps the one for this operator along with its
 * cached picture. render() rebuilds the content from that state after each step, so a known
 * account can be on screen before the server answers. The amount and currency are fixed at
 * construction and do not depend on the load.
 */
#include "features/mobile_payment/presentation/montrer_paiement_screen.h"

#include "core/formatting/money_format.h"
#include "core/formatting/phone_formatter.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/mobile_payment/data/mobile_payment_providers.h"
#include "features/mobile_payment/presentation/lecture_des_comptes.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/barre_d_attente.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/message_au_centre.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QPixmap>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QFrame* separateurPaiement()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #DDDDDD;"));
    return line;
}

// font() gives the label's current font, so the size chosen by the role is kept and only the
// weight changes.
QLabel* gras(const QString& text, TextRole role)
{
    QLabel* label = styledLabel(text, role);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

QLabel* grisPaiement(const QString& text)
{
    QLabel* label = styledLabel(text, TextRole::bodyMedium, AppColors::onSurfaceVariant);
    label->setWordWrap(true);
    return label;
}

} // namespace

MontrerPaiementScreen::MontrerPaiementScreen(ProviderContainer& container, QString shopId, QString operatorCode,
    double amount, QString currency, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_shopId(std::move(shopId)),
      m_operator(std::move(operatorCode)),
      m_amount(amount),
      m_currency(std::move(currency))
{
    setObjectName(QStringLiteral("montrer-paiement"));
    auto* layout = colonneDEcran(this);
    layout->addWidget(new AppBar(QStringLiteral("Payer par ") + operatorLabel(m_operator)));
    m_body = corpsDEcran(layout);
    render();
    // Runs from the event loop once the constructor has returned, so the creator can connect to
    // loaded before it is emitted.
    QTimer::singleShot(0, this, [this] { load(); });
}

QCoro::Task<> MontrerPaiementScreen::load()
{
    const ScreenGuard guard(this);
    MobilePaymentRepository& repository = m_container.read(mobilePaymentRepositoryProvider);
    auto reading = comptesDeLAppareil(repository, m_shopId);
    const std::optional<QList<MobilePaymentAccount>> cached = co_await guard(reading);
    // A missing device copy is treated as an empty list. Coming from the device, it finds no
    // account and changes nothing, so the waiting bar stays until the server has been asked.
    auto applying = apply(cached.value_or(QList<MobilePaymentAccount>()), Source::appareil);
    co_await guard(applying);

    auto asking = comptesDuServeur(repository, m_shopId);
    const ComptesDuServeur server = co_await guard(asking);
    // Only a list the server really gave may take an account away; an offline refresh returns the
    // device's own copy, which was applied already.
    if (server.comptes) {
        auto applyingFresh = apply(*server.comptes, server.enLigne ? Source::serveur : Source::appareil);
        co_await guard(applyingFresh);
    }
    // Set before the last render, because render() needs it to tell "still waiting" from "no
    // account". The offline flag then selects which explanation is given.
    m_loaded = true;
    m_offline = !server.enLigne;
    render();
    emit loaded();
}

// Looks for this operator's account in the list and replaces what is shown. When it is absent, the
// source decides: a server list clears the account and its QR, a device list leaves the screen as
// it is.
QCoro::Task<> MontrerPaiementScreen::apply(QList<MobilePaymentAccount> accounts, Source source)
{
    const ScreenGuard guard(this);
    const std::optional<MobilePaymentAccount> found = compteDeLOperateur(accounts, m_operator);
    if (!found) {
        // A removed account must never be shown to a customer.
        if (source == Source::serveur) {
            m_account.reset();
            m_qr.reset();
            render();
        }
        co_return;
    }
    // The picture is read before either member changes, so a new number is never shown beside the
    // previous account's QR. If the read fails, image stays empty and the account is shown without
    // a QR: the number and name are enough to pay.
    std::optional<QByteArray> image;
    try {
        auto reading = m_container.read(mobilePaymentRepositoryProvider).qrEnCache(m_shopId, *found);
        image = co_await guard(reading);
    } catch (const std::exception&) {
    }
    m_account = found;
    m_qr = image;
    render();
}

// Copies the number as stored in the account, not the spaced form shown on screen. Without an
// account it does nothing, and without a Navigator the copy still happens but no message is shown.
void MontrerPaiementScreen::copyPhone()
{
    if (!m_account)
        return;
    QApplication::clipboard()->setText(m_account->phone);
    if (Navigator* navigator = Navigator::of(this))
        navigator->showSnackBar({ QStringLiteral("Numéro copié."), {}, {}, 4000 });
}

void MontrerPaiementScreen::render()
{
    // The old content is deleted once control returns to the event loop; both branches below set
    // m_content to its replacement.
    if (m_content)
        m_content->deleteLater();
    const QString label = operatorLabel(m_operator);
    if (!m_account) {
        // Until the load has ended, a missing account shows only the waiting bar, so the customer
        // does not read "no number" while the server may still provide one.
        if (!m_loaded) {
            m_content = auCentre(barreDAttente(240));
        } else {
            // Offline, the device cannot tell whether the shop has a number, so the text asks for
            // a connection. Online, the absence is certain and the text says where the owner can
            // add one.
            const QString text = m_offline
                ? QStringLiteral("Ce téléphone n’a pas encore reçu les numéros de paiement de la boutique.\n\n"
                                 "Connectez-le une fois à Internet : ils resteront ensuite disponibles hors ligne.")
                : QStringLiteral("Aucun numéro ") + label
                    + QStringLiteral(" n’est enregistré pour cette boutique.\n\n"
                                     "Le propriétaire peut l’ajouter dans « Plus » puis « Paiement mobile ».");
            m_content = messageAuCentre(text, QStringLiteral("aucun-compte"), AppColors::onSurfaceVariant);
        }
        m_body->addWidget(m_content);
        return;
    }

    const MobilePaymentAccount& account = *m_account;
    auto* column = new QWidget;
    auto* content = new QVBoxLayout(column);
    content->setSpacing(8);
    content->addWidget(styledLabel(QStringLiteral("Montant à envoyer"), TextRole::titleSmall));
    QLabel* amount = gras(formatMoneyForDocument(m_amount, m_currency), TextRole::displaySmall);
    amount->setObjectName(QStringLiteral("montant-a-payer"));
    content->addWidget(amount);

    content->addWidget(separateurPaiement());
    content->addWidget(styledLabel(QStringLiteral("Numéro ") + label, TextRole::titleSmall));
    auto* phoneLine = new QHBoxLayout;
    QLabel* phone = gras(formatPhoneForDisplay(account.phone), TextRole::headlineMedium);
    phone->setObjectName(QStringLiteral("numero-a-payer"));
    // Lets the number be selected with the mouse, besides the copy button.
    phone->setTextInteractionFlags(Qt::TextSelectableByMouse);
    phoneLine->addWidget(phone, 1);
    auto* copy = new QToolButton;
    copy->setObjectName(QStringLiteral("copier-numero"));
    copy->setIcon(appIcon(AppIcon::document, AppColors::primary));
    copy->setToolTip(QStringLiteral("Copier le numéro"));
    connect(copy, &QToolButton::clicked, this, [this] { copyPhone(); });
    phoneLine->addWidget(copy);
    content->addLayout(phoneLine);

    content->addWidget(styledLabel(QStringLiteral("Au nom de"), TextRole::titleSmall));
    QLabel* holder = gras(account.holderName, TextRole::titleLarge);
    holder->setObjectName(QStringLiteral("titulaire"));
    content->addWidget(holder);
    content->addWidget(grisPaiement(
        label + QStringLiteral(" affichera ce nom avant que vous validiez. S’il est différent, n’envoyez rien.")));

    // The merchant code is optional, and its heading is left out along with it.
    if (account.merchantCode) {
        content->addWidget(styledLabel(QStringLiteral("Code marchand"), TextRole::titleSmall));
        QLabel* code = gras(*account.merchantCode, TextRole::titleLarge);
        code->setObjectName(QStringLiteral("code-marchand"));
        content->addWidget(code);
    }

    if (m_qr) {
        QPixmap picture;
        // The separator and the scan instruction are added only once the bytes decode, so a
        // picture Qt cannot read leaves no empty section behind.
        if (picture.loadFromData(*m_qr)) {
            content->addWidget(separateurPaiement());
            auto* qr = new QLabel;
            qr->setObjectName(QStringLiteral("qr-a-scanner"));
            // Fits the picture inside 280 by 280 without distorting it: 1000 by 500 becomes 280 by
            // 140.
            qr->setPixmap(picture.scaled(280, 280, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            qr->setAlignment(Qt::AlignCenter);
            content->addWidget(qr);
            QLabel* scan = grisPaiement(QStringLiteral("Scannez avec votre application ") + label + QLatin1Char('.'));
            scan->setAlignment(Qt::AlignCenter);
            content->addWidget(scan);
        }
    }
    content->addStretch(1);

    auto* scroll = ColonneDeFormulaire::defilante(column);
    m_content = scroll;
    m_body->addWidget(m_content);
}

#include "moc_montrer_paiement_screen.cpp"
