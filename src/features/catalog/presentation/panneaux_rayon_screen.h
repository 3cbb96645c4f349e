#pragma once

#include "core/providers/provider_container.h"
#include "features/catalog/domain/panneaux_rayon_pdf.h"
#include "features/catalog/domain/product.h"
#include "features/catalog/domain/product_variant.h"
#include "features/catalog/domain/rayons.h"
#include "features/catalog/presentation/proposer_document.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QSet>
#include <QWidget>
#include <optional>

class QVBoxLayout;

// Shelf signs: one sign per rayon with the QR code the counting by scan reads, and the counting of one
// rayon from here.
class PanneauxRayonScreen : public QWidget
{
    Q_OBJECT

public:
    PanneauxRayonScreen(ProviderContainer& container, Shop shop,
        std::optional<RoutinesDocument> routines = std::nullopt, QWidget* parent = nullptr);

signals:
    void charge();
    void pdfPropose();

private:
    QCoro::Task<> charger();
    QCoro::Task<> creer();
    QCoro::Task<> compter(QString rayon);
    void redessiner();
    QList<PanneauDeRayon> aImprimer() const;

    ProviderContainer& m_container;
    Shop m_shop;
    RoutinesDocument m_routines;
    std::optional<QList<Product>> m_produits;
    QList<ProductVariant> m_variantes;
    QList<ResumeDeRayon> m_rayons;
    QSet<QString> m_coches;
    FormatPanneau m_format = FormatPanneau::grand;
    bool m_echec = false;
    bool m_creation = false;

    QWidget* m_contenu = nullptr;
    QVBoxLayout* m_corps = nullptr;
};
