#pragma once

#include "core/providers/provider_container.h"

class AttendanceRepository;
class SalaryAdvanceRepository;

extern const Provider<AttendanceRepository> attendanceRepositoryProvider;
extern const Provider<SalaryAdvanceRepository> salaryAdvanceRepositoryProvider;

// Puts the attendance and salary-advance sending passes in the connectivity coordinator's steps.
void enregistrerLesEnvoisDuPersonnel(ProviderContainer& container);
