/*
 * Declares the providers through which the rest of the program obtains the staff repositories, and
 * the function that registers their sending.
 */
#pragma once

#include "core/providers/provider_container.h"

// Forward declarations are enough for the extern providers; code that calls a repository must
// include its header.
class AttendanceRepository;
class CommissionRepository;
class LeaveRepository;
class PayrollRepository;
class SalaryAdvanceRepository;

extern const Provider<AttendanceRepository> attendanceRepositoryProvider;
extern const Provider<SalaryAdvanceRepository> salaryAdvanceRepositoryProvider;
extern const Provider<CommissionRepository> commissionRepositoryProvider;
extern const Provider<LeaveRepository> leaveRepositoryProvider;
extern const Provider<PayrollRepository> payrollRepositoryProvider;

// Puts the attendance and salary-advance sending passes in the connectivity coordinator's steps.
void enregistrerLesEnvoisDuPersonnel(ProviderContainer& container);
