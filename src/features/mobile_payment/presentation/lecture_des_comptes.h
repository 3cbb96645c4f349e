#pragma once

#include "features/mobile_payment/domain/mobile_payment_account.h"

#include <QCoroTask>
#include <QList>
#include <optional>

class MobilePaymentRepository;

// The device's copy of the shop's accounts, none when it cannot be read.
QCoro::Task<std::optional<QList<MobilePaymentAccount>>> comptesDeLAppareil(
    MobilePaymentRepository& repository, QString shopId);

// What asking the server for the shop's accounts gave.
struct ComptesDuServeur
{
    // The refreshed list, none when the refresh failed.
    std::optional<QList<MobilePaymentAccount>> comptes;
    // Whether the server answers: offline, a refresh gives the device's own copy back.
    bool enLigne = false;
};
QCoro::Task<ComptesDuServeur> comptesDuServeur(MobilePaymentRepository& repository, QString shopId);
