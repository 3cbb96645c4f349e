#pragma once

#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class QWidget;

// Asks whether to close the shop named `name`, with an optional reason: the reason trimmed (empty when
// none was typed), or nothing when the owner cancels or dismisses the dialog.
QCoro::Task<std::optional<QString>> demanderFermeture(QWidget* context, QString name);

// The sheet of a closed shop: its reason, what closing means, and for the owner a way to reopen it.
// True when the owner asked to reopen.
QCoro::Task<bool> expliquerFermeture(QWidget* context, Shop shop, bool owner);
