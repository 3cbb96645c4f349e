#pragma once

#include "features/catalog/domain/panneaux_rayon_pdf.h"
#include "features/catalog/domain/product.h"
#include "features/catalog/domain/product_variant.h"
#include "features/catalog/domain/rayons.h"
#include "features/catalog/presentation/ecran_de_document.h"

#include <QSet>

// Shelf signs: one sign per rayon with the QR code the counting by scan reads, and the counting of one
// rayon from here.
class PanneauxRayonScreen : public EcranDeDocument
{
    Q_OBJECT

public:
    PanneauxRayonScreen(ProviderContainer& container, Shop shop,
        std::optional<RoutinesDocument> routines = std::nullopt, QWidget* parent = nullptr);

private:
    void recevoir(const CatalogueLocal& local) override;
    void redessiner() override;
    QCoro::Task<> creer();
    QCoro::Task<> compter(QString rayon);
    QList<PanneauDeRayon> aImprimer() const;

    std::optional<QList<Product>> m_produits;
    QList<ProductVariant> m_variantes;
    QList<ResumeDeRayon> m_rayons;
    QSet<QString> m_coches;
    FormatPanneau m_format = FormatPanneau::grand;
};
