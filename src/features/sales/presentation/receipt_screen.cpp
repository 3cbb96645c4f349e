/*
 * Shows the receipt of a sale, with buttons to print it, send it as text or as a PDF, and close
 * the screen. The constructor builds the header, the scrolling receipt and the buttons, then
 * starts two coroutines, one that loads the shop's logo and one that opens the cash drawer when a
 * payment was in cash. The slow work is awaited in coroutines that end by emitting a signal, and
 * the screen may be closed while they wait. The drawer and PDF work therefore goes on without the
 * screen, and checks that it is alive before touching it again.
 */
#include "features/sales/presentation/receipt_screen.h"
#include "features/sales/presentation/receipt_lines_view.h"

#include "core/formatting/money_format.h"
#include "core/formatting/phone_formatter.h"
#include "core/pdf/polices_facture.h"
#include "core/sharing/file_saving.h"
#include "core/sharing/link_launching.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/printing/data/printing_providers.h"
#include "features/printing/domain/receipt_escpos.h"
#include "features/printing/domain/receipt_text.h"
#include "features/printing/domain/ticket_pdf.h"
#include "features/printing/presentation/impression_de_ticket.h"
#include "features/sales/domain/payment_method_labels.h"
#include "features/shop/data/shop_providers.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/bouton_a_contour.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/share_sheet.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/zone_defilante.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::outlineVariant.name()));
    return line;
}

// The exact amount, a space and the written currency; used for articles and payments, while the
// totals go through formatMoneyForDocument.
QString montantExact(double amount, const QString& currency)
{
    return formatAmountExact(amount) + QLatin1Char(' ') + deviseEcrite(currency);
}

// A label on the left and its amount on the right.
QWidget* ligneReceipt(const QString& label, const QString& amount, TextRole role = TextRole::bodyMedium)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel* left = styledLabel(label, role);
    left->setWordWrap(true);
    // The label takes all the spare width and wraps, so a long one grows downwards while the
    // amount stays whole at the top right.
    layout->addWidget(left, 1);
    layout->addWidget(styledLabel(amount, role), 0, Qt::AlignRight | Qt::AlignTop);
    return row;
}

QLabel* petit(const QString& text)
{
    QLabel* label = styledLabel(text, TextRole::bodySmall, AppColors::onSurfaceVariant);
    label->setWordWrap(true);
    return label;
}

// Gives a 56 × 56 logo with rounded corners, or a null pixmap when the bytes are not a readable
// image; loadShopLogo then keeps the label hidden.
QPixmap logoArrondi(const QByteArray& bytes)
{
    QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return {};
    // Expanding makes the shorter side 56 and lets the longer one overflow, so the square is
    // filled without distortion: a 200 × 100 logo becomes 112 × 56.
    image = image.scaled(56, 56, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap rounded(56, 56);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(0, 0, 56, 56, 8, 8);
    painter.setClipPath(clip);
    // Centres the scaled image, a negative offset cropping both sides equally: at 112 wide it is
    // drawn from x = -28, and the middle 56 columns show.
    painter.drawImage(QPoint((56 - image.width()) / 2, (56 - image.height()) / 2), image);
    return rounded;
}

} // namespace

// The build order matters: buildHeader creates m_logoLabel and buildReceipt creates m_receiptBox,
// which loadShopLogo and resizeEvent use without checking for null.
ReceiptScreen::ReceiptScreen(ProviderContainer& container, Shop shop, ReceiptData receipt, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop)), m_receipt(std::move(receipt))
{
    setObjectName(QStringLiteral("ticket"));
    auto* layout = colonneDEcran(this);
    auto* bar = new AppBar(QStringLiteral("Ticket"));
    m_backButton = bar->backButton();
    layout->addWidget(bar);
    layout->addWidget(buildHeader());

    auto* scroll = zoneDefilante(buildReceipt());
    scroll->setObjectName(QStringLiteral("ticket-defilement"));
    layout->addWidget(scroll, 1);

    auto* buttons = new QWidget;
    auto* column = new QVBoxLayout(buttons);
    column->setContentsMargins(16, 8, 16, 16);
    const auto bouton = [&](const QString& text, const QString& name, AppIcon icon, std::function<void()> action) {
        column->addWidget(boutonAContour(text, name, icon, this, std::move(action)));
    };
    bouton(QStringLiteral("Imprimer"), QStringLiteral("ticket-imprimer"), AppIcon::printer, [this] { printReceipt(); });
    bouton(QStringLiteral("Envoyer par message"), QStringLiteral("ticket-partager"), AppIcon::phone,
        [this] { shareReceipt(); });
    bouton(QStringLiteral("Envoyer en PDF"), QStringLiteral("ticket-pdf"), AppIcon::pdf, [this] { sharePdfTicket(); });
    auto* done = new QPushButton(QStringLiteral("Terminer"));
    done->setObjectName(QStringLiteral("ticket-terminer"));
    done->setProperty("filled", true);
    connect(done, &QPushButton::clicked, this, [this] {
        // The navigator is looked up at the click, not while building, so it is the one that holds
        // the screen at that moment; without one, the button does nothing.
        if (Navigator* navigator = Navigator::of(this))
            navigator->close(this);
    });
    column->addWidget(done);
    Navigator::keepClearOfSnackBars(buttons);
    layout->addWidget(new ColonneDeFormulaire(buttons));

    // QCoro tasks start at once, so both run inside the constructor up to their first real wait.
    // Neither is awaited here: the receipt shows without waiting for the logo or the drawer.
    loadShopLogo();
    ouvrirTiroirSiEspeces();
}

QWidget* ReceiptScreen::buildHeader()
{
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("ticket-entete"));
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(16, 16, 16, 8);
    m_logoLabel = new QLabel;
    m_logoLabel->setObjectName(QStringLiteral("ticket-logo"));
    // The size is fixed at that of logoArrondi's pixmap, and the label stays hidden until a logo
    // has been read and decoded.
    m_logoLabel->setFixedSize(56, 56);
    m_logoLabel->setAlignment(Qt::AlignCenter);
    m_logoLabel->hide();
    layout->addWidget(m_logoLabel, 0, Qt::AlignHCenter);
    const auto centre = [layout](QLabel* label) {
        label->setAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
        layout->addWidget(label);
    };
    centre(styledLabel(m_shop.name, TextRole::titleLarge));
    if (m_shop.registerNumber)
        centre(styledLabel(*m_shop.registerNumber, TextRole::bodySmall, AppColors::onSurfaceVariant));
    if (m_shop.openingHours)
        centre(styledLabel(*m_shop.openingHours, TextRole::bodySmall, AppColors::onSurfaceVariant));
    QLabel* date = styledLabel(m_receipt.instant.toString(QStringLiteral("dd/MM/yyyy HH:mm")), TextRole::bodySmall,
        AppColors::onSurfaceVariant);
    date->setObjectName(QStringLiteral("ticket-date"));
    centre(date);
    layout->addWidget(divider());
    return header;
}

QWidget* ReceiptScreen::buildReceipt()
{
    m_receiptBox = new QWidget;
    m_receiptBox->setObjectName(QStringLiteral("ticket-recu"));
    auto* layout = new QVBoxLayout(m_receiptBox);
    layout->setSpacing(6);
    const QString currency = m_receipt.currency;
    // Lines are grouped by category, but a title is written only from two groups up; with a single
    // one the articles follow each other untitled.
    const QList<CartLineGroup> groups = groupCartLinesByCategory(m_receipt.lines);
    auto* articles = new ReceiptLinesView;
    articles->setObjectName(QStringLiteral("ticket-articles"));
    for (const CartLineGroup& group : groups) {
        if (groups.size() >= 2)
            articles->addTitle(group.first);
        for (const CartLine& line : group.second) {
            articles->addLine(line.displayName(), montantExact(line.lineTotal(), currency));
            // A quantity of 1 needs no note, since the amount beside the name says it all; any
            // other, 3 or 0.5 alike, gets the quantity × unit price line.
            if (line.quantity != 1)
                articles->addNote(formatQuantity(line.quantity) + QStringLiteral(" × ")
                    + montantExact(line.effectiveUnitPrice(), currency));
            if (!line.serialNumbers.isEmpty())
                articles->addNote(QStringLiteral("IMEI : ") + line.serialNumbers.join(QStringLiteral(", ")));
        }
    }
    layout->addWidget(articles);
    layout->addWidget(divider());
    layout->addWidget(ligneReceipt(QStringLiteral("Sous-total"), formatMoneyForDocument(m_receipt.subtotal, currency)));
    // The discount is held as a positive amount; the minus sign is added only in the text, and a
    // discount of 0 leaves no line.
    if (m_receipt.discountAmount > 0)
        layout->addWidget(ligneReceipt(discountLabel(m_receipt.discountType),
            QStringLiteral("-") + formatMoneyForDocument(m_receipt.discountAmount, currency)));
    layout->addWidget(divider());
    layout->addWidget(ligneReceipt(
        QStringLiteral("Total"), formatMoneyForDocument(m_receipt.total, currency), TextRole::titleMedium));
    // A split sale gives one line per payment, each followed by its own reference when it has one.
    for (const SalePayment& payment : m_receipt.payments) {
        layout->addWidget(ligneReceipt(paymentMethodLabel(payment.method), montantExact(payment.amount, currency)));
        if (payment.reference)
            layout->addWidget(petit(QStringLiteral("Référence : ") + *payment.reference));
    }
    if (m_receipt.cashReceived) {
        layout->addWidget(
            ligneReceipt(QStringLiteral("Reçu en espèces"), formatMoneyForDocument(*m_receipt.cashReceived, currency)));
        // Change is written only under a cash amount received, and only above 0: a customer who
        // paid the exact sum sees no "Monnaie rendue" line.
        if (m_receipt.changeGiven && *m_receipt.changeGiven > 0)
            layout->addWidget(ligneReceipt(
                QStringLiteral("Monnaie rendue"), formatMoneyForDocument(*m_receipt.changeGiven, currency)));
    }
    const double creditAmount = m_receipt.creditAmount();
    // This section appears only when part of the sale is on credit; the name, phone and due date
    // are each optional, but the amount still owed is always written.
    if (creditAmount > 0) {
        layout->addWidget(divider());
        layout->addWidget(styledLabel(QStringLiteral("Vente à crédit"), TextRole::titleSmall));
        if (m_receipt.customerName)
            layout->addWidget(styledLabel(QStringLiteral("Client : ") + *m_receipt.customerName, TextRole::bodyMedium));
        if (m_receipt.customerPhone)
            layout->addWidget(
                styledLabel(QStringLiteral("Téléphone : ") + formatPhoneForDisplay(*m_receipt.customerPhone),
                    TextRole::bodyMedium));
        if (m_receipt.dueDate)
            layout->addWidget(
                styledLabel(QStringLiteral("Échéance : ") + m_receipt.dueDate->toString(QStringLiteral("dd/MM/yyyy")),
                    TextRole::bodyMedium));
        layout->addWidget(styledLabel(
            QStringLiteral("Reste dû : ") + formatMoneyForDocument(creditAmount, currency), TextRole::bodyMedium));
    }
    layout->addWidget(divider());
    QLabel* footer = styledLabel(m_receipt.footerOrThanks(), TextRole::bodyMedium);
    footer->setAlignment(Qt::AlignHCenter);
    footer->setWordWrap(true);
    layout->addWidget(footer);
    // Spare height goes below the footer instead of spreading the lines apart on a tall screen.
    layout->addStretch(1);
    return m_receiptBox;
}

int ReceiptScreen::sideMargin() const
{
    // Keeps the receipt at receiptWidth, centred, with at least 16 on each side. Both branches
    // meet at receiptWidth + 32, where half the difference is also 16, so the margin does not
    // jump; at receiptWidth + 100 it is 50.
    return width() <= receiptWidth + 32 ? 16 : (width() - receiptWidth) / 2;
}

void ReceiptScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int side = sideMargin();
    // The box itself keeps the full width and only its margins change, so the column is recentred
    // at every resize.
    m_receiptBox->layout()->setContentsMargins(side, 16, side, 16);
}

void ReceiptScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The sale is recorded: there is nothing to go back to.
    m_backButton->hide();
}

// Reads the logo, shows it in the header and keeps its bytes for the PDF. A shop without a logo
// returns at once and emits no logoLoaded; otherwise the signal follows a failed or empty read as
// well as a good one.
QCoro::Task<> ReceiptScreen::loadShopLogo()
{
    if (!m_shop.hasLogo)
        co_return;
    const ScreenGuard guard(this);
    m_loadingLogo = true;
    try {
        // The task is a named local, so it lives in the coroutine's frame for as long as the wait
        // lasts.
        auto reading = m_container.read(shopRepositoryProvider).getShopLogo(m_shop.organizationId, m_shop.id);
        const QByteArray bytes = co_await guard(reading);
        if (!bytes.isEmpty()) {
            // The bytes are kept as read, not the rounded pixmap, because formatTicketPdf takes
            // them.
            m_logo = bytes;
            const QPixmap pixmap = logoArrondi(bytes);
            m_logoLabel->setPixmap(pixmap);
            m_logoLabel->setVisible(!pixmap.isNull());
        }
    } catch (const std::exception&) {
        // Without its logo the receipt is still whole.
    }
    m_loadingLogo = false;
    emit logoLoaded();
}

// Opens the drawer when at least one payment is in cash and the printer settings ask for it; a
// sale split between cash and another method counts. The check ends with drawerChecked in every
// case, failure included, provided the screen is still there.
QCoro::Task<> ReceiptScreen::ouvrirTiroirSiEspeces()
{
    const ScreenGuard guard(this);
    const bool cash = std::any_of(m_receipt.payments.cbegin(), m_receipt.payments.cend(),
        [](const SalePayment& payment) { return payment.method == QLatin1String("CASH"); });
    if (cash) {
        PrinterRepository& printers = m_container.read(printerRepositoryProvider);
        // The drawer opens for a cash sale even when the receipt is closed meanwhile.
        try {
            auto reading = printers.ticketSettings();
            // Awaited without the guard, so closing the screen does not stop it. From here to the
            // alive check the code uses only locals and the repository reference taken before the
            // wait, no member of the screen.
            const TicketSettings settings = co_await std::move(reading);
            if (settings.openDrawer) {
                auto opening = printers.openDrawer();
                co_await std::move(opening);
            }
        } catch (const std::exception&) {
            // A drawer that does not open is seen at the counter; nothing to say on screen.
        }
    }
    if (!guard.alive())
        co_return;
    // Without a cash payment nothing is awaited and the signal goes out while the constructor is
    // still running, before anyone could connect to it; the flag keeps the result.
    m_drawerCheckDone = true;
    emit drawerChecked();
}

QCoro::Task<> ReceiptScreen::printReceipt()
{
    const ScreenGuard guard(this);
    // The lambda carries its own copy of the receipt, so formatting it does not depend on the
    // screen's member. It is given the accent setting and paper size and builds the bytes from
    // them.
    auto printing = imprimerTicket(this, m_container,
        [receipt = m_receipt](bool accents, PaperSize paper) { return formatReceiptEscPos(receipt, accents, paper); });
    co_await guard(printing);
    emit printFinished();
}

QCoro::Task<> ReceiptScreen::shareReceipt()
{
    const ScreenGuard guard(this);
    // The text and title are built from the members here, before the wait begins.
    auto sharing = partagerTexteOuSignaler(this, m_container.read(linkLauncherProvider), formatReceiptText(m_receipt),
        QStringLiteral("Ticket — ") + m_shop.name);
    co_await guard(sharing);
    emit shareFinished();
}

// Builds the PDF at once, then waits for it to be saved or shared. Either step may throw; both
// failures give the same message, and the cause goes to the debug log.
QCoro::Task<> ReceiptScreen::sharePdfTicket()
{
    const ScreenGuard guard(this);
    // The outcome is told even when the screen has closed meanwhile.
    QPointer<Navigator> navigator = Navigator::of(this);
    // Captures the navigator and not the screen, so it can be called after the screen is
    // destroyed; the QPointer turns null if the navigator goes too, and the message is then
    // dropped.
    const auto tell = [navigator](const QString& text) {
        if (navigator)
            navigator->showSnackBar({ text, {}, {}, 4000 });
    };
    QByteArray bytes;
    try {
        // Uses whatever m_logo holds at this moment; it does not wait for loadShopLogo.
        bytes = formatTicketPdf(m_receipt, policesFacture(), m_logo);
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("Ticket PDF impossible : ") + QString::fromUtf8(error.what());
        tell(QStringLiteral("Impossible de préparer le ticket en PDF."));
        // No alive check is needed here: nothing has been awaited yet, so the screen cannot have
        // been closed in between.
        emit pdfFinished();
        co_return;
    }
    try {
        auto saving = sharePdfBytes(bytes, QStringLiteral("ticket.pdf"), QStringLiteral("Ticket — ") + m_shop.name);
        // Awaited without the guard so that the outcome is still told after closing. The shop's
        // name was read before this wait, and after it only locals are used until the alive check.
        const QString path = co_await std::move(saving);
        tell(messageEnregistrement(path));
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("Ticket PDF impossible : ") + QString::fromUtf8(error.what());
        tell(QStringLiteral("Impossible de préparer le ticket en PDF."));
    }
    // The signal belongs to the screen, which may have been destroyed during the wait; emitting it
    // then would use a dead object.
    if (guard.alive())
        emit pdfFinished();
}

void ReceiptScreen::showMessage(const QString& text)
{
    if (Navigator* navigator = Navigator::of(this))
        navigator->showSnackBar({ text, {}, {}, 4000 });
}

#include "moc_receipt_screen.cpp"
