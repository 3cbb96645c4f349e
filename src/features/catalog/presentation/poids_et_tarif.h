#pragma once

#include "core/providers/provider_container.h"
#include "features/catalog/domain/product_variant.h"
#include "features/catalog/domain/weight_pricing.h"
#include "features/shop/domain/shop.h"
#include "shared/widgets/app_dialog.h"

#include <QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

class DropdownFormField;
class QCheckBox;
class QLabel;
class QPushButton;
class TextFormField;

// The weight and rate of one product or variant, with the price they give; closes with true once saved
// or removed.
class PoidsEtTarifDialog : public AppDialog
{
    Q_OBJECT
public:
    PoidsEtTarifDialog(ProviderContainer& container, Shop shop, QString productId, QString name, double currentPrice,
        std::optional<ProductVariant> variant = std::nullopt, QWidget* parent = nullptr);

    QString errorText() const;

signals:
    void chargementTermine();
    void actionTerminee();

private:
    QCoro::Task<> charger();
    QCoro::Task<> enregistrer();
    QCoro::Task<> retirer();
    // Busy while `travail` runs; closes when it went through, else says why under the form.
    QCoro::Task<> executer(std::function<QCoro::Task<>()> travail, QString fallback);
    QString cle() const { return m_variant ? m_variant->id : m_productId; }
    std::optional<WeightRate> tarif() const;
    std::optional<double> prixCalcule() const;
    void render();

    ProviderContainer& m_container;
    Shop m_shop;
    QString m_productId;
    double m_currentPrice;
    std::optional<ProductVariant> m_variant;
    std::optional<QList<WeightRate>> m_rates;
    std::optional<WeightItem> m_item;
    std::optional<QString> m_loadError;
    bool m_busy = false;
    QWidget* m_form;
    QLabel* m_status;
    TextFormField* m_weight;
    DropdownFormField* m_rate;
    QLabel* m_price;
    QLabel* m_current;
    QCheckBox* m_alsoVariant;
    QLabel* m_error;
    QPushButton* m_remove;
    QPushButton* m_close;
    QPushButton* m_save;
};

QCoro::Task<bool> montrerPoidsEtTarif(QWidget* context, ProviderContainer& container, QString productId, Shop shop,
    QString name, double currentPrice, std::optional<ProductVariant> variant = std::nullopt);

// The screen opened by name with a product id (and a variant id): reads them on the device, then shows the
// weight dialog in its body.
class PoidsEtTarifScreen : public QWidget
{
    Q_OBJECT
public:
    PoidsEtTarifScreen(ProviderContainer& container, Shop shop, QString productId,
        std::optional<QString> variantId = std::nullopt, QWidget* parent = nullptr);

private:
    QCoro::Task<> charger();

    ProviderContainer& m_container;
    Shop m_shop;
    QString m_productId;
    std::optional<QString> m_variantId;
    QWidget* m_body;
};

// Turns weight pricing on or off for the shop, on this device only.
class PrixAuPoidsSettingsScreen : public QWidget
{
    Q_OBJECT
public:
    PrixAuPoidsSettingsScreen(ProviderContainer& container, Shop shop, QWidget* parent = nullptr);

signals:
    void reglageLu();
    void reglageEnregistre();

private:
    QCoro::Task<> lire();
    QCoro::Task<> changer(bool on);
    void render();

    ProviderContainer& m_container;
    Shop m_shop;
    std::optional<bool> m_on;
    std::optional<QString> m_error;
    QCheckBox* m_switch;
    QLabel* m_state;
    QLabel* m_errorLine;
};
