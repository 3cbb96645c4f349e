#pragma once

#include "core/providers/provider_container.h"
#include "features/catalog/domain/product.h"
#include "features/inventory/domain/mouvements_en_attente.h"
#include "shared/widgets/bandeau_non_envoye.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/measured_label.h"

#include <QColor>
#include <QIcon>
#include <QWidget>
#include <functional>
#include <memory>

// How a stock line reads a product: its status, its colour and how full its gauge is.
struct EtatDeStock
{
    QString statut; // "Service", "Épuisé", "Stock bas" or "En stock"
    QColor couleur;
    bool epuise = false;
    // The stock over twice the minimum, within 0..1; none for a service or without a minimum.
    std::optional<double> jauge;

    static EtatDeStock de(const Product& product);
};

class JaugeColoree;
class QLabel;
class StatusChip;
class TexteAjuste;
class TuileAvatar;

// One product of the stock overview: initial, name, category and threshold, gauge, quantity and status.
// A tap opens the product it shows.
// What the lines' names and details measure, shared by the lines of one list.
struct StockLineMeasures
{
    TextMeasures name;
    TextMeasures detail;
};

class LigneStock : public CarteATaper
{
    Q_OBJECT
public:
    LigneStock(const Product& product, std::function<void(const Product&)> open,
        std::shared_ptr<StockLineMeasures> measures = std::make_shared<StockLineMeasures>(), QWidget* parent = nullptr);

    // Shows another product in the same widgets.
    void montrer(const Product& product);

private:
    Product m_product;
    std::function<void(const Product&)> m_open;
    TuileAvatar* m_avatar;
    MeasuredLabel* m_name;
    MeasuredLabel* m_detail;
    JaugeColoree* m_gauge;
    TexteAjuste* m_quantity;
    StatusChip* m_badge;
};

// An action tile of the stock overview: an icon above a label.
class ActionStock : public CarteATaper
{
    Q_OBJECT
public:
    ActionStock(const QIcon& icon, const QString& label, std::function<void()> tap, QWidget* parent = nullptr);
};

// Warns that stock corrections of this device have not reached the server yet ("mouvements-non-envoyes");
// "Voir ce qui attend" opens the pending operations of the shop and runs `onReturn` when they close.
class UnsentStockBanner : public BandeauNonEnvoye
{
    Q_OBJECT
public:
    UnsentStockBanner(ProviderContainer& container, const MouvementsNonEnvoyes& summary, QString shopId,
        std::function<void()> onReturn, QWidget* parent = nullptr);

    static QString titre(const MouvementsNonEnvoyes& summary);
    static QString detail(const MouvementsNonEnvoyes& summary);

private:
    QCoro::Task<> voirCeQuiAttend();

    ProviderContainer& m_container;
    QString m_shopId;
    std::function<void()> m_onReturn;
};
