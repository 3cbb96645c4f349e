/*
 * Builds the refusal error from texte(), so the thrown message and the displayed sentence stay the
 * same.
 */
#include "features/inventory/domain/correction_de_stock_refusee.h"

CorrectionDeStockRefusee::CorrectionDeStockRefusee() : StateError(texte())
{
}

QString CorrectionDeStockRefusee::texte()
{
    return QStringLiteral(
        "Vous n'êtes pas autorisé à corriger le stock. Demandez au propriétaire de vous y autoriser.");
}
