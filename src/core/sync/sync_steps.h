#pragma once

#include "core/providers/provider_container.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

// The repositories' sending passes, registered by their features when the application starts.
// The coordinator runs them in the fixed order below; a label nobody registered is simply not run.
// The creation steps also run ahead of any other pass that finds an operation waiting for a creation
// (SyncQueueService::flushPending), whoever started that pass.
class SyncSteps
{
public:
    using Pass = std::function<QCoro::Task<>(ProviderContainer&)>;

    explicit SyncSteps(ProviderContainer& container);
    ~SyncSteps();
    SyncSteps(const SyncSteps&) = delete;
    SyncSteps& operator=(const SyncSteps&) = delete;

    // Run one after the other, first.
    static const QStringList& creationLabels();
    // Started together in this order, then awaited together.
    static const QStringList& parallelLabels();
    // Run alone, last.
    static const QString& reconciliationLabel();

    // Throws ArgumentError for a label outside the three lists.
    void add(const QString& label, Pass pass);
    const Pass* find(const QString& label) const;
    // Runs the step of this label (nothing when none is registered). It never fails: a failure is logged
    // under `qui` and the operations it holds just wait.
    QCoro::Task<> run(QString label, QString qui);
    // The creation steps, one after the other.
    QCoro::Task<> runCreations(QString qui);

private:
    ProviderContainer& m_container;
    QHash<QString, Pass> m_passes;
};

extern const Provider<SyncSteps> syncStepsProvider;
