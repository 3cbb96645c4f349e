#pragma once

#include "core/providers/provider_container.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

// The repositories' sending passes, registered by their features when the application starts.
// The coordinator runs them in the fixed order below; a label nobody registered is simply not run.
class SyncSteps
{
public:
    using Pass = std::function<QCoro::Task<>(ProviderContainer&)>;

    // Run one after the other, first.
    static const QStringList& creationLabels();
    // Started together in this order, then awaited together.
    static const QStringList& parallelLabels();
    // Run alone, last.
    static const QString& reconciliationLabel();

    // Throws ArgumentError for a label outside the three lists.
    void add(const QString& label, Pass pass);
    const Pass* find(const QString& label) const;

private:
    QHash<QString, Pass> m_passes;
};

extern const Provider<SyncSteps> syncStepsProvider;
