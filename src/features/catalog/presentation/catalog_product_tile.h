#pragma once

#include "core/providers/provider_container.h"
#include "features/catalog/domain/product.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/measured_label.h"

#include <QHash>
#include <QPushButton>
#include <QSize>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <utility>

class ProductThumbnail;
class QHBoxLayout;

// The measures of the cards' titles, of deactivated products' titles and of the subtitles, shared by the cards of
// one list.
struct CatalogCardTextMeasures
{
    TextMeasures title;
    TextMeasures inactiveTitle;
    TextMeasures subtitle;
};

// What a product's card reaches beyond itself: the catalogue's screens, opened for its product.
struct CatalogCardActions
{
    ProviderContainer* container = nullptr;
    QString shopId;
    std::shared_ptr<CatalogCardTextMeasures> measures = std::make_shared<CatalogCardTextMeasures>();
    // Products may be sold by weight in this shop.
    std::function<bool()> weightPricing;
    std::function<void(const Product&)> open;
    std::function<void(const Product&)> openVariants;
    std::function<void(const Product&)> openParts;
    std::function<void(const Product&)> reactivate;
    // A screen registered under this name, given the product ("productId"); `reload`: the list is read again
    // after it.
    std::function<void(const QString& name, const Product&, bool reload)> openLinked;
};

// A product's card in the catalogue's list. Its parts are made when a product first needs them and shown or hidden
// since: a keystroke refills the cards already on screen instead of building them again.
class CatalogProductTile : public CarteATaper
{
public:
    CatalogProductTile(std::shared_ptr<const CatalogCardActions> actions, const Product& product);

    void montrer(const Product& product);
    // Kept hidden for a later search: it no longer answers to its product's names.
    void park();

private:
    // In the order they stand after the texts.
    enum class Partie { peremption, stockBas, declinaisons, poids, morceaux, desactive, reactiver, stock, count };

    // The labels keep the list's measures alive: they may be asked for a size while the screen is destroyed.
    std::shared_ptr<TextMeasures> measures(TextMeasures CatalogCardTextMeasures::*look) const;
    // A hidden part keeps no name: a search by name finds only what the card shows.
    void montrerPartie(Partie partie, bool visible, const QString& key);
    QWidget* fairePartie(Partie partie, const QString& key);

    std::shared_ptr<const CatalogCardActions> m_actions;
    Product m_product;
    QHBoxLayout* m_row;
    ProductThumbnail* m_thumbnail;
    MeasuredLabel* m_title;
    MeasuredLabel* m_subtitle;
    bool m_styled = false;
    bool m_inactive = false;
    std::array<QWidget*, int(Partie::count)> m_parties {};
};
