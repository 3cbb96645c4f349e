#pragma once

#include "core/providers/provider_container.h"
#include "core/async/latest_request.h"
#include "features/catalog/domain/product.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QList>
#include <QVariantList>
#include <QWidget>
#include <optional>

class AppBar;
class Form;
class LoadingFilledButton;
class QLabel;
class QVBoxLayout;
class TextFormField;

// Moves a quantity of a product of this shop to the equivalent product of another shop of the organisation.
// Needs the network; closes with true once the server recorded the transfer.
class StockTransferScreen : public QWidget
{
    Q_OBJECT
public:
    StockTransferScreen(ProviderContainer& container, Shop origin, QWidget* parent = nullptr);

    // Products without variants, batches, serial numbers or parts, and not services.
    static QList<Product> transferableProducts(const QList<Product>& products);
    static QList<Shop> autresBoutiques(const QList<Shop>& shops, const QString& originId);

    bool isLoading() const { return m_loading; }
    const QList<Shop>& otherShops() const { return m_otherShops; }
    const QList<Product>& originProducts() const { return m_originProducts; }
    const QList<Product>& destinationProducts() const { return m_destinationProducts; }
    const std::optional<QString>& errorMessage() const { return m_error; }

    void chooseOriginProduct(const Product& product);
    QCoro::Task<> chooseDestinationShop(std::optional<QString> shopId);
    void chooseDestinationProduct(const Product& product);
    void setMode(const QString& mode);
    TextFormField* quantityField() const { return m_quantity; }
    TextFormField* noteField() const { return m_note; }

    QCoro::Task<> submit();

signals:
    void chargementTermine();
    void destinationChargee();
    void envoiTermine();

private:
    QCoro::Task<> load();
    void render();

    ProviderContainer& m_container;
    Shop m_origin;
    std::optional<QString> m_organizationId;
    QList<Shop> m_otherShops;
    QList<Product> m_originProducts;
    std::optional<Shop> m_destinationShop;
    QList<Product> m_destinationProducts;
    std::optional<Product> m_originProduct;
    std::optional<Product> m_destinationProduct;
    QString m_mode;
    bool m_loading = true;
    bool m_loadingDestination = false;
    bool m_sending = false;
    std::optional<QString> m_error;
    LatestRequest m_destinationGeneration;
    // The last transfer sent that the server did not refuse: sent again unchanged, it keeps its
    // identifier, so that the server applies it once even if the first attempt went through unanswered.
    struct EssaiDeTransfert
    {
        QVariantList demande;
        QString clientOperationId;
    };
    std::optional<EssaiDeTransfert> m_essai;

    AppBar* m_bar;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_body = nullptr;
    Form* m_form = nullptr;
    TextFormField* m_quantity;
    TextFormField* m_note;
};
