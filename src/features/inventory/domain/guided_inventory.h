#pragma once

#include "features/catalog/domain/index_des_codes.h"
#include "features/catalog/domain/product.h"
#include "features/catalog/domain/product_variant.h"
#include "features/inventory/domain/count_progress_entry.h"
#include "features/inventory/domain/inventaire_guide.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// The guided inventory of a shop, rayon by rayon: the shop's products and variants, the rayon open, the text
// typed in each product's count field and which products are counted. The guided inventory screen shows it,
// reads and writes through the repositories, and forwards the user's gestures.
class GuidedInventory
{
public:
    // What validating a product's count field asks for.
    struct Submission
    {
        enum Kind {
            serialInventory, // the devices are scanned one by one instead
            code, // a known code was typed: it is handled as scanned (`text`)
            notAQuantity, // a long number that is no known code: nothing is counted (`text` says why)
            refused, // not a quantity of this product (`text` says why)
            count, // `quantity` retail units are counted
        };
        Kind kind = refused;
        QString text;
        double quantity = 0;
    };

    // How a product's quick count goes, by its kind.
    enum class QuickCount { variants, completeUnits, batches, service, quantity };
    static QuickCount quickCountOf(const Product& product);

    // The catalogue as read on the device; the index of codes follows it.
    void setCatalogue(QList<Product> products, QList<ProductVariant> variants);
    const QList<Product>& products() const { return m_products; }
    const QList<ProductVariant>& variants() const { return m_variants; }
    const Product* find(const QString& productId) const;
    // A product read again, or its stock as now counted.
    void replace(const Product& product);
    // The codes of the active products and their variants.
    const IndexDesCodes& index();
    bool looksLikeBarcode(const QString& text) { return ressembleAUnCodeBarres(text, index()); }

    QStringList rayons() const { return rayonsAInventorier(m_products); }
    const std::optional<QString>& rayon() const { return m_rayon; }
    // Opens `rayon` with every product shown.
    void openRayon(const QString& rayon);
    // The rayon's progress kept on the device: those products are counted, at their saved quantity.
    void resume(const QList<CountProgressEntry>& entries);
    void closeRayon() { m_rayon.reset(); }
    QList<Product> rayonProducts() const;
    // The open rayon's products, without the counted ones while only those not counted are shown.
    QList<Product> shownProducts() const;
    int countedInRayon() const;
    // How many products are left to count when leaving now deserves a question; 0 when it does not (none
    // counted yet, or all of them).
    int leftToCountBeforeLeaving() const;
    QString title() const;
    // The note of the movements counted in the open rayon.
    QString note() const;

    bool onlyUncounted() const { return m_onlyUncounted; }
    void toggleFilter() { m_onlyUncounted = !m_onlyUncounted; }

    bool isCounted(const QString& productId) const { return m_counted.contains(productId); }
    void markCounted(const QString& productId) { m_counted.insert(productId); }
    // The field's text as it stands; empty before the field was first shown.
    QString countText(const QString& productId) const { return m_texts.value(productId); }
    // The field's text, set to the system stock when the field is first shown.
    QString fieldText(const QString& productId);
    void setCountText(const QString& productId, const QString& text) { m_texts.insert(productId, text); }

    // The product's count field validated: what it asks for; none for an unknown product. A typed code is
    // taken out of the field.
    std::optional<Submission> submit(const QString& productId);
    // A count queued: the product is counted and shows the quantity as its stock.
    void counted(const QString& productId, double quantity);
    // A composed product's complete units queued: its parts move by the difference.
    void countedCompleteUnits(const QString& productId, double units);
    // The rayon's progress cleared on "Terminer ce rayon": nothing of it is counted any more.
    void finishRayon(const QString& rayon);

    int pending() const { return m_pending; }
    int refusedMovements() const { return m_refused; }
    // False when both counts are unchanged.
    bool setSyncCounts(int pending, int refused);

private:
    QList<Product> m_products;
    QList<ProductVariant> m_variants;
    std::unique_ptr<IndexDesCodes> m_index;
    std::optional<QString> m_rayon;
    QHash<QString, QString> m_texts;
    QSet<QString> m_counted;
    bool m_onlyUncounted = false;
    int m_pending = 0;
    int m_refused = 0;
};
