#pragma once

#include <QString>
#include <optional>

// A readable name made from an e-mail's local part ("vente.comptoir+boutique@..." gives "Vente Comptoir").
std::optional<QString> displayNameFromEmail(const std::optional<QString>& email);

// The name by which a user is greeted: first and last names, else a name from the e-mail, else the phone.
std::optional<QString> greetingName(const std::optional<QString>& email, const std::optional<QString>& firstName,
    const std::optional<QString>& lastName = std::nullopt, const std::optional<QString>& phone = std::nullopt);
