#pragma once

#include "core/providers/provider_container.h"
#include "core/sync/pending_operation.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Product names of the local catalogue, by product identifier.
using NomsDesProduits = QHash<QString, QString>;

// How the pending-operations screen names one operation type.
struct DescriptionDOperation
{
    QString libelle;
    // None: the general warning.
    std::optional<QString> avertissement;
    // The one-line detail of a payload, or none; may be empty (no detail for this type).
    std::function<std::optional<QString>(const QJsonObject& payload, const NomsDesProduits& noms)> detail;
    // The products whose names the detail shows; may be empty (it shows none).
    std::function<QStringList(const QJsonObject& payload)> produits {};
};

// The label, abandon warning and detail line of each queued operation type. The core knows the types
// below; a feature registers (or refines) its own when the application starts.
class DescriptionsDOperations
{
public:
    static const DescriptionsDOperations& standard();

    // Registers or replaces the description of a type.
    void add(const QString& operationType, DescriptionDOperation description);
    // Gives a type its detail line, read by the feature that records it, and the products that line names;
    // the label and the warning stay.
    void describe(const QString& operationType, decltype(DescriptionDOperation::detail) detail,
        decltype(DescriptionDOperation::produits) produits = {});

    // The type code itself for an unknown type.
    QString libelle(const QString& operationType) const;
    QString avertissement(const QString& operationType) const;
    std::optional<QString> detail(const PendingOperation& operation, const NomsDesProduits& noms) const;
    // The products named by the detail line of this operation.
    QStringList produits(const PendingOperation& operation) const;

private:
    QHash<QString, DescriptionDOperation> m_types;
};

extern const Provider<DescriptionsDOperations> descriptionsDOperationsProvider;

// The French label of an operation type as the core knows it; the type code for an unknown type.
QString libelleOperation(const QString& operationType);
// The warning shown before an operation of this type is abandoned.
QString avertissementAbandon(const QString& operationType);

// For the detail lines the features write: the name of a product the catalogue knows; both parts joined by
// " — ", or either alone; the word with an "s" from two on.
std::optional<QString> knownProductName(const QString& productId, const NomsDesProduits& noms);
std::optional<QString> joinedDetail(const std::optional<QString>& first, const std::optional<QString>& second);
QString plural(const QString& word, double quantity);

// "Dernier envoi réussi : …." for a known instant, else the sentence saying nothing was ever sent.
QString ligneDernierEnvoi(const std::optional<QDateTime>& instant);
