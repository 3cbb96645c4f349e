#pragma once

#include "platform/errors/app_errors.h"

// Thrown when the signed-in user may not correct stock; callers recognise it by its type.
class CorrectionDeStockRefusee : public StateError
{
public:
    CorrectionDeStockRefusee();
    // The refusal sentence shown to the user.
    static QString texte();
    QString toString() const { return message(); }
};
