/*
 * Connects selling to the rest of the application: it registers the synchronisation of sales,
 * their descriptions, and the screens that the menu or a named link can open. Linked screens
 * receive their input as a QVariantMap, which is turned into typed values here. A sale's detail
 * opens directly when the map carries a readable sale; otherwise an intermediate page searches the
 * shop's sales for the identifier and then replaces its own content with the detail, or says that
 * the sale is not found.
 */
#include "features/sales/presentation/sales_registration.h"
#include "features/sales/presentation/sale_operation_description.h"

#include "features/sales/data/sales_providers.h"
#include "features/sales/presentation/new_sale_screen.h"
#include "features/sales/presentation/sale_detail_screen.h"
#include "features/sales/presentation/sales_history_screen.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"

#include <QJsonObject>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The detail of a sale known only by its identifier: found in the shop's history, then shown.
class DetailDeVenteParIdentifiant : public QWidget
{
public:
    // The search starts from the event loop, once the constructor has returned and the caller can
    // place the page. With this as the timer's context, a page destroyed before then starts no
    // search.
    DetailDeVenteParIdentifiant(ProviderContainer& container, Shop shop, QString saleId)
        : m_container(container), m_shop(std::move(shop)), m_saleId(std::move(saleId))
    {
        setObjectName(QStringLiteral("detail-vente-recherche"));
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->addWidget(new AppBar(QStringLiteral("Détail de la vente")));
        m_layout->addStretch(1);
        QTimer::singleShot(0, this, [this] { chercher(); });
    }

private:
    QCoro::Task<> chercher()
    {
        const ScreenGuard guard(this);
        // Read before the wait: the page may be gone when the sales come.
        const QString saleId = m_saleId;
        // Stays empty when the reading throws a std::exception as well as when no sale matches, so
        // both cases end in the same message.
        std::optional<Sale> found;
        try {
            auto reading = m_container.read(salesRepositoryProvider).listSales(m_shop.id);
            const CachedResult<QList<Sale>> sales = co_await guard(reading);
            for (const Sale& sale : sales.data)
                if (sale.id == saleId)
                    found = sale;
        } catch (const std::exception&) {
        }
        if (found) {
            // Empties the page before the detail takes its place. takeAt hands over ownership of
            // the item, hence the second delete; for the stretch, widget() is null and deleting it
            // does nothing.
            while (QLayoutItem* item = m_layout->takeAt(0)) {
                delete item->widget();
                delete item;
            }
            m_layout->addWidget(new SaleDetailScreen(m_container, m_shop, *found));
            co_return;
        }
        QLabel* missing
            = styledLabel(QStringLiteral("Cette vente est introuvable sur cet appareil."), TextRole::bodyMedium);
        missing->setObjectName(QStringLiteral("vente-introuvable"));
        missing->setAlignment(Qt::AlignCenter);
        // The layout holds the bar at 0 and the stretch at 1, so inserting at 1 puts the message
        // right under the bar.
        m_layout->insertWidget(1, missing);
    }

    ProviderContainer& m_container;
    Shop m_shop;
    QString m_saleId;
    QVBoxLayout* m_layout;
};

QWidget* detailDeVente(ProviderContainer& container, const QVariantMap& argument)
{
    const Shop shop = argument.value(QStringLiteral("shop")).value<Shop>();
    const QVariant sale = argument.value(QStringLiteral("sale"));
    // A map without "sale", or with an empty object, goes straight to the search by "saleId".
    if (sale.canConvert<QJsonObject>() && !sale.toJsonObject().isEmpty()) {
        try {
            return new SaleDetailScreen(container, shop, Sale::fromJson(sale.toJsonObject()));
        } catch (const std::exception&) {
            // An unreadable sale is looked up by its identifier instead.
        }
    }
    return new DetailDeVenteParIdentifiant(container, shop, argument.value(QStringLiteral("saleId")).toString());
}

QWidget* historiqueDesVentes(ProviderContainer& container, const QVariantMap& argument)
{
    SalesHistoryScreen::Filtres filtres;
    // A missing or unreadable value gives an invalid QDate, hence no bound. As text, "2026-03-12"
    // is read as a date, while "12/03/2026" is not in ISO form and leaves the filter unset.
    const auto date = [&argument](const QString& key) -> std::optional<QDate> {
        const QDate value = argument.value(key).toDate();
        return value.isValid() ? std::optional<QDate>(value) : std::nullopt;
    };
    // An absent key reads as an empty string, which must become nullopt or the filter would count
    // as active.
    const auto texte = [&argument](const QString& key) -> std::optional<QString> {
        const QString value = argument.value(key).toString();
        return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    };
    filtres.from = date(QStringLiteral("from"));
    filtres.to = date(QStringLiteral("to"));
    filtres.paymentMethod = texte(QStringLiteral("paymentMethod"));
    filtres.sellerId = texte(QStringLiteral("sellerId"));
    return new SalesHistoryScreen(container, argument.value(QStringLiteral("shop")).value<Shop>(), filtres);
}

} // namespace

void enregistrerVentes(ProviderContainer& container)
{
    enregistrerSynchronisationDesVentes(container);
    describeSales(container.read(descriptionsDOperationsProvider));
    RegistreDuMenu& menu = container.read(registreDuMenuProvider);
    // The counter opens from the home's "Nouvelle vente"; the menu's "Ventes" section is the history.
    menu.enregistrerEcran(QStringLiteral("Nouvelle vente"),
        [](const ContexteDuMenu& c) { return new NewSaleScreen(*c.container, c.shop.value<Shop>()); });
    menu.enregistrerSection(SectionMenu::ventes,
        [](const ContexteDuMenu& c) { return new SalesHistoryScreen(*c.container, c.shop.value<Shop>()); });
    // These two names are the keys by which the linked screens are registered; changing one means
    // changing it wherever it is used to open the screen.
    menu.enregistrerEcranLie(QStringLiteral("detail-vente"), detailDeVente);
    menu.enregistrerEcranLie(QStringLiteral("historique-ventes"), historiqueDesVentes);
}
