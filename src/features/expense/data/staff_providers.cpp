/*
 * Builds the staff repositories on demand from the services held by the container, and registers
 * how their queued operations are described and sent. Attendance and salary advances share one
 * builder, which gives them the container's queue and lets it run their sending passes in the
 * background; the other three are built without either. The registration at the end declares a
 * rule for each queued operation type, then adds one flushing step per queueing repository.
 */
#include "features/expense/data/staff_providers.h"

#include "core/network/api_client.h"
#include "core/providers/core_providers.h"
#include "core/session/session_store.h"
#include "core/sync/regles_des_operations.h"
#include "core/sync/sync_queue_service.h"
#include "core/sync/sync_steps.h"
#include "core/validation/champs_json.h"
#include "features/expense/data/attendance_repository.h"
#include "features/expense/data/commission_repository.h"
#include "features/expense/data/leave_repository.h"
#include "features/expense/data/payroll_repository.h"
#include "features/expense/data/salary_advance_repository.h"
#include "features/expense/domain/expense_payloads.h"

namespace {

// A repository of the staff that sends its own operations at once, its passes kept by the container.
template <typename Depot> std::unique_ptr<Depot> depotDuPersonnel(ProviderContainer& c)
{
    // Both callbacks below copy this pointer and run after the function has returned, so the
    // container must outlive the repository.
    ProviderContainer* container = &c;
    auto depot = std::make_unique<Depot>(
        c.read(apiClientProvider), c.read(sessionStoreProvider), [container] { prevenirLesEcrans(*container); },
        &c.read(syncQueueServiceProvider), clockOf(c));
    // The pass is moved into the container, which then owns the running task; the caller that
    // started it does not have to await it.
    depot->confierLesEnvoisA([container](QCoro::Task<> envoi) { container->enArrierePlan(std::move(envoi)); });
    return depot;
}

// Names the record an attendance operation touches. The payload is tried as a start, then as an
// end, and both give the same key: for day "d1", clocking in and clocking out each yield
// "attendance:d1". That shared key is what ties the two together. An unreadable payload or an
// empty id names no record.
QStringList journeeDePresence(const PendingOperation& operation)
{
    std::optional<AttendancePayload> day = champs_json::readPastDamage(attendanceStartedPayload, operation);
    if (!day)
        day = champs_json::readPastDamage(attendanceEndedPayload, operation);
    return day && !day->id.isEmpty() ? QStringList { QStringLiteral("attendance:") + day->id } : QStringList {};
}

} // namespace

const Provider<AttendanceRepository> attendanceRepositoryProvider(
    "attendanceRepositoryProvider", [](ProviderContainer& c) { return depotDuPersonnel<AttendanceRepository>(c); });

const Provider<SalaryAdvanceRepository> salaryAdvanceRepositoryProvider("salaryAdvanceRepositoryProvider",
    [](ProviderContainer& c) { return depotDuPersonnel<SalaryAdvanceRepository>(c); });

// This repository and the two after it receive no queue and no background runner, only the client,
// the session and the clock.
const Provider<CommissionRepository> commissionRepositoryProvider(
    "commissionRepositoryProvider", [](ProviderContainer& c) {
        return std::make_unique<CommissionRepository>(
            c.read(apiClientProvider), c.read(sessionStoreProvider), clockOf(c));
    });

const Provider<LeaveRepository> leaveRepositoryProvider("leaveRepositoryProvider", [](ProviderContainer& c) {
    return std::make_unique<LeaveRepository>(c.read(apiClientProvider), c.read(sessionStoreProvider), clockOf(c));
});

const Provider<PayrollRepository> payrollRepositoryProvider("payrollRepositoryProvider", [](ProviderContainer& c) {
    return std::make_unique<PayrollRepository>(c.read(apiClientProvider), c.read(sessionStoreProvider), clockOf(c));
});

// The rules go into a process-wide registry, while the steps belong to the given container.
void enregistrerLesEnvoisDuPersonnel(ProviderContainer& container)
{
    // Staff work, sent under its author's sign-in; a day ends after it started. A clock-in has always named
    // its user.
    ReglesDesOperations& regles = ReglesDesOperations::instance();
    regles.declarer(attendanceStartedPayload.operationType(),
        { .enregistrements = journeeDePresence,
            .travailDuPersonnel = true,
            .auteurNomme = [](const PendingOperation& operation) -> std::optional<QString> {
                // The author is the user named in the payload itself; a payload that cannot be
                // read names nobody.
                const std::optional<AttendancePayload> day
                    = champs_json::readPastDamage(attendanceStartedPayload, operation);
                return day ? day->userId : std::nullopt;
            } });
    // Positional form of the same first two fields: the shared record function, then the
    // staff-work flag. No author function is given here, unlike for the start.
    regles.declarer(attendanceEndedPayload.operationType(), { journeeDePresence, true });
    // An advance declares the amount held in its payload, and no record function.
    regles.declarer(salaryAdvancePayload.operationType(),
        { .travailDuPersonnel = true, .amount = declaredAmount(salaryAdvancePayload, &SalaryAdvancePayload::amount) });
    SyncSteps& steps = container.read(syncStepsProvider);
    // The repository is read inside the lambda, so registering a step does not build it; that
    // waits until the step runs. The same holds for the next step.
    steps.add(QStringLiteral("présence"),
        [](ProviderContainer& c) { return c.read(attendanceRepositoryProvider).flushPending(); });
    steps.add(QStringLiteral("avances sur salaire"),
        [](ProviderContainer& c) { return c.read(salaryAdvanceRepositoryProvider).flushPending(); });
}
