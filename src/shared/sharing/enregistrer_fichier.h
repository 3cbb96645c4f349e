#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <optional>

class QWidget;

// Saves the bytes where the user chooses in the save-as dialog, proposing `nomSansExtension` (made safe)
// with `extension`; answers the saved path, or none when the user cancels. A write failure reaches the caller.
QCoro::Task<std::optional<QString>> enregistrerFichier(
    QByteArray bytes, QString nomSansExtension, QString extension, QString typeMime, QWidget* parent = nullptr);
