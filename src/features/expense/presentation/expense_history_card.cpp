/*
 * Turns one entry of the money-out history into a card. textesDeSortie reads the entry and settles
 * its title, details, amount and chips; the constructor lays them out in three columns: a coloured
 * icon, the texts, then the amount with the photo mark and the buttons. The card changes no data
 * itself: the caller's callbacks go into the button connections and into m_tap, which
 * mouseReleaseEvent calls.
 */
#include "features/expense/presentation/expense_history_card.h"
#include "shared/widgets/carte.h"

#include "core/formatting/date_format.h"
#include "core/formatting/libelles.h"
#include "core/formatting/money_format.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/expense/domain/expense_tables.h"
#include "features/inventory/domain/stock_movement.h"
#include "features/supplier/domain/supplier_labels.h"
#include "shared/widgets/status_chip.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/tuile_avatar.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The tile's background is the icon's own colour at 15 % opacity; working on a copy leaves the
// colour passed in as it was.
QColor teinte(const QColor& color)
{
    QColor t = color;
    t.setAlphaF(0.15);
    return t;
}

} // namespace

TextesDeSortie textesDeSortie(const CombinedHistoryEntry& entry)
{
    TextesDeSortie t;
    // The kind is tested before the category, so a loss or a supplier payment never takes a
    // category's title; an expense without a category falls through to the plain word.
    if (entry.isLoss())
        t.titre = QStringLiteral("Perte — ") + libelleDeLaRaisonDePerte(entry.lossReason.value_or(QString()));
    else if (entry.isSupplierPayment())
        t.titre = QStringLiteral("Versement — ") + entry.supplierName.value_or(QStringLiteral("Fournisseur"));
    else if (entry.category)
        t.titre = libelleCategorieDepense(*entry.category);
    else
        t.titre = QStringLiteral("Dépense");

    QStringList parts { formatDateTime(entry.recordedAt) };
    if (entry.isSupplierPayment() && entry.paymentMethod)
        parts << libelleDuModeDeVersement(*entry.paymentMethod);
    if (entry.note && !entry.note->isEmpty())
        parts << *entry.note;
    // An empty part would leave two separators in a row: a date, an empty mode and a note must
    // give "date · note".
    parts.removeAll(QString());
    t.details = parts.join(QStringLiteral(" · "));

    // Only a missing amount gives the dash: an amount of 0 is present, so it is formatted like the
    // others.
    t.montant = entry.amount ? formatMoneyForDocument(*entry.amount, entry.currency) : QStringLiteral("—");
    t.barree = entry.isExpense() && entry.cancelled;
    if (t.barree)
        t.puces << QStringLiteral("Annulée");
    if (entry.isLoss() && !entry.amount)
        t.puces << QStringLiteral("valeur estimée inconnue");
    return t;
}

CarteDeSortie::CarteDeSortie(const CombinedHistoryEntry& entry, Actions actions, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("sortie-") + entry.id);
    // The class name as selector keeps the border and the background off the child widgets, which
    // a rule without a selector would also reach.
    setStyleSheet(QStringLiteral("CarteDeSortie { background: white; border: 1px solid %1; border-radius: 12px; }")
                      .arg(AppColors::outlineVariant.name()));
    const TextesDeSortie t = textesDeSortie(entry);
    const bool depense = entry.isExpense();

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);

    QColor couleur = AppColors::offline;
    AppIcon icone = AppIcon::receipt;
    if (entry.isLoss()) {
        couleur = AppColors::error;
        icone = AppIcon::warning;
    } else if (entry.isSupplierPayment()) {
        couleur = AppColors::filterBlue;
        icone = AppIcon::truck;
    }
    auto* gauche = new QVBoxLayout;
    gauche->addWidget(new TuileAvatar(appIcon(icone, couleur, 20), 40, teinte(couleur), couleur));
    gauche->addStretch();
    row->addLayout(gauche);

    auto* centre = new QVBoxLayout;
    centre->setSpacing(4);
    QLabel* titre = styledLabel(t.titre, TextRole::titleSmall, t.barree ? AppColors::neutralGrey : QColor());
    titre->setObjectName(QStringLiteral("sortie-titre"));
    QFont font = titre->font();
    font.setWeight(QFont::DemiBold);
    font.setStrikeOut(t.barree);
    titre->setFont(font);
    centre->addWidget(titre);
    centre->addWidget(styledLabel(t.details, TextRole::bodySmall, AppColors::onSurfaceVariant));
    if (!t.puces.isEmpty()) {
        auto* puces = new QHBoxLayout;
        // The chip's colour is chosen by comparing its text, so "Annulée" must stay spelled the
        // same here and in textesDeSortie, or the chip loses its grey.
        for (const QString& puce : t.puces)
            puces->addWidget(
                new StatusChip(puce, puce == QStringLiteral("Annulée") ? AppColors::neutralGrey : AppColors::offline));
        puces->addStretch();
        centre->addLayout(puces);
    }
    // Beside the amount and its buttons, taller, the texts stay together at the top.
    centre->addStretch();
    row->addLayout(centre, 1);

    auto* droite = new QVBoxLayout;
    droite->setSpacing(4);
    QLabel* montant = styledLabel(t.montant, TextRole::titleSmall);
    montant->setObjectName(QStringLiteral("sortie-montant"));
    QFont gras = montant->font();
    gras.setBold(true);
    montant->setFont(gras);
    montant->setAlignment(Qt::AlignRight);
    droite->addWidget(montant, 0, Qt::AlignRight);
    if (depense && entry.hasReceiptPhoto) {
        auto* photo = new QLabel;
        photo->setObjectName(QStringLiteral("sortie-photo"));
        photo->setPixmap(appIcon(AppIcon::photo, AppColors::onSurfaceVariant, 16).pixmap(16, 16));
        droite->addWidget(photo, 0, Qt::AlignRight);
        // Set only here: on the other cards m_tap stays empty, the cursor does not change and a
        // tap does nothing.
        m_tap = actions.ouvrirPhoto;
        setCursor(Qt::PointingHandCursor);
    }
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    if (depense && entry.editable) {
        auto* modifier = new QPushButton(appIcon(AppIcon::edit, AppColors::primary, 18), QStringLiteral("Modifier"));
        modifier->setObjectName(QStringLiteral("modifier-") + entry.id);
        modifier->setProperty("variant", "text");
        // The callback is copied into the connection because `actions` ends with the constructor.
        // It is tested before the call, since calling an empty std::function throws.
        connect(modifier, &QPushButton::clicked, this, [a = actions.modifier] {
            if (a)
                a();
        });
        boutons->addWidget(modifier);
    }
    if (depense && entry.cancellable) {
        auto* annuler = new QPushButton(appIcon(AppIcon::cancel, AppColors::error, 18), QStringLiteral("Annuler"));
        annuler->setObjectName(QStringLiteral("annuler-") + entry.id);
        annuler->setProperty("variant", "text");
        annuler->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(AppColors::error.name()));
        connect(annuler, &QPushButton::clicked, this, [a = actions.annuler] {
            if (a)
                a();
        });
        boutons->addWidget(annuler);
    }
    // The stretch already counts as one item, so a count of 1 means that no button was added; the
    // layout then has no parent and must be deleted by hand.
    if (boutons->count() > 1)
        droite->addLayout(boutons);
    else
        delete boutons;
    droite->addStretch();
    row->addLayout(droite);
}

void CarteDeSortie::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    if (m_tap && estUnTape(this, event))
        m_tap();
}

#include "moc_expense_history_card.cpp"
