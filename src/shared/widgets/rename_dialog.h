#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

class QWidget;

// Asks for a corrected name: "Corriger le nom", the field filled with the current name and selected.
class RenameDialog
{
public:
    // The new name without its outer spaces (even when unchanged), or nothing when cancelled or dismissed.
    static QCoro::Task<std::optional<QString>> show(QWidget* context, QString currentName, QString label);
};
