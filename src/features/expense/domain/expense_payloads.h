#pragma once

#include "core/sync/declared_payload.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// An expense recorded on this device, with its receipt's photo when one was taken.
struct ExpensePayload
{
    QString clientExpenseId;
    QString category;
    double amount = 0;
    std::optional<QString> paymentMethod;
    std::optional<QString> note;
    std::optional<QString> receiptPhotoBase64;
    std::optional<QString> receiptPhotoContentType;

    static ExpensePayload fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

// A day of work started or ended. The start keeps the user who clocked in (never sent): no other user of the
// device sees it.
struct AttendancePayload
{
    QString id;
    std::optional<QString> userId;

    static AttendancePayload fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

// An advance on an employee's salary, paid from the till.
struct SalaryAdvancePayload
{
    QString clientId;
    QString employeeId;
    QString employeeName; // shown while it waits; never sent
    double amount = 0;
    QString paymentMethod;
    std::optional<QString> note;

    static SalaryAdvancePayload fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    // What the server takes: all but the employee's name, the note only when there is one.
    QJsonObject sentBody() const;
};

inline constexpr DeclaredPayload<ExpensePayload> expensePayload("EXPENSE_RECORDED");
inline constexpr DeclaredPayload<AttendancePayload> attendanceStartedPayload("ATTENDANCE_STARTED");
inline constexpr DeclaredPayload<AttendancePayload> attendanceEndedPayload("ATTENDANCE_ENDED");
inline constexpr DeclaredPayload<SalaryAdvancePayload> salaryAdvancePayload("SALARY_ADVANCE_GIVEN");
