#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The categories every shop is offered, "Autres" last.
const QStringList& defaultCategories();

// The options of a product form's category field: the shop's own categories first, then the default ones,
// each once, "Autres" last.
QStringList mergeCategoryOptions(const QStringList& shopCategories);

// The option to select for a product's category: the category itself when offered (exact text), else "Autres".
QString resolveCategoryDropdownValue(
    const std::optional<QString>& category, const std::optional<QStringList>& options = std::nullopt);
