/*
 * Shows one supplier invoice from the copy it was given, and lets it be cancelled. The whole page
 * is rebuilt by render from m_invoice and m_busy, so a change to either shows only after another
 * call to it. cancelInvoice asks for confirmation, sends the request through the repository,
 * replaces m_invoice on success and renders again. The header buttons follow the same state:
 * cancel while there is no payment, delete once cancelled.
 */
#include "features/supplier/presentation/supplier_invoice_detail_screen.h"

#include "core/formatting/date_format.h"
#include "core/formatting/money_format.h"
#include "core/network/http_error.h"
#include "core/network/offline_guard.h"
#include "core/providers/core_providers.h"
#include "core/time/clock.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/shop/presentation/shop_document_header.h"
#include "features/supplier/data/supplier_providers.h"
#include "features/supplier/domain/supplier_document_pdf.h"
#include "features/supplier/domain/supplier_document_text.h"
#include "features/supplier/domain/supplier_labels.h"
#include "features/supplier/presentation/bandeau_etat_facture.h"
#include "features/supplier/presentation/bouton_supprimer_annule.h"
#include "features/supplier/presentation/boutons_de_document.h"
#include "features/supplier/presentation/supplier_ui.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/zone_defilante.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

// The layout must exist before render, which adds the page to it. Nothing is fetched here: the
// first page shows the invoice as the caller passed it.
SupplierInvoiceDetailScreen::SupplierInvoiceDetailScreen(
    ProviderContainer& container, Shop shop, Supplier supplier, SupplierInvoice invoice, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_shop(std::move(shop)),
      m_supplier(std::move(supplier)),
      m_invoice(std::move(invoice))
{
    setObjectName(QStringLiteral("supplier-invoice-detail-screen"));
    m_layout = colonneDEcran(this);
    render();
}

// Builds a line with the label on the left, which takes the spare width, and the value on the
// right. Both share one style, so bold and colour apply to the whole line.
QWidget* SupplierInvoiceDetailScreen::summaryRow(const QString& label, const QString& value, bool bold, QColor color)
{
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    QString style = QStringLiteral("font-weight: %1;").arg(bold ? 700 : 400);
    // An invalid colour means "keep the default text colour". Its name() would still give a usable
    // black, hence the test.
    if (color.isValid())
        style += QStringLiteral(" color: %1;").arg(color.name());
    auto* left = new QLabel(label);
    left->setStyleSheet(style);
    auto* right = new QLabel(value);
    right->setStyleSheet(style);
    right->setAlignment(Qt::AlignRight);
    l->addWidget(left, 1);
    l->addWidget(right);
    return row;
}

void SupplierInvoiceDetailScreen::render()
{
    // The old page leaves the layout at once but is destroyed later, from the event loop, so a
    // widget whose signal is still being handled is not deleted under its own feet.
    if (m_page) {
        m_layout->removeWidget(m_page);
        m_page->deleteLater();
    }
    m_page = new QWidget;
    auto* page = new QVBoxLayout(m_page);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    m_layout->addWidget(m_page);

    auto* bar = new AppBar(QStringLiteral("Détail de la facture"));
    // A single payment is enough to remove the cancel button. An invoice that has payments and is
    // not cancelled gets neither this button nor the delete one.
    if (!m_invoice.cancelled && m_invoice.payments.isEmpty()) {
        QToolButton* cancel
            = bar->addAction(appIcon(AppIcon::close, AppColors::onSurface), QStringLiteral("Annuler la facture"));
        cancel->setObjectName(QStringLiteral("annuler-facture"));
        // The button is created anew by each render, so its enabled state is fixed here from
        // m_busy and does not follow it afterwards.
        cancel->setEnabled(!m_busy);
        connect(cancel, &QToolButton::clicked, this, [this] { cancelInvoice(); });
    }
    page->addWidget(bar);
    if (m_invoice.cancelled) {
        // The deletion captures the container's address and copies of the id and invoice instead
        // of this, so it does not reach back into the screen's members.
        ProviderContainer* c = &m_container;
        const QString shopId = m_shop.id;
        const SupplierInvoice cancelled = m_invoice;
        page->addWidget(
            new BoutonSupprimerAnnule(m_container, QStringLiteral("Supprimer cette facture ?"),
                QStringLiteral("Cette facture annulée disparaîtra de la fiche du fournisseur. Elle ne "
                               "comptait déjà plus dans ce que vous lui devez."),
                QStringLiteral("Facture supprimée."),
                [c, shopId, cancelled]() -> QCoro::Task<> {
                    // The lambda is not a coroutine itself: it only returns the repository's task
                    // to the button that awaits it.
                    return c->read(supplierRepositoryProvider).supprimerUneFactureAnnulee(shopId, cancelled);
                }),
            0, Qt::AlignRight);
    }

    auto* body = new QWidget;
    auto* lines = new QVBoxLayout(body);
    lines->setContentsMargins(16, 16, 16, 16);
    lines->setSpacing(10);
    lines->addWidget(new ShopDocumentHeader(m_container, m_shop, m_invoice.createdAt, m_invoice.documentNumber));
    if (m_invoice.cancelled) {
        auto* box = new QFrame;
        box->setObjectName(QStringLiteral("facture-annulee"));
        box->setStyleSheet(QStringLiteral("#facture-annulee { background: %1; border-radius: 12px; }")
                               .arg(AppColors::errorContainer.name()));
        auto* row = new QHBoxLayout(box);
        auto* icon = new QLabel;
        icon->setPixmap(appIcon(AppIcon::close, AppColors::error, 20).pixmap(20, 20));
        row->addWidget(icon);
        auto* text = new QLabel(QStringLiteral("Facture annulée"));
        text->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(AppColors::error.name()));
        row->addWidget(text, 1);
        lines->addWidget(box);
    } else {
        lines->addWidget(new BandeauEtatFacture(m_invoice, clockOf(m_container).now()));
    }
    const QString currency = m_invoice.currency;
    lines->addWidget(summaryRow(QStringLiteral("Montant"), formatMoneyForDocument(m_invoice.amount, currency), true));
    lines->addWidget(summaryRow(QStringLiteral("Déjà versé"), formatMoneyForDocument(m_invoice.amountPaid, currency)));
    // What remains due stands out in bold and in the error colour until the invoice is settled:
    // with 60 left of 100 the line is highlighted, once settled it looks like the line above. The
    // three amounts are read from the invoice, not computed here.
    lines->addWidget(summaryRow(QStringLiteral("Reste dû"), formatMoneyForDocument(m_invoice.amountDue, currency),
        !m_invoice.settled, m_invoice.settled ? QColor() : AppColors::error));
    if (m_invoice.dueDate)
        lines->addWidget(summaryRow(QStringLiteral("Échéance"), formatDate(*m_invoice.dueDate)));
    // Both are tested because the settlement date is optional: a settled invoice without one
    // simply has no such line.
    if (m_invoice.settled && m_invoice.settledAt)
        lines->addWidget(summaryRow(QStringLiteral("Soldée le"), formatDateTime(*m_invoice.settledAt)));
    lines->addWidget(supplier_ui::titre(QStringLiteral("Versements")));
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    lines->addWidget(divider);
    if (m_invoice.payments.isEmpty())
        lines->addWidget(new QLabel(QStringLiteral("Aucun versement enregistré pour cette facture.")));
    // Each payment is written with its own currency, not with the invoice's used for the totals
    // above.
    for (const SupplierPayment& payment : m_invoice.payments)
        lines->addWidget(summaryRow(formatDateTime(payment.recordedAt) + QStringLiteral(" · ")
                + libelleDe(supplierPaymentMethodLabels(), payment.method),
            formatAmountExact(payment.amount) + QLatin1Char(' ') + deviseEcrite(payment.currency)));
    lines->addStretch();
    // Only the body scrolls. It takes the spare height, so the bar stays above it and the document
    // buttons below.
    auto* scroll = zoneDefilante(body);
    page->addWidget(scroll, 1);

    // The document functions run later, when a button calls them. Local copies make [=] capture
    // values; naming the members instead would capture this. After a cancellation, render builds
    // new buttons around the new invoice.
    const Shop shop = m_shop;
    const Supplier supplier = m_supplier;
    const SupplierInvoice invoice = m_invoice;
    // The clock is captured by address, not its time, so the PDF gets the moment it is produced
    // rather than the moment the page was drawn.
    Clock* clock = &clockOf(m_container);
    page->addWidget(new BoutonsDeDocument(m_container, m_shop, m_supplier.name,
        { QStringLiteral("facture-"), QStringLiteral("Facture — "),
            QStringLiteral("Partage PDF de la facture impossible : "), m_invoice.createdAt,
            [=](const IdentiteFacturation& identite, const PolicesDocument& fonts) {
                return formatFactureFournisseurPdf(identite, invoice, fonts, shop, supplier, clock->now());
            },
            [=] { return formatSupplierInvoiceText(invoice, shop, supplier); },
            [=](bool accents, PaperSize paper) {
                return formatSupplierInvoiceEscPos(accents, invoice, paper, shop, supplier);
            } }));
}

// Declining the dialog ends the coroutine with no state changed and no signal. After a
// confirmation, success and a caught failure both lead to the final render and to
// annulationTerminee, so the signal means the attempt is over, not that it worked.
QCoro::Task<> SupplierInvoiceDetailScreen::cancelInvoice()
{
    if (m_busy)
        co_return;
    const ScreenGuard guard(this);
    auto asking = confirmerDansDialogue(this, QStringLiteral("Annuler cette facture ?"),
        QStringLiteral("Elle ne comptera plus dans le solde dû à ce fournisseur ni dans les factures en retard. Cette "
                       "action ne peut plus être défaite une fois un versement enregistré."),
        QStringLiteral("Revenir"), QStringLiteral("Annuler la facture"));
    const bool yes = co_await guard(asking);
    if (!yes)
        co_return;
    // Set only once the user has confirmed; the render that follows is what disables the cancel
    // button during the request.
    m_busy = true;
    render();
    // After the try block exactly one of these is set: the assignment happens only if the await
    // returns, and otherwise the handler stores the exception. The code below relies on it, since
    // rethrowing a null exception_ptr is not allowed.
    std::optional<SupplierInvoice> cancelled;
    std::exception_ptr failure;
    try {
        auto cancelling = m_container.read(supplierRepositoryProvider).cancelInvoice(m_shop.id, m_invoice);
        cancelled = co_await guard(cancelling);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    m_busy = false;
    if (cancelled) {
        // Must precede the final render, which picks the banner and header button from this
        // invoice.
        m_invoice = *cancelled;
        supplier_ui::annoncer(this, QStringLiteral("Facture annulée."));
    } else {
        // The stored exception is rethrown only to learn its type. An HttpError is worded through
        // serverMessageOr with a fallback text; any other std::exception is announced as being
        // offline.
        bool http = false;
        try {
            std::rethrow_exception(failure);
        } catch (const HttpError&) {
            http = true;
        } catch (const std::exception&) {
        }
        supplier_ui::annoncer(this,
            http ? serverMessageOr(failure, QStringLiteral("Impossible d'annuler cette facture."))
                 : QStringLiteral("Hors ligne — impossible d'annuler cette facture."));
    }
    // Needed after a failure too: m_busy is false again, but the button on the current page was
    // built disabled.
    render();
    emit annulationTerminee();
}

#include "moc_supplier_invoice_detail_screen.cpp"
