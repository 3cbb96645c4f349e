/*
 * Maps fixed step labels to sending passes and runs them on request with the provider container.
 * Features register through add, which checks the label against the three lists; run then looks
 * the pass up, awaits it and turns an exception into a log line. While an instance lives, the
 * queue service can also call back into it to send creations ahead of other operations.
 */
#include "core/sync/sync_steps.h"

#include "core/local_db/database_error.h"
#include "core/sync/sync_queue_service.h"
#include "platform/errors/app_errors.h"

#include <QDebug>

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

SyncSteps::SyncSteps(ProviderContainer& container) : m_container(container)
{
    // The callback captures this, so it must not outlive the object; the destructor withdraws it
    // using the same pointer as owner key.
    SyncQueueService::definirLEnvoiDesCreations(this, [this] { return runCreations(QStringLiteral("File d'envoi")); });
}

SyncSteps::~SyncSteps()
{
    SyncQueueService::oublierLEnvoiDesCreations(this);
}

void SyncSteps::add(const QString& label, Pass pass)
{
    if (!creationLabels().contains(label) && !parallelLabels().contains(label) && label != reconciliationLabel())
        throw ArgumentError(QStringLiteral("Étape de synchronisation inconnue : ") + label);
    // Adding a label a second time replaces its earlier pass.
    m_passes.insert(label, std::move(pass));
}

// The pointer leads into the hash itself, so a later add may invalidate it: use it at once rather
// than keep it.
const SyncSteps::Pass* SyncSteps::find(const QString& label) const
{
    auto it = m_passes.constFind(label);
    return it == m_passes.constEnd() ? nullptr : &it.value();
}

QCoro::Task<> SyncSteps::run(QString label, QString qui)
{
    std::exception_ptr failure;
    try {
        if (const Pass* pass = find(label)) {
            auto running = (*pass)(m_container);
            co_await std::move(running);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        qDebug().noquote() << qui + QStringLiteral(" : échec de synchronisation (") + label + QStringLiteral(") : ")
                + texteDeJournal(failure);
}

QCoro::Task<> SyncSteps::runCreations(QString qui)
{
    // Since run swallows failures, a failed "produit" pass still lets "fiche client" run.
    for (const QString& label : creationLabels()) {
        auto running = run(label, qui);
        co_await std::move(running);
    }
}

const Provider<SyncSteps> syncStepsProvider(
    "syncStepsProvider", [](ProviderContainer& c) { return std::make_unique<SyncSteps>(c); });
