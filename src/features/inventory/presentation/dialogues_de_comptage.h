#pragma once

#include "features/catalog/domain/index_des_codes.h"
#include "features/catalog/domain/product.h"

#include <QCoroTask>
#include <QStringList>
#include <optional>

class QWidget;

// The quick count of one product: "Quantité comptée", in retail units or whole packagings. Confirmed
// without typing it gives the stock on hand, whatever the mode shown; none when cancelled.
class DialogueDeComptageRapide
{
public:
    static QCoro::Task<std::optional<double>> show(QWidget* context, Product product);
};

// Several active products carry the scanned code: the user picks one; none when dismissed.
class DialogueCodePartage
{
public:
    static QCoro::Task<std::optional<CodeTrouve>> show(QWidget* context, QString code, QList<CodeTrouve> hits);
};

// What to do with a scanned product, part or variant: "count" for `compter`, `cle` for the other option;
// empty when dismissed.
class DialogueChoixScanne
{
public:
    static QCoro::Task<QString> show(QWidget* context, QString titre, QString compter, QString autre, QString cle);
};

// The rayon's summary (`lignes`; none counted yet when empty); true when "Terminer ce rayon" is chosen.
class DialogueBilanDuRayon
{
public:
    static QCoro::Task<bool> show(QWidget* context, QString rayon, QStringList lignes);
};

// Why a product is not counted here, with "Compris".
class DialogueDInformation
{
public:
    static QCoro::Task<> show(QWidget* context, QString titre, QString texte);
};
