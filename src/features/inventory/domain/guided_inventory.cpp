/*
 * Holds the state of a guided inventory: the catalogue, the open rayon, the field texts and the
 * set of counted products. submit only judges what a field contains; the caller records the count
 * and reports it through counted or countedCompleteUnits, which mark the product and adjust its
 * stock in the local catalogue. Marks outlast closing a rayon and go when finishRayon is called
 * for it.
 */
#include "features/inventory/domain/guided_inventory.h"

#include "core/formatting/money_format.h"
#include "core/validation/nombre_saisi.h"
#include "features/catalog/domain/packaging_rules.h"
#include "features/catalog/domain/rayons.h"

// The order decides for products of several kinds: one with variants that is also composed is
// counted by variants. Serial numbers are not tested here; submit handles them.
GuidedInventory::QuickCount GuidedInventory::quickCountOf(const Product& product)
{
    if (product.variantAxis1Label)
        return QuickCount::variants;
    if (product.composed)
        return QuickCount::completeUnits;
    if (product.tracksBatches)
        return QuickCount::batches;
    if (product.isService)
        return QuickCount::service;
    return QuickCount::quantity;
}

// Field texts and counted marks are kept, so reading the catalogue again loses no progress.
void GuidedInventory::setCatalogue(QList<Product> products, QList<ProductVariant> variants)
{
    m_products = std::move(products);
    m_variants = std::move(variants);
    m_index.reset();
}

// The pointer leads into m_products: use it before the next setCatalogue or replace.
const Product* GuidedInventory::find(const QString& productId) const
{
    for (const Product& p : m_products) {
        if (p.id == productId)
            return &p;
    }
    return nullptr;
}

void GuidedInventory::replace(const Product& product)
{
    for (Product& p : m_products) {
        if (p.id == product.id)
            p = product;
    }
    // The index was built from the former products. A reference obtained from index() is no longer
    // valid after this.
    m_index.reset();
}

const IndexDesCodes& GuidedInventory::index()
{
    if (!m_index) {
        m_index = std::make_unique<IndexDesCodes>(activeProducts(m_products), m_variants);
    }
    return *m_index;
}

void GuidedInventory::openRayon(const QString& rayon)
{
    m_rayon = rayon;
    m_onlyUncounted = false;
}

// Adds to the marks already present and overwrites the field texts of the products it names.
void GuidedInventory::resume(const QList<CountProgressEntry>& entries)
{
    for (const CountProgressEntry& entry : entries) {
        m_counted.insert(entry.productId);
        m_texts.insert(entry.productId, formatQuantity(entry.countedQuantity));
    }
}

QList<Product> GuidedInventory::rayonProducts() const
{
    return m_rayon ? produitsDuRayonDInventaire(m_products, *m_rayon) : QList<Product>();
}

QList<Product> GuidedInventory::shownProducts() const
{
    QList<Product> shown;
    for (const Product& p : rayonProducts()) {
        if (!m_onlyUncounted || !m_counted.contains(p.id))
            shown.append(p);
    }
    return shown;
}

int GuidedInventory::countedInRayon() const
{
    int n = 0;
    for (const Product& p : rayonProducts())
        n += m_counted.contains(p.id) ? 1 : 0;
    return n;
}

// With 10 products, 3 counted gives 7; 0 or 10 counted gives 0.
int GuidedInventory::leftToCountBeforeLeaving() const
{
    const int total = int(rayonProducts().size());
    const int counted = countedInRayon();
    return counted > 0 && counted < total ? total - counted : 0;
}

QString GuidedInventory::title() const
{
    if (!m_rayon)
        return QStringLiteral("Inventaire guidé — choisir un rayon");
    return *m_rayon + QStringLiteral(" (") + QString::number(countedInRayon()) + QLatin1Char('/')
        + QString::number(rayonProducts().size()) + QLatin1Char(')');
}

QString GuidedInventory::note() const
{
    return QStringLiteral("Inventaire guidé — ") + m_rayon.value_or(kSansCategorie);
}

QString GuidedInventory::fieldText(const QString& productId)
{
    // Tests whether a text is stored, not whether it is empty, so a field the user cleared is not
    // filled again with the stock.
    if (!m_texts.contains(productId)) {
        if (const Product* p = find(productId))
            m_texts.insert(productId, formatQuantity(p->stockOnHand()));
    }
    return m_texts.value(productId);
}

std::optional<GuidedInventory::Submission> GuidedInventory::submit(const QString& productId)
{
    const Product* product = find(productId);
    if (!product)
        return std::nullopt;
    // Serial products leave before their field is read, whatever it contains.
    if (product->tracksSerialNumbers)
        return Submission { Submission::serialInventory, {}, 0 };
    const QString text = fieldText(productId).trimmed();
    // Must come before the quantity check, or a code scanned into the field could be taken for a
    // huge count. The field is emptied whether or not the code is known; `text` is a copy and
    // survives that.
    if (looksLikeBarcode(text)) {
        m_texts.insert(productId, QString());
        if (index().contient(text))
            return Submission { Submission::code, text, 0 };
        return Submission { Submission::notAQuantity,
            QStringLiteral("Ce nombre ressemble à un code-barres, pas à une quantité : rien n’a été compté. "
                           "Pour trouver un article, scannez-le dans le champ du haut."),
            0 };
    }
    if (const std::optional<QString> error
        = validateRetailQuantity(kModeRetail, product->packagingSize, text, product->unitOfMeasure, true))
        return Submission { Submission::refused, *error, 0 };
    return Submission { Submission::count, {},
        resolveRetailQuantity(
            kModeRetail, product->packagingSize, product->unitOfMeasure, lireNombreSaisi(text).value_or(0)) };
}

// The field text stays as typed, unlike in countedCompleteUnits. A product missing from the
// catalogue is still marked as counted.
void GuidedInventory::counted(const QString& productId, double quantity)
{
    m_counted.insert(productId);
    if (const Product* p = find(productId)) {
        ProductChanges changes;
        changes.currentStock = quantity;
        // copy builds a separate product first, so replace can overwrite the one p points to.
        replace(p->copy(changes));
    }
}

void GuidedInventory::countedCompleteUnits(const QString& productId, double units)
{
    m_counted.insert(productId);
    // Only the difference is passed on: 6 units counted against 4 on hand moves the parts by 2
    // units' worth.
    if (const Product* p = find(productId))
        replace(p->copyWithPartsDelta(units - p->stockOnHand()));
    m_texts.insert(productId, formatQuantity(units));
}

void GuidedInventory::finishRayon(const QString& rayon)
{
    for (const Product& p : produitsDuRayonDInventaire(m_products, rayon)) {
        m_counted.remove(p.id);
        // Only texts already stored are reset to the current stock; the other fields take it when
        // fieldText first reads them.
        if (m_texts.contains(p.id))
            m_texts.insert(p.id, formatQuantity(p.stockOnHand()));
    }
}

// A change in either number is enough: going from 2 and 1 to 2 and 0 stores both and returns true.
bool GuidedInventory::setSyncCounts(int pending, int refused)
{
    if (pending == m_pending && refused == m_refused)
        return false;
    m_pending = pending;
    m_refused = refused;
    return true;
}
