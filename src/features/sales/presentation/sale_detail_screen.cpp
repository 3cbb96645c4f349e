/*
 * Shows one recorded sale with its payments, credit, repayments and returns, and turns it into a
 * printed receipt, a shared text, a PDF ticket or an invoice. The constructor draws the screen,
 * then starts three independent loads: product names with barcodes, the shop logo, and the user's
 * role. Each stores its result in members and calls render, which rebuilds the body and the action
 * bar from them. The receipt outputs go through recuDUneVente, and the invoice through
 * produireFacture, which first collects a barcode for each line that has one. m_sale itself is
 * only read.
 */
#include "features/sales/presentation/sale_detail_screen.h"

#include "core/formatting/date_format.h"
#include "core/formatting/money_format.h"
#include "core/formatting/phone_formatter.h"
#include "core/pdf/polices_facture.h"
#include "core/providers/core_providers.h"
#include "core/session/droits.h"
#include "core/session/session_store.h"
#include "core/sharing/file_saving.h"
#include "core/sharing/link_launching.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/customer/data/customer_providers.h"
#include "features/invoice/data/generer_facture.h"
#include "features/invoice/data/invoice_providers.h"
#include "features/invoice/presentation/demander_client_facture.h"
#include "features/mobile_payment/data/mobile_payment_providers.h"
#include "features/printing/domain/receipt_text.h"
#include "features/printing/domain/ticket_pdf.h"
#include "features/sales/domain/facture_de_la_vente.h"
#include "features/sales/domain/payment_method_labels.h"
#include "features/sales/presentation/imprimer_recu.h"
#include "features/sales/presentation/receipt_screen.h"
#include "features/shop/data/shop_providers.h"
#include "shared/sharing/imprimer_pdf.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/barre_d_attente.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/document_barcode.h"
#include "shared/widgets/droits_de_l_ecran.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/share_sheet.h"
#include "shared/widgets/styled_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The product alone is not enough: two variants of one product may be on the same sale. An item
// without a variant matches only a line without one.
bool memeArticle(const SaleLineItem& line, const ReturnedItem& item)
{
    return line.productId == item.productId && line.variantId == item.variantId && line.partId == item.partId;
}

// The names map, from product id to catalogue name, is there for lines that do not settle the name
// by themselves; the variant label is added whichever name is used.
QString nomAffiche(const SaleLineItem& line, const QHash<QString, QString>& names)
{
    const QString name = nomDuProduitVendu(line, names);
    return line.variantLabel ? name + QStringLiteral(" — ") + *line.variantLabel : name;
}

// A returned item is named after the first sale line it matches, so it reads the same as in the
// list of articles, variant included. Without a match it falls back to the catalogue name, then to
// "Produit supprimé".
QString nomRapporte(const Sale& sale, const ReturnedItem& item, const QHash<QString, QString>& names)
{
    for (const SaleLineItem& line : sale.items)
        if (memeArticle(line, item))
            return nomAffiche(line, names);
    return names.value(item.productId, QStringLiteral("Produit supprimé"));
}

// The left text takes the free width and wraps, while the right one keeps its own width and stays
// at the top, so a long product name never pushes the amount out of line. The row's name is
// optional, but the right label is always called "valeur", so it can be found inside a named row.
QWidget* ligneSaleDetail(
    const QString& left, const QString& right, const QString& name = {}, bool bold = false, const QColor& colour = {})
{
    auto* row = new QWidget;
    if (!name.isEmpty())
        row->setObjectName(name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    QLabel* l = styledLabel(left, bold ? TextRole::titleSmall : TextRole::bodyMedium);
    l->setWordWrap(true);
    layout->addWidget(l, 1);
    QLabel* r = styledLabel(right, bold ? TextRole::titleSmall : TextRole::bodyMedium, colour);
    r->setObjectName(QStringLiteral("valeur"));
    layout->addWidget(r, 0, Qt::AlignRight | Qt::AlignTop);
    return row;
}

QLabel* gris(const QString& text, const QString& name = {})
{
    QLabel* label = styledLabel(text, TextRole::bodySmall, AppColors::onSurfaceVariant);
    label->setWordWrap(true);
    // Without a name the label keeps Qt's default empty object name.
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

QLabel* titreSaleDetail(const QString& text)
{
    return styledLabel(text, TextRole::titleMedium);
}

} // namespace

// Single source for the printed receipt, the shared text and the PDF ticket, so the three carry
// the same figures. It starts from the shop's details and then fills in what belongs to the sale.
// Amounts are copied as recorded, not computed again from the lines.
ReceiptData recuDUneVente(const Shop& shop, const Sale& sale, const QHash<QString, QString>& catalogueNames)
{
    ReceiptData data = recuDeLaBoutique(shop);
    // The sale's own currency, should the shop's have changed since.
    data.currency = sale.currency;
    data.discountType = sale.discountType;
    data.discountAmount = sale.discountAmount;
    data.subtotal = sale.subtotal;
    data.total = sale.totalAmount;
    data.instant = sale.createdAt.toLocalTime();
    // The receipt describes its articles as cart lines, so each recorded line is turned back into
    // one, with the price it was sold at and the sale's currency.
    for (const SaleLineItem& item : sale.items) {
        CartLine line;
        line.productId = item.productId;
        line.category = item.category;
        line.serialNumbers = item.serialNumbers;
        line.variantId = item.variantId;
        line.variantLabel = item.variantLabel;
        line.productName = nomDuProduitVendu(item, catalogueNames);
        line.unitPrice = item.unitPrice;
        line.currency = sale.currency;
        line.quantity = item.quantity;
        data.lines.append(line);
    }
    data.payments = sale.payments;
    data.priceAdjustment = sale.priceAdjustment;
    data.customerName = sale.customerName;
    data.customerPhone = sale.customerPhone;
    // Converted to local time before the date is taken. An instant of 23:30 UTC on the 4th is
    // 00:30 on the 5th one hour further east; taking the date first would print the 4th.
    if (sale.dueDate)
        data.dueDate = sale.dueDate->toLocalTime().date();
    data.cashReceived = sale.cashReceived;
    data.changeGiven = sale.changeGiven;
    for (const SaleReturn& r : sale.returns) {
        // The last braces leave the list of items empty; the loop below fills it.
        ReceiptReturnLine line { r.recordedAt, libelleDIssue(r.outcome), r.amount, {} };
        for (const ReturnedItem& item : r.items)
            line.items.append({ nomRapporte(sale, item, catalogueNames), item.quantity, item.damaged });
        data.returns.append(line);
    }
    data.netTotal = sale.netTotalAmount;
    // May be missing: a sale that is not synchronised yet has no number, and its receipt can still
    // be produced.
    data.documentNumber = sale.documentNumber;
    return data;
}

SaleDetailScreen::SaleDetailScreen(ProviderContainer& container, Shop shop, Sale sale, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop)), m_sale(std::move(sale))
{
    setObjectName(QStringLiteral("detail-vente"));
    m_layout = colonneDEcran(this);
    m_layout->addWidget(new AppBar(QStringLiteral("Détail de la vente")));
    render();
    // The zero timer starts the loads from the event loop, after the constructor has returned,
    // which leaves the creator time to connect to the signals. With this screen as its context,
    // the timer does nothing if the screen is destroyed first. The tasks are not awaited, so the
    // loads overlap and may end in any order; each one renders for itself.
    QTimer::singleShot(0, this, [this] {
        loadProductNames();
        loadShopLogo();
        loadRole();
    });
}

// Decides whether the invoice section exists. The answer can change once loadRole has stored the
// role, so it is asked again at each render and not kept.
bool SaleDetailScreen::peutFacturer() const
{
    return estProprietaireOuGerant(m_role);
}

void SaleDetailScreen::showSnack(const QString& text)
{
    // Outside a Navigator the message is silently dropped.
    if (Navigator* navigator = Navigator::of(this))
        navigator->showSnackBar({ text, {}, {}, 4000 });
}

QCoro::Task<> SaleDetailScreen::loadProductNames()
{
    const ScreenGuard guard(this);
    try {
        auto reading = m_container.read(catalogRepositoryProvider).localProducts(m_shop.id, true);
        const QList<Product> products = co_await guard(reading);
        // Both maps are keyed by product id. Names serve the display and the receipts, barcodes
        // serve as invoice references. A barcode made only of spaces is left out, so looking it up
        // gives an empty string, just as for a product without one.
        for (const Product& product : products) {
            m_names.insert(product.id, product.name);
            const QString barcode = product.barcode.value_or(QString()).trimmed();
            if (!barcode.isEmpty())
                m_barcodes.insert(product.id, barcode);
        }
    } catch (const std::exception&) {
        // Lines without their own name then read "Produit supprimé".
    }
    // After the try block, so a failed read also ends the waiting state and the sale is shown. The
    // signal comes after the render, when the content is in place.
    m_loading = false;
    render();
    emit loaded();
}

QCoro::Task<> SaleDetailScreen::loadShopLogo()
{
    if (!m_shop.hasLogo)
        co_return;
    const ScreenGuard guard(this);
    // No render here: the small indicator appears if another load redraws the screen while this
    // one is still waiting.
    m_loadingLogo = true;
    try {
        auto reading = m_container.read(shopRepositoryProvider).getShopLogo(m_shop.organizationId, m_shop.id);
        const QByteArray bytes = co_await guard(reading);
        // An empty answer leaves m_logo unset, so a set m_logo always holds bytes.
        if (!bytes.isEmpty())
            m_logo = bytes;
    } catch (const std::exception&) {
    }
    m_loadingLogo = false;
    render();
}

QCoro::Task<> SaleDetailScreen::loadRole()
{
    // Not a coroutine itself: it returns the helper's task. The render in the callback is what
    // makes the invoice section appear or go.
    return lireLesDroitsDeLEcran(this, m_container, [this](const Droits& droits) {
        m_role = droits.role;
        render();
    });
}

// Rebuilds everything instead of updating widgets, so a change of state needs only its member set
// and a call here. Whatever must survive a redraw has to be in a member.
void SaleDetailScreen::render()
{
    if (m_body) {
        m_layout->removeWidget(m_body);
        // deleteLater, because a render may come from the click of a button in the old action bar,
        // which must outlive its own signal.
        m_body->deleteLater();
        m_body = nullptr;
    }
    if (m_actions) {
        m_layout->removeWidget(m_actions);
        m_actions->deleteLater();
        // Reset here because the bar is not always rebuilt: while loading, and for a cancelled
        // sale, it stays null. A stale pointer would be removed and deleted again at the next
        // render.
        m_actions = nullptr;
    }
    // No action bar while loading, so a receipt cannot be asked for before the product names have
    // been read.
    if (m_loading) {
        m_body = auCentre(new BusyIndicator(36, AppColors::primary));
        m_layout->addWidget(m_body, 1);
        return;
    }
    m_body = ColonneDeFormulaire::defilante(buildBody());
    m_body->setObjectName(QStringLiteral("detail-vente-defilement"));
    m_layout->addWidget(m_body, 1);
    // A cancelled sale can be read but offers neither receipt nor invoice.
    if (!m_sale.cancelled) {
        m_actions = new ColonneDeFormulaire(buildActions());
        m_layout->addWidget(m_actions);
    }
}

QWidget* SaleDetailScreen::buildBody()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(4);
    const Sale& s = m_sale;
    // Captures the sale by reference, which is fine because the lambda is used only within this
    // method. Amounts are shown in the sale's currency, not the shop's.
    const auto money = [&s](double amount) { return formatMoneyForDocument(amount, s.currency); };
    if (s.documentNumber && !s.documentNumber->isEmpty())
        column->addWidget(new DocumentBarcode(s.documentNumber, 44), 0, Qt::AlignHCenter);
    // Three cases: an indicator while the logo is loading, the logo once it is there, and nothing
    // at all if the load ended without one.
    if (m_shop.hasLogo) {
        if (m_loadingLogo) {
            column->addWidget(new BusyIndicator(16, AppColors::primary), 0, Qt::AlignHCenter);
        } else if (m_logo) {
            auto* logo = new QLabel;
            logo->setObjectName(QStringLiteral("detail-logo"));
            // Fits the logo inside 48 by 48 and keeps its proportions: an image of 200 by 100
            // becomes 48 by 24.
            logo->setPixmap(QPixmap::fromImage(QImage::fromData(*m_logo))
                                .scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            column->addWidget(logo, 0, Qt::AlignHCenter);
        }
    }
    if (s.cancelled) {
        auto* card = new QFrame;
        card->setObjectName(QStringLiteral("vente-annulee"));
        // The rule names this one frame because QLabel derives from QFrame: a plain QFrame rule
        // would also paint the labels inside the card.
        card->setStyleSheet(QStringLiteral("QFrame#vente-annulee { background:%1; border-radius:8px; }")
                                .arg(AppColors::errorContainer.name()));
        auto* cardLayout = new QVBoxLayout(card);
        cardLayout->addWidget(styledLabel(QStringLiteral("Vente annulée"), TextRole::titleSmall, AppColors::error));
        if (s.cancelledByUserEmail)
            cardLayout->addWidget(
                styledLabel(QStringLiteral("Annulée par ") + *s.cancelledByUserEmail, TextRole::bodySmall));
        column->addWidget(card);
    }
    column->addWidget(gris(formatDateTime(s.createdAt), QStringLiteral("date-vente")));
    // Both tests are needed: the second protects the dereference of receivedAt.
    if (s.wasSyncedLate() && s.receivedAt)
        column->addWidget(
            gris(QStringLiteral("Synchronisée le ") + formatDateTime(*s.receivedAt), QStringLiteral("synchronisee")));
    if (s.createdByUserEmail)
        column->addWidget(gris(QStringLiteral("Vendu par ") + *s.createdByUserEmail));
    if (s.customerName) {
        QString customer = QStringLiteral("Client : ") + *s.customerName;
        if (s.customerPhone)
            customer += QStringLiteral(" (") + formatPhoneForDisplay(*s.customerPhone) + QStringLiteral(")");
        column->addWidget(styledLabel(customer, TextRole::bodyMedium));
    }
    column->addSpacing(8);
    column->addWidget(titreSaleDetail(QStringLiteral("Articles")));
    // Each row shows quantity times unit price, before any discount; the subtotal, discount and
    // total below are the recorded amounts.
    for (const SaleLineItem& item : s.items)
        column->addWidget(
            ligneSaleDetail(nomAffiche(item, m_names) + QStringLiteral(" × ") + formatQuantity(item.quantity),
                money(item.quantity * item.unitPrice), QStringLiteral("ligne-vente")));
    column->addWidget(ligneSaleDetail(QStringLiteral("Sous-total"), money(s.subtotal)));
    if (s.discountAmount > 0)
        column->addWidget(ligneSaleDetail(QStringLiteral("Remise"), QStringLiteral("- ") + money(s.discountAmount)));
    // An absent adjustment and one of zero both count as none, and hide the row as well as the
    // explanation under the total.
    const bool adjusted = s.priceAdjustment && *s.priceAdjustment != 0;
    // The sign is written by hand and the amount formatted from its absolute value, so -500 gives
    // "- " followed by 500 in the sale's currency, in the same style as the discount row.
    if (adjusted)
        column->addWidget(ligneSaleDetail(QStringLiteral("Écart avec le prix catalogue"),
            (*s.priceAdjustment > 0 ? QStringLiteral("+") : QStringLiteral("-")) + QStringLiteral(" ")
                + money(std::abs(*s.priceAdjustment))));
    column->addWidget(ligneSaleDetail(QStringLiteral("Total"), money(s.totalAmount), QStringLiteral("total"), true));
    if (adjusted)
        column->addWidget(
            gris(QStringLiteral("Encaissée à un autre prix que celui du catalogue — souvent un prix changé "
                                "pendant que le téléphone du vendeur n’était pas à jour.")));
    column->addSpacing(8);
    column->addWidget(titreSaleDetail(QStringLiteral("Paiement")));
    for (const SalePayment& payment : s.payments) {
        column->addWidget(ligneSaleDetail(paymentMethodLabel(payment.method), money(payment.amount)));
        if (payment.reference)
            column->addWidget(gris(QStringLiteral("Référence : ") + *payment.reference));
    }
    if (s.cashReceived) {
        column->addWidget(ligneSaleDetail(QStringLiteral("Reçu en espèces"), money(*s.cashReceived)));
        // Cash given to the exact amount shows what was received but no row for change.
        if (s.changeGiven && *s.changeGiven > 0)
            column->addWidget(ligneSaleDetail(QStringLiteral("Monnaie rendue"), money(*s.changeGiven)));
    }
    if (s.creditAmount > 0) {
        // A credit sale keeps this row after it is settled or cancelled, but only a debt still
        // open is written in bold and in the error colour.
        const bool outstanding = !s.cancelled && !s.settled;
        column->addWidget(ligneSaleDetail(QStringLiteral("Reste dû"), money(s.amountDue), QStringLiteral("reste-du"),
            outstanding, outstanding ? AppColors::error : QColor()));
        if (s.dueDate)
            column->addWidget(ligneSaleDetail(QStringLiteral("Échéance"), formatDateTime(*s.dueDate)));
        if (!s.cancelled && s.creditLimitExceeded)
            column->addWidget(
                styledLabel(QStringLiteral("Limite de crédit dépassée"), TextRole::bodySmall, AppColors::warning));
    }
    if (!s.creditRepayments.isEmpty()) {
        column->addSpacing(8);
        column->addWidget(titreSaleDetail(QStringLiteral("Remboursements")));
        const PaymentMethodLabels& labels = creditRepaymentMethodLabels();
        for (const CreditRepayment& repayment : s.creditRepayments) {
            // Starts as the raw method code, so a code that is not in the table is displayed as it
            // is instead of leaving a blank.
            QString label = repayment.method;
            for (const auto& [code, text] : labels)
                if (code == repayment.method)
                    label = text;
            column->addWidget(ligneSaleDetail(
                formatDateTime(repayment.recordedAt) + QStringLiteral(" · ") + label, money(repayment.amount)));
        }
    }
    if (!s.returns.isEmpty()) {
        column->addSpacing(8);
        column->addWidget(titreSaleDetail(QStringLiteral("Articles rapportés")));
        for (const SaleReturn& r : s.returns) {
            column->addWidget(
                ligneSaleDetail(formatDateTime(r.recordedAt) + QStringLiteral(" · ") + libelleDIssue(r.outcome),
                    money(r.amount), QStringLiteral("retour"), true));
            for (const ReturnedItem& item : r.items) {
                auto* row = new QHBoxLayout;
                row->setContentsMargins(16, 0, 0, 0);
                row->addWidget(
                    styledLabel(formatQuantity(item.quantity) + QStringLiteral(" × ") + nomRapporte(s, item, m_names),
                        TextRole::bodyMedium));
                if (item.damaged)
                    row->addWidget(styledLabel(
                        QStringLiteral("abîmé, non remis en rayon"), TextRole::bodySmall, AppColors::warning));
                row->addStretch(1);
                column->addLayout(row);
            }
            if (r.note) {
                QLabel* note = gris(*r.note);
                note->setContentsMargins(16, 0, 0, 0);
                column->addWidget(note);
            }
        }
        // Shown only when something came back. If the sale carries no net amount, the total is
        // used, without subtracting the returns listed above.
        column->addWidget(ligneSaleDetail(QStringLiteral("Net encaissé"),
            money(s.netTotalAmount.value_or(s.totalAmount)), QStringLiteral("net-encaisse"), true));
    }
    column->addStretch(1);
    return body;
}

// Printing and sharing the receipt are open to every role; the invoice part is added only when
// peutFacturer agrees. The title above the receipt buttons also depends on it, since with a single
// group there is nothing to tell apart.
QWidget* SaleDetailScreen::buildActions()
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("actions-vente"));
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(16, 8, 16, 16);
    const bool factures = peutFacturer();
    const auto sectionTitle = [column](const QString& text) {
        QLabel* label = styledLabel(text.toUpper(), TextRole::labelSmall, AppColors::onSurfaceVariant);
        QFont font = label->font();
        // font() returns a copy, so the changed spacing takes effect only once it is set back on
        // the label.
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
        label->setFont(font);
        column->addWidget(label);
    };
    const auto outlined = [this](const QString& text, const QString& name, AppIcon icon) {
        auto* button = new QPushButton(appIcon(icon, AppColors::primary), text);
        button->setObjectName(name);
        button->setProperty("variant", QStringLiteral("outlined"));
        return button;
    };
    if (factures)
        sectionTitle(QStringLiteral("Ticket de caisse"));
    auto* receiptRow = new QHBoxLayout;
    QPushButton* print = outlined(QStringLiteral("Imprimer"), QStringLiteral("ticket-imprimer"), AppIcon::printer);
    // The returned task is dropped: a QCoro coroutine starts at the call and goes on without its
    // handle. The end is announced by documentFinished.
    connect(print, &QPushButton::clicked, this, [this] { printReceipt(); });
    QPushButton* share = outlined(QStringLiteral("Partager"), QStringLiteral("ticket-partager"), AppIcon::phone);
    connect(share, &QPushButton::clicked, this, [this] { choisirFormeDePartage(); });
    receiptRow->addWidget(print);
    receiptRow->addWidget(share);
    column->addLayout(receiptRow);
    if (factures) {
        sectionTitle(QStringLiteral("Facture"));
        // The invoice needs the number given by the server, so an unsynchronised sale shows its
        // two buttons disabled, with a note that says why.
        const bool numbered = m_sale.documentNumber && !m_sale.documentNumber->isEmpty();
        auto* invoiceRow = new QHBoxLayout;
        auto* printInvoice = new LoadingFilledButton(QStringLiteral("Imprimer"), [this] { produireFacture(true); });
        printInvoice->setObjectName(QStringLiteral("facture-imprimer"));
        // The button is new at each render, so its loading state is set again from m_invoiceBusy.
        // Both invoice buttons are blocked during the work, whichever one started it.
        printInvoice->setLoading(m_invoiceBusy);
        printInvoice->setDisabledFlag(!numbered || m_invoiceBusy);
        QPushButton* pdf = outlined(QStringLiteral("Partager en PDF"), QStringLiteral("facture-pdf"), AppIcon::pdf);
        pdf->setEnabled(numbered && !m_invoiceBusy);
        connect(pdf, &QPushButton::clicked, this, [this] { produireFacture(false); });
        invoiceRow->addWidget(printInvoice);
        invoiceRow->addWidget(pdf);
        column->addLayout(invoiceRow);
        if (!numbered) {
            QLabel* note = gris(QStringLiteral("Disponible une fois la vente synchronisée : c’est le serveur qui lui "
                                               "donne son numéro."),
                QStringLiteral("facture-indisponible"));
            note->setAlignment(Qt::AlignCenter);
            column->addWidget(note);
        }
    }
    return bar;
}

QCoro::Task<> SaleDetailScreen::printReceipt()
{
    const ScreenGuard guard(this);
    // The receipt is built at the time of the tap, with the names known by then. The screen is
    // passed as a QPointer, which turns null if the widget is destroyed during printing.
    auto printing = imprimerLeRecu(QPointer<QWidget>(this), m_container, recuDUneVente(m_shop, m_sale, m_names));
    co_await guard(printing);
    emit documentFinished();
}

QCoro::Task<> SaleDetailScreen::choisirFormeDePartage()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const ScreenGuard guard(this);
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("forme-de-partage"));
    auto* layout = new QVBoxLayout(sheet);
    // Makes one choice of the sheet. Its click closes the sheet with the key as result, which is
    // what the wait on showBottomSheet gets back. The inner handler copies the key because it runs
    // long after this lambda has returned.
    const auto entry
        = [sheet, layout](const QString& title, const QString& subtitle, AppIcon icon, const QString& key) {
              auto* button = new QPushButton(appIcon(icon, AppColors::primary), title + QLatin1Char('\n') + subtitle);
              button->setObjectName(QStringLiteral("partage-") + key);
              button->setProperty("variant", QStringLiteral("text"));
              button->setStyleSheet(QStringLiteral("text-align:left; padding:8px;"));
              QObject::connect(
                  button, &QPushButton::clicked, sheet, [sheet, key] { Navigator::of(sheet)->close(sheet, key); });
              layout->addWidget(button);
          };
    entry(QStringLiteral("Par message"), QStringLiteral("WhatsApp, SMS — lu tout de suite"), AppIcon::phone,
        QStringLiteral("message"));
    entry(QStringLiteral("En PDF"), QStringLiteral("À garder ou à imprimer"), AppIcon::pdf, QStringLiteral("pdf"));
    auto showing = navigator->showBottomSheet(sheet);
    // A result that is neither of the two keys, as when the sheet gives none, matches no branch
    // below and nothing is shared.
    const QString choice = (co_await guard(showing)).toString();
    if (choice == QLatin1String("message")) {
        auto sharing = shareReceipt();
        co_await guard(sharing);
    } else if (choice == QLatin1String("pdf")) {
        auto sharing = sharePdfTicket();
        co_await guard(sharing);
    }
}

QCoro::Task<> SaleDetailScreen::shareReceipt()
{
    const ScreenGuard guard(this);
    // Sends the receipt as plain text, with the shop's name in the title.
    auto sharing = partagerTexte(this, m_container.read(linkLauncherProvider),
        formatReceiptText(recuDUneVente(m_shop, m_sale, m_names)), QStringLiteral("Ticket — ") + m_shop.name);
    const bool shared = co_await guard(sharing);
    // Only a failure is reported here. documentFinished follows in both cases, so it announces the
    // end of the attempt, not its success.
    if (!shared)
        showSnack(QStringLiteral("Impossible d'ouvrir le partage pour le moment."));
    emit documentFinished();
}

QCoro::Task<> SaleDetailScreen::sharePdfTicket()
{
    const ScreenGuard guard(this);
    try {
        // Uses the logo as it stands at this moment: if its load is still running or has failed,
        // m_logo is unset and the ticket is made without waiting for it.
        const QByteArray bytes = formatTicketPdf(recuDUneVente(m_shop, m_sale, m_names), policesFacture(), m_logo);
        const QString number = m_sale.documentNumber.value_or(QString());
        auto saving = sharePdfBytes(bytes,
            number.isEmpty() ? QStringLiteral("ticket.pdf")
                             : QString(QStringLiteral("ticket-") + number + QStringLiteral(".pdf")),
            QStringLiteral("Ticket — ") + m_shop.name);
        const QString path = co_await guard(saving);
        // An empty path means there is no saved file to announce, so no message is shown.
        if (!path.isEmpty())
            showSnack(messageEnregistrement(path));
    } catch (const std::exception& error) {
        // The technical reason goes to the debug log; the user gets a general sentence.
        qDebug().noquote() << QStringLiteral("Ticket PDF impossible : ") + QString::fromUtf8(error.what());
        showSnack(QStringLiteral("Impossible de préparer le ticket en PDF."));
    }
    emit documentFinished();
}

// Collects the barcode to print for each sale line. The key is the variant id when the line has
// one, otherwise the product id. Lines without a barcode are left out of the result, so it may
// hold fewer entries than the sale has lines.
QCoro::Task<QHash<QString, QString>> SaleDetailScreen::referencesDesLignes()
{
    const ScreenGuard guard(this);
    QHash<QString, QString> references;
    CatalogRepository& catalog = m_container.read(catalogRepositoryProvider);
    // Copied before the first wait: the screen may close while the variants are read.
    const QList<SaleLineItem> items = m_sale.items;
    const QHash<QString, QString> barcodes = m_barcodes;
    for (const SaleLineItem& line : items) {
        QString candidate;
        if (line.variantId) {
            try {
                auto reading = catalog.localVariants(line.productId, false);
                const QList<ProductVariant> variants = co_await guard(reading);
                for (const ProductVariant& variant : variants)
                    if (variant.id == *line.variantId) {
                        candidate = variant.barcode.value_or(QString());
                        break;
                    }
            } catch (const std::exception&) {
            }
        }
        // The variant's own barcode wins. If variant V has a blank one and its product has 123,
        // the entry is V with 123; if the product has none either, the line is skipped.
        if (candidate.trimmed().isEmpty())
            candidate = barcodes.value(line.productId);
        if (candidate.trimmed().isEmpty())
            continue;
        references.insert(line.variantId.value_or(line.productId), candidate.trimmed());
    }
    co_return references;
}

// Prepares the PDF in the same way for both buttons; the flag only chooses between the printer and
// sharing at the end.
QCoro::Task<> SaleDetailScreen::produireFacture(bool impression)
{
    // Repeats the conditions that disable the buttons, so a direct call cannot start without a
    // number or during another invoice. The test also makes the later dereference of
    // documentNumber valid.
    if (!m_sale.documentNumber || m_sale.documentNumber->isEmpty() || m_invoiceBusy)
        co_return;
    const ScreenGuard guard(this);
    std::optional<ClientFacture> client;
    // The customer is asked for only when the sale has no name, or a blank one. Giving up leaves
    // before m_invoiceBusy is set, so there is nothing to restore, and documentFinished is not
    // emitted.
    if (m_sale.customerName.value_or(QString()).trimmed().isEmpty()) {
        auto asking = demanderClientFacture(this);
        client = co_await guard(asking);
        if (!client)
            co_return;
    }
    // This render replaces the two buttons with blocked ones until the work ends.
    m_invoiceBusy = true;
    render();
    const QString number = *m_sale.documentNumber;
    try {
        const PolicesDocument& fonts = policesFacture();
        auto referencing = referencesDesLignes();
        const QHash<QString, QString> references = co_await guard(referencing);
        // client stays empty when the sale already names its customer. The logo is the one loaded
        // so far, if any.
        auto generating = genererFacture(factureDeLaVente(m_sale), m_shop, fonts, references, m_logo, client,
            m_container.read(invoiceSettingsRepositoryProvider), m_container.read(mobilePaymentRepositoryProvider),
            &m_container.read(customerRepositoryProvider), clockOf(m_container));
        const QByteArray bytes = co_await guard(generating);
        if (impression) {
            auto printing = m_container.read(pdfPrinterProvider)(bytes, QStringLiteral("facture-") + number);
            const PdfPrintResult printed = co_await guard(printing);
            // The printer's result may call for no message, in which case nothing is shown.
            if (const std::optional<QString> said = printedFileMessage(printed))
                showSnack(*said);
        } else {
            auto saving = sharePdfBytes(bytes, QStringLiteral("facture-") + number + QStringLiteral(".pdf"),
                QStringLiteral("Facture ") + number + QStringLiteral(" — ") + m_shop.name);
            const QString path = co_await guard(saving);
            if (!path.isEmpty())
                showSnack(messageEnregistrement(path));
        }
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("Facture impossible : ") + QString::fromUtf8(error.what());
        // The message depends on what was asked: a failed print points to the PDF, which may still
        // work on this device.
        showSnack(impression ? QStringLiteral("Impression impossible sur cet appareil. Partagez la facture en PDF "
                                              "pour l’imprimer depuis une autre application.")
                             : QStringLiteral("Impossible de produire la facture pour le moment."));
    }
    // Placed after the try block so that success and failure both free the buttons; returning
    // early from inside it would leave them blocked.
    m_invoiceBusy = false;
    render();
    emit documentFinished();
}

#include "moc_sale_detail_screen.cpp"
