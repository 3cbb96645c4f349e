#pragma once

#include "core/providers/provider_container.h"
#include "features/catalog/domain/product.h"
#include "features/inventory/presentation/stock_movement_dialogs.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QWidget>
#include <exception>
#include <functional>

class AppBar;
class QVBoxLayout;

// The stock of one product of one shop, where stock is corrected by hand: entries, exits, losses and
// adjustments, each queued at once and shown from a local copy of the product without waiting for the server.
class ProductStockScreen : public QWidget
{
    Q_OBJECT
public:
    ProductStockScreen(ProviderContainer& container, Shop shop, Product product, QWidget* parent = nullptr);

    const Product& product() const { return m_product; }

    QCoro::Task<> entree();
    QCoro::Task<> sortie();
    QCoro::Task<> perte();
    QCoro::Task<> ajustement();
    QCoro::Task<> ajustementParNumeros();
    QCoro::Task<> ajustementDesEnsembles();
    void montrerRefus();

signals:
    // A movement was queued and is shown.
    void mouvementEnregistre();
    // An action ended, whatever came of it.
    void actionTerminee();

private:
    // Whether to go on when the same movement seems to be entered twice.
    QCoro::Task<bool> confirmerSiDejaSaisi(QString kind, double quantity);
    // A correction (exit, loss, adjustment): the right to correct, the dialog, the warning against entering
    // the same `kind` twice (none for an adjustment), then the record and the stock shown as `nouveauStock`.
    QCoro::Task<> corriger(std::optional<QString> kind, std::function<DialogueDeMouvement*()> dialogue,
        std::function<QCoro::Task<>(const SaisieDeMouvement&, const Product&)> enregistrement,
        std::function<double(const Product&, double)> nouveauStock);
    QCoro::Task<> enregistrer(QCoro::Task<> recording, Product updated);
    void montrerEchec(const std::exception_ptr& failure);
    void afterRecorded(const Product& updated);
    QCoro::Task<> ouvrirEcranDuCatalogue(QString nom);
    void render();
    QWidget* buildCard() const;
    QWidget* buildActions();

    ProviderContainer& m_container;
    Shop m_shop;
    Product m_product;
    AppBar* m_bar;
    QVBoxLayout* m_column;
    QWidget* m_body = nullptr;
};
