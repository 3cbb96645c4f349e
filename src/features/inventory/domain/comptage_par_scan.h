#pragma once

#include "features/catalog/domain/index_des_codes.h"
#include "features/catalog/domain/product.h"
#include "features/catalog/domain/product_variant.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// A count by scanning, held in memory until it is applied: one more per scanned article, shelf signs opening
// their rayon. Nothing here touches the stock.
class ComptageParScan
{
public:
    ComptageParScan(QString shopId, QList<Product> produits, QList<ProductVariant> variantes,
        std::optional<QString> rayon = std::nullopt);
    ~ComptageParScan();

    // Handles one read code; the sentence to show.
    QString traiterCode(const QString& code);
    QString phraseDuRayon(const QString& rayon) const;

    // Products counted one scan at a time in `rayon`, in input order.
    QList<Product> produitsDuRayon(const QString& rayon) const;
    QList<Product> restantsDuRayon(const QString& rayon) const;
    // How many products `rayon` holds, and how many of them have a count: read at every scan, without copies.
    qsizetype tailleDuRayon(const QString& rayon) const;
    qsizetype comptesDuRayon(const QString& rayon) const;
    // The remaining products of the open rayons whose stock on hand is not 0.
    QList<Product> restantsAMettreAZero() const;
    // Active products that are not services and have no count.
    int nonScannes() const;

    // "Un de plus" / "Un de moins": at 0 or below the count goes.
    void changer(const QString& productId, int pas);
    // A typed count: below 0 changes nothing, 0 removes it, else a product not yet listed enters at the top.
    void saisir(const QString& productId, double quantite);
    void fermerRayon(const QString& rayon);
    // Every product to set to zero gets a count of 0, at the end of the scanned list.
    void mettreAZero();

    const QStringList& rayonsOuverts() const { return m_rayons; }
    // Product ids, most recently scanned first.
    const QStringList& scannes() const { return m_scannes; }
    double compte(const QString& productId) const { return m_comptes.value(productId, 0); }
    bool aUnCompte(const QString& productId) const { return m_comptes.contains(productId); }
    double totalCompte() const;
    const Product* produit(const QString& productId) const;
    const std::optional<QString>& retour() const { return m_retour; }

private:
    const IndexDesCodes& index();
    QString lirePanneau(const QString& shopId, const QString& rayon);
    void enTete(const QString& productId);

    QString m_shopId;
    QList<Product> m_produits;
    QList<ProductVariant> m_variantes;
    QHash<QString, qsizetype> m_positions;
    // The products counted one scan at a time, by rayon, in input order.
    QHash<QString, QList<qsizetype>> m_parRayon;
    std::unique_ptr<IndexDesCodes> m_index;
    QHash<QString, double> m_comptes;
    QStringList m_scannes;
    QStringList m_rayons;
    std::optional<QString> m_retour;
};

// A rayon card's progress line: "Rayon terminé : tout est compté (c / t)" or "c / t comptés".
QString progressionDuRayon(int comptes, int total);
