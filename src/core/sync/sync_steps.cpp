#include "core/sync/sync_steps.h"

#include "core/errors/app_errors.h"

const QStringList& SyncSteps::creationLabels()
{
    static const QStringList labels { QStringLiteral("produit"), QStringLiteral("fiche client") };
    return labels;
}

const QStringList& SyncSteps::parallelLabels()
{
    static const QStringList labels {
        QStringLiteral("vente"),
        QStringLiteral("stock"),
        QStringLiteral("dépense"),
        QStringLiteral("relance"),
        QStringLiteral("caisse"),
        QStringLiteral("épargne"),
        QStringLiteral("fournisseur"),
        QStringLiteral("cotisations"),
        QStringLiteral("avances sur salaire"),
        QStringLiteral("présence"),
        QStringLiteral("pointage mobile money"),
    };
    return labels;
}

const QString& SyncSteps::reconciliationLabel()
{
    static const QString label = QStringLiteral("caisse (état réel)");
    return label;
}

void SyncSteps::add(const QString& label, Pass pass)
{
    if (!creationLabels().contains(label) && !parallelLabels().contains(label) && label != reconciliationLabel())
        throw ArgumentError(QStringLiteral("Étape de synchronisation inconnue : ") + label);
    m_passes.insert(label, std::move(pass));
}

const SyncSteps::Pass* SyncSteps::find(const QString& label) const
{
    auto it = m_passes.constFind(label);
    return it == m_passes.constEnd() ? nullptr : &it.value();
}

const Provider<SyncSteps> syncStepsProvider(
    "syncStepsProvider", [](ProviderContainer&) { return std::make_unique<SyncSteps>(); });
