/*
 * Records a guided count in two steps, the stock movement and then the rayon's progress. If the
 * movement fails, the progress is not touched and the result is a failure; if only the progress
 * fails, the result is still a success, with a warning text.
 */
#include "features/inventory/data/guided_count.h"

#include "features/inventory/data/inventory_repository.h"
#include "features/inventory/domain/correction_de_stock_refusee.h"
#include "features/inventory/domain/inventaire_guide.h"

QString refusDeComptage()
{
    return QStringLiteral("Le comptage n’a pas pu être enregistré sur ce téléphone. Réessayez.");
}

QCoro::Task<IssueDuComptage> mettreLeComptageEnFile(
    InventoryRepository& stock, QCoro::Task<> mouvement, QString shopId, Product product, double compte)
{
    std::optional<QString> failure;
    try {
        co_await std::move(mouvement);
    } catch (const CorrectionDeStockRefusee&) {
        // A refused correction has its own text, so this handler must come before the catch-all.
        failure = CorrectionDeStockRefusee::texte();
    } catch (...) {
        failure = refusDeComptage();
    }
    if (failure)
        co_return IssueDuComptage { false, failure };
    // The stock on hand is kept beside the count: for a product at 12 counted as 10, compte is 10
    // and systeme is 12.
    auto keeping = garderLaProgression(stock, std::move(shopId), product, compte, product.stockOnHand());
    co_return IssueDuComptage { true, co_await std::move(keeping) };
}

QCoro::Task<std::optional<QString>> garderLaProgression(
    InventoryRepository& stock, QString shopId, Product product, double compte, double systeme)
{
    try {
        auto saving = stock.recordCountProgress(shopId, rayonDInventaire(product), product.id, compte, systeme);
        co_await std::move(saving);
    } catch (...) {
        // The movement is queued; only the rayon's progress was not kept.
        co_return QStringLiteral("Comptage enregistré : le stock sera corrigé. Seule la progression du rayon n’a pas "
                                 "pu être gardée sur ce téléphone : ne recomptez pas ce produit.");
    }
    co_return std::nullopt;
}
