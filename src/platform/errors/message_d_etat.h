#pragma once

#include <QString>
#include <exception>

// The message of a StateError (the device's own reason, a finished sentence), else `fallback`.
QString messageDEtatOu(const std::exception_ptr& failure, const QString& fallback);
