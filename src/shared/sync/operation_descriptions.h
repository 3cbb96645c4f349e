#pragma once

#include "core/providers/provider_container.h"
#include "core/sync/pending_operation.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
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
};

// The label, abandon warning and detail line of each queued operation type. The core knows the types
// below; a feature registers (or refines) its own when the application starts.
class DescriptionsDOperations
{
public:
    static const DescriptionsDOperations& standard();

    // Registers or replaces the description of a type.
    void add(const QString& operationType, DescriptionDOperation description);

    // The type code itself for an unknown type.
    QString libelle(const QString& operationType) const;
    QString avertissement(const QString& operationType) const;
    std::optional<QString> detail(const PendingOperation& operation, const NomsDesProduits& noms) const;

private:
    QHash<QString, DescriptionDOperation> m_types;
};

extern const Provider<DescriptionsDOperations> descriptionsDOperationsProvider;

// The French label of an operation type as the core knows it; the type code for an unknown type.
QString libelleOperation(const QString& operationType);
// The warning shown before an operation of this type is abandoned.
QString avertissementAbandon(const QString& operationType);

// "Dernier envoi réussi : …." for a known instant, else the sentence saying nothing was ever sent.
QString ligneDernierEnvoi(const std::optional<QDateTime>& instant);
