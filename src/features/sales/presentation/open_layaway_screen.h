#pragma once

#include "core/providers/provider_container.h"
#include "features/catalog/domain/product.h"
#include "features/customer/domain/customer.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

class FormActionBar;
class LoadingFilledButton;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// The product choice of the opening form: a plain list for now, kept behind this one function so that the
// shared product picker can take its place.
QWidget* champProduitDEpargne(const QList<Product>& products, const std::optional<Product>& chosen,
    const QString& currency, std::function<void(const Product&)> onPicked);

// "Nouvelle épargne": one customer, one product at today's price; closes with true once opened.
class OpenLayawayScreen : public QWidget
{
    Q_OBJECT
public:
    OpenLayawayScreen(ProviderContainer& container, Shop shop, QWidget* parent = nullptr);
    ~OpenLayawayScreen() override;

    // The quantity field read with a decimal comma; 0 when it is not a number.
    double quantite() const;
    std::optional<double> total() const;
    void choisirClient(const Customer& customer);
    void choisirProduit(const Product& product);
    QLineEdit* quantityField() const { return m_quantity; }
    bool isLoading() const { return m_loading; }
    std::optional<QString> errorText() const { return m_error; }

signals:
    void produitsCharges();
    void ouvertureTerminee();

private:
    QCoro::Task<> charger();
    QCoro::Task<> choisirClientDansLaListe();
    QCoro::Task<> ouvrir();
    void render();

    ProviderContainer& m_container;
    Shop m_shop;
    QList<Product> m_products;
    std::optional<Customer> m_customer;
    std::optional<Product> m_product;
    bool m_loading = true;
    bool m_sending = false;
    std::optional<QString> m_error;
    QLineEdit* m_quantity;
    QVBoxLayout* m_formLayout;
    QWidget* m_form = nullptr;
    LoadingFilledButton* m_button;
    FormActionBar* m_actionBar;
};
