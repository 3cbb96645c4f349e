/*
 * Turns a held cart into an unpaid note that can be read, sent or printed. Opening the dialog
 * builds the receipt data once and formats its text once; the preview and the shared message use
 * that text, while printing uses the data behind it. Nothing here writes to the held cart or
 * records a sale. Sharing and printing run as coroutines and each emits a signal when it ends.
 */
#include "features/sales/presentation/note_en_attente_dialog.h"

#include "core/providers/core_providers.h"
#include "core/sharing/link_launching.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/printing/domain/receipt_text.h"
#include "features/sales/presentation/imprimer_recu.h"
#include "features/sales/presentation/receipt_screen.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/share_sheet.h"
#include "shared/widgets/styled_label.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// Starts from the shop's ordinary receipt data and adds the cart with its discount, so the note
// goes through the same formatting as a receipt. The unpaidNote flag is what distinguishes it from
// proof of payment.
ReceiptData noteDuPanier(const Shop& shop, const HeldCart& cart, const QDateTime& now)
{
    ReceiptData note = recuDeLaBoutique(shop);
    note.setCart(cart.lines, cart.discountType, cart.discountValue);
    note.instant = now;
    note.unpaidNote = true;
    note.unpaidNoteLabel = cart.label;
    return note;
}

// Each member is built from the one before: the shop feeds the note, the note feeds the text. C++
// initialises in declaration order, so the class must declare them in this order. The shop
// parameter is already moved from, hence the use of m_shop. The time is fixed at opening, so a
// later print carries the same instant as the preview.
NoteEnAttenteDialog::NoteEnAttenteDialog(ProviderContainer& container, Shop shop, HeldCart cart, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_shop(std::move(shop)),
      m_note(noteDuPanier(m_shop, cart, clockOf(container).now().toLocalTime())),
      m_texte(formatReceiptText(m_note))
{
    setObjectName(QStringLiteral("note-en-attente"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* dialog = new AppDialog(QStringLiteral("Note à payer"));
    layout->addWidget(dialog);

    auto* body = new QWidget;
    body->setFixedWidth(420);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    QLabel* rien = styledLabel(QStringLiteral("Rien n’est encaissé : ni vente, ni stock, ni caisse ne bougent. Quand "
                                              "le client paie, reprenez ce panier et passez au paiement."),
        TextRole::bodySmall, AppColors::onSurfaceVariant);
    rien->setObjectName(QStringLiteral("note-rien-n-est-encaisse"));
    rien->setWordWrap(true);
    column->addWidget(rien);
    auto* texte = new QLabel(m_texte);
    texte->setObjectName(QStringLiteral("texte-note-en-attente"));
    // A fixed-width font keeps the characters in columns, which a proportional one would shift.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(13);
    texte->setFont(mono);
    texte->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texte->setStyleSheet(
        QStringLiteral("border:1px solid %1; border-radius:8px; padding:8px;").arg(AppColors::outlineVariant.name()));
    column->addWidget(texte);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(body);
    // Measured once the column is filled, because the size hint depends on its content: a body of
    // 300 pixels gives 304, one of 600 is limited to 420 and scrolls.
    scroll->setMinimumHeight(std::min(body->sizeHint().height() + 4, 420));
    dialog->content()->addWidget(scroll);

    QPushButton* fermer = dialog->addButton(QStringLiteral("Fermer"));
    fermer->setObjectName(QStringLiteral("fermer-note"));
    connect(fermer, &QPushButton::clicked, this, [this] {
        // Closes this widget and not the inner AppDialog, as this is the one that ouvrir() gave to
        // the navigator.
        if (Navigator* navigator = Navigator::of(this))
            navigator->close(this);
    });
    QPushButton* envoyer = dialog->addButton(QStringLiteral("Envoyer par message"));
    envoyer->setObjectName(QStringLiteral("envoyer-note"));
    envoyer->setIcon(appIcon(AppIcon::phone, AppColors::primary));
    connect(envoyer, &QPushButton::clicked, this, [this] { partager(); });
    QPushButton* imprimerBouton = dialog->addButton(QStringLiteral("Imprimer"), true);
    imprimerBouton->setObjectName(QStringLiteral("imprimer-note"));
    imprimerBouton->setIcon(appIcon(AppIcon::printer, Qt::white));
    connect(imprimerBouton, &QPushButton::clicked, this, [this] { imprimer(); });
}

// Finishes when the dialog is closed, so a caller can await it. Without a navigator it returns
// before creating any widget.
QCoro::Task<> NoteEnAttenteDialog::ouvrir(QWidget* context, ProviderContainer& container, Shop shop, HeldCart cart)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return;
    auto showing = navigator->showDialog(new NoteEnAttenteDialog(container, std::move(shop), std::move(cart)));
    co_await std::move(showing);
}

void NoteEnAttenteDialog::showMessage(const QString& text)
{
    if (Navigator* navigator = Navigator::of(this))
        navigator->showSnackBar({ text, {}, {}, 4000 });
}

QCoro::Task<> NoteEnAttenteDialog::partager()
{
    const ScreenGuard guard(this);
    auto sharing
        = partagerTexte(this, m_container.read(linkLauncherProvider), m_texte, QStringLiteral("Note — ") + m_shop.name);
    const bool shared = co_await guard(sharing);
    // Only a failure is announced here; the signal after it is emitted for both results.
    if (!shared)
        showMessage(QStringLiteral("La note n’a pas pu être envoyée. Réessayez."));
    emit shareFinished();
}

QCoro::Task<> NoteEnAttenteDialog::imprimer()
{
    const ScreenGuard guard(this);
    // The QPointer becomes null if the dialog is destroyed while printing is still under way,
    // where a plain pointer would dangle.
    auto printing = imprimerLeRecu(QPointer<QWidget>(this), m_container, m_note);
    co_await guard(printing);
    emit printFinished();
}

#include "moc_note_en_attente_dialog.cpp"
