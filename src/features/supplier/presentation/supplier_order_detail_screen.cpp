/*
 * Lays out one purchase order as a document: status, lines, ordered and invoiced totals, and the
 * buttons that produce its PDF, text and printer forms. The constructor builds everything once
 * from m_order, and no method redraws it. An edit therefore goes through openEdit, which closes
 * this page when the form returns a saved order instead of updating it in place.
 */
#include "features/supplier/presentation/supplier_order_detail_screen.h"

#include "core/formatting/money_format.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/shop/presentation/shop_document_header.h"
#include "features/supplier/data/supplier_providers.h"
#include "features/supplier/domain/supplier_document_pdf.h"
#include "features/supplier/domain/supplier_document_text.h"
#include "features/supplier/domain/supplier_labels.h"
#include "features/supplier/presentation/bandeau_etat_commande.h"
#include "features/supplier/presentation/bouton_supprimer_annule.h"
#include "features/supplier/presentation/boutons_de_document.h"
#include "features/supplier/presentation/new_supplier_order_screen.h"
#include "features/supplier/presentation/supplier_ui.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/zone_defilante.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

// The order's status decides the header: a draft or sent order can be edited, a cancelled one can
// be deleted, and any other status gets neither button.
SupplierOrderDetailScreen::SupplierOrderDetailScreen(
    ProviderContainer& container, Shop shop, Supplier supplier, SupplierOrder order, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_shop(std::move(shop)),
      m_supplier(std::move(supplier)),
      m_order(std::move(order))
{
    setObjectName(QStringLiteral("supplier-order-detail-screen"));
    auto* layout = colonneDEcran(this);
    auto* bar = new AppBar(QStringLiteral("Détail de la commande"));
    if (m_order.status == SupplierOrder::brouillon || m_order.status == SupplierOrder::envoyee) {
        QToolButton* edit = bar->addAction(appIcon(AppIcon::edit, AppColors::onSurface), QStringLiteral("Modifier"));
        edit->setObjectName(QStringLiteral("modifier-commande"));
        connect(edit, &QToolButton::clicked, this, [this] { openEdit(); });
    }
    layout->addWidget(bar);
    if (m_order.status == SupplierOrder::annulee) {
        // The deletion works on copies and the container's address, without capturing this, so it
        // does not depend on the screen's members when it runs.
        ProviderContainer* c = &m_container;
        const QString shopId = m_shop.id;
        const SupplierOrder cancelled = m_order;
        auto* remove = new BoutonSupprimerAnnule(m_container, QStringLiteral("Supprimer cette commande ?"),
            QStringLiteral("Cette commande annulée disparaîtra de la fiche du fournisseur. Aucune marchandise n’en "
                           "avait été reçue."),
            QStringLiteral("Commande supprimée."), [c, shopId, cancelled]() -> QCoro::Task<> {
                // Returns the repository's task directly; the lambda has no suspension point of
                // its own.
                return c->read(supplierRepositoryProvider).supprimerUneCommandeAnnulee(shopId, cancelled);
            });
        layout->insertWidget(1, remove, 0, Qt::AlignRight);
    }

    auto* body = new QWidget;
    auto* lines = new QVBoxLayout(body);
    lines->setContentsMargins(16, 16, 16, 16);
    lines->setSpacing(10);
    lines->addWidget(new ShopDocumentHeader(m_container, m_shop, m_order.createdAt, m_order.documentNumber));
    auto* status = new QLabel(QStringLiteral("Statut : ") + libelleDuStatutDeCommande(m_order.status));
    QFont bold = status->font();
    bold.setBold(true);
    status->setFont(bold);
    lines->addWidget(status);
    lines->addWidget(new BandeauEtatCommande(m_order));
    // The note is optional, and without one no empty label is left in the column.
    if (m_order.note)
        lines->addWidget(new QLabel(*m_order.note));
    lines->addWidget(supplier_ui::titre(QStringLiteral("Articles")));
    for (const SupplierOrderLine& line : m_order.lines) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(line.productName + QStringLiteral(" × ") + formatQuantity(line.quantity)), 1);
        // The line amount is unit cost times quantity: 4 units at 2.5 show 10. Without a unit cost
        // a dash is shown rather than 0, which would read as free goods. A missing currency is
        // passed on as an empty string.
        auto* amount = new QLabel(line.unitCost ? formatAmountExact(*line.unitCost * line.quantity) + QLatin1Char(' ')
                    + deviseEcrite(line.unitCostCurrency.value_or(QString()))
                                                : QStringLiteral("—"));
        amount->setAlignment(Qt::AlignRight);
        row->addWidget(amount);
        lines->addLayout(row);
    }
    lines->addWidget(supplier_ui::titre(QStringLiteral("Rapprochement")));
    // Both totals come from the order itself; they are not summed from the lines displayed above.
    lines->addWidget(reconciliationRow(QStringLiteral("Commandé"), m_order.orderedTotal, m_order.orderedTotalCurrency,
        QStringLiteral("Coût non renseigné")));
    // The warning needs a total to qualify. When there is none, the row above already says that
    // the cost is not filled in.
    if (m_order.orderedTotalIsPartial && m_order.orderedTotal)
        lines->addWidget(supplier_ui::petitTexte(
            QStringLiteral("Total partiel : le coût unitaire manque sur au moins une ligne."), AppColors::neutralGrey));
    lines->addWidget(reconciliationRow(QStringLiteral("Facturé à ce jour"), m_order.invoicedTotal,
        m_order.invoicedTotalCurrency, QStringLiteral("Aucune facture")));
    lines->addStretch();
    auto* scroll = zoneDefilante(body);
    // The body takes the spare height and scrolls, which keeps the document buttons added next in
    // view below it.
    layout->addWidget(scroll, 1);

    // The three functions below run after the constructor has returned. Capturing these locals by
    // value gives them their own shop, supplier and order, where naming the members would capture
    // this.
    const Shop boutique = m_shop;
    const Supplier fournisseur = m_supplier;
    const SupplierOrder commande = m_order;
    layout->addWidget(new BoutonsDeDocument(m_container, m_shop, m_supplier.name,
        { QStringLiteral("commande-"), QStringLiteral("Commande — "),
            QStringLiteral("Partage PDF de la commande impossible : "), m_order.createdAt,
            [=](const IdentiteFacturation& identite, const PolicesDocument& fonts) {
                return formatBonDeCommandePdf(identite, commande, fonts, boutique, fournisseur);
            },
            [=] { return formatSupplierOrderText(commande, boutique, fournisseur); },
            [=](bool accents, PaperSize paper) {
                return formatSupplierOrderEscPos(accents, commande, paper, boutique, fournisseur);
            } }));
}

// An absent amount and an amount of 0 are different here: 0 is written as money in bold, while
// nullopt shows the replacement text in grey.
QWidget* SupplierOrderDetailScreen::reconciliationRow(
    const QString& label, std::optional<double> amount, const std::optional<QString>& currency, const QString& without)
{
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(label), 1);
    // The currency is optional separately from the amount, so an amount without one is still
    // formatted, with an empty currency.
    auto* value = new QLabel(amount ? formatMoneyForDocument(*amount, currency.value_or(QString())) : without);
    value->setAlignment(Qt::AlignRight);
    value->setStyleSheet(amount ? QStringLiteral("font-weight: bold;")
                                : QStringLiteral("color: %1;").arg(AppColors::neutralGrey.name()));
    l->addWidget(value);
    return row;
}

// Opens the order form on top of this page, prefilled from m_order, and waits for its result.
// Without a Navigator around this widget nothing happens.
QCoro::Task<> SupplierOrderDetailScreen::openEdit()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const ScreenGuard guard(this);
    auto opening = navigator->push(new NewSupplierOrderScreen(m_container, m_shop, m_supplier, m_order));
    // The result tells a saved order from a form that was left: an empty QVariant does not convert
    // to SupplierOrder, so the page stays open. After a save it closes, because what it displays
    // was built from the order before the change.
    const QVariant result = co_await guard(opening);
    // The supplier's file reloads when this page closes too.
    if (result.canConvert<SupplierOrder>())
        navigator->close(this);
}

#include "moc_supplier_order_detail_screen.cpp"
