#pragma once

#include <QString>

// The first letter of a person's name, capitalised, for the round badge of the staff screens; "?" when blank.
QString initialeDuNom(const QString& nom);
