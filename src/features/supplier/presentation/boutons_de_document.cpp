/*
 * Offers three ways out for a supplier document: a printed ticket, a text message and a PDF. The
 * widget knows nothing of orders or invoices; the DocumentFournisseur it receives carries the
 * functions that build each form, and they are called after a click rather than at construction.
 * Each action is a coroutine that ends by emitting its own signal.
 */
#include "features/supplier/presentation/boutons_de_document.h"

#include "core/providers/core_providers.h"
#include "core/sharing/file_saving.h"
#include "core/sharing/link_launching.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/invoice/data/generer_facture.h"
#include "features/invoice/data/invoice_providers.h"
#include "features/printing/presentation/impression_de_ticket.h"
#include "features/shop/data/shop_providers.h"
#include "features/supplier/presentation/supplier_ui.h"
#include "shared/widgets/bouton_a_contour.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/share_sheet.h"

#include <QDebug>
#include <QPushButton>
#include <QVBoxLayout>

BoutonsDeDocument::BoutonsDeDocument(
    ProviderContainer& container, Shop shop, QString supplierName, DocumentFournisseur document, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_shop(std::move(shop)),
      m_supplierName(std::move(supplierName)),
      m_document(std::move(document))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    // The reference captures serve only during construction; the action itself is moved into the
    // button and captures this.
    const auto bouton = [&](const QString& text, const QString& name, AppIcon icon, std::function<void()> action) {
        column->addWidget(boutonAContour(text, name, icon, this, std::move(action)));
    };
    bouton(QStringLiteral("Imprimer"), QStringLiteral("document-imprimer"), AppIcon::printer, [this] { imprimer(); });
    bouton(QStringLiteral("Envoyer par message"), QStringLiteral("document-partager"), AppIcon::phone,
        [this] { partager(); });
    bouton(QStringLiteral("Partager en PDF"), QStringLiteral("document-pdf"), AppIcon::pdf, [this] { partagerPdf(); });
}

QString BoutonsDeDocument::nomDeFichier(const QString& prefix, const QString& supplierName, const QDateTime& createdAt)
{
    QString name = supplierName;
    // Only the supplier's name is cleaned, so the prefix must already suit a file name. With
    // "facture-", "Sarl C:D" and a creation time of 1000 ms, the result is "facture-Sarl
    // C_D-1000.pdf".
    for (QChar& c : name)
        if (QStringLiteral("\\/:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    return prefix + name + QLatin1Char('-') + QString::number(createdAt.toMSecsSinceEpoch()) + QStringLiteral(".pdf");
}

void BoutonsDeDocument::annoncer(const QString& text)
{
    supplier_ui::annoncer(this, text);
}

QCoro::Task<> BoutonsDeDocument::imprimer()
{
    const ScreenGuard guard(this);
    // The ticket function is passed, not its bytes, because the accents and paper arguments are
    // not known here.
    auto printing = imprimerTicket(this, m_container, m_document.ticket);
    co_await guard(printing);
    emit impressionTerminee();
}

QCoro::Task<> BoutonsDeDocument::partager()
{
    const ScreenGuard guard(this);
    auto sharing = partagerTexteOuSignaler(
        this, m_container.read(linkLauncherProvider), m_document.texte(), m_document.prefixeDeSujet + m_supplierName);
    co_await guard(sharing);
    emit partageTermine();
}

QCoro::Task<> BoutonsDeDocument::partagerPdf()
{
    const ScreenGuard guard(this);
    try {
        const PolicesDocument& fonts = policesFacture();
        // The issuer's identity is read at each click and must be complete before the PDF is built
        // from it.
        auto reading = identiteDeLaBoutique(m_container.read(invoiceSettingsRepositoryProvider), m_shop,
            &m_container.read(shopRepositoryProvider), clockOf(m_container));
        const IdentiteFacturation identite = co_await guard(reading);
        const QByteArray bytes = m_document.pdf(identite, fonts);
        auto saving
            = sharePdfBytes(bytes, nomDeFichier(m_document.prefixeDeFichier, m_supplierName, m_document.createdAt),
                m_document.prefixeDeSujet + m_supplierName);
        const QString path = co_await guard(saving);
        // An empty path means there is no saved file to name, so nothing is announced.
        if (!path.isEmpty())
            annoncer(messageEnregistrement(path));
    } catch (const std::exception& error) {
        // The technical reason goes to the debug output; the user gets a general sentence.
        qDebug().noquote() << m_document.echecPdf + QString::fromUtf8(error.what());
        annoncer(QStringLiteral("Impossible de générer le PDF pour le moment."));
    }
    // Reached after a caught failure as well as after a success.
    emit pdfTermine();
}

#include "moc_boutons_de_document.cpp"
