/*
 * Proposes a safe file name in the shared save dialog and writes the bytes to the chosen path, or
 * nothing on cancel.
 */
#include "shared/sharing/enregistrer_fichier.h"

#include "core/sharing/file_io.h"
#include "core/sharing/safe_file_name.h"
#include "shared/sharing/file_dialogs.h"

#include <QDir>

QCoro::Task<std::optional<QString>> enregistrerFichier(
    QByteArray bytes, QString nomSansExtension, QString extension, QString typeMime, QWidget* parent)
{
    // Allows the extension with or without its dot: ".pdf" and "pdf" both lead to "name.pdf".
    while (extension.startsWith(QLatin1Char('.')))
        extension.remove(0, 1);
    const QString proposed
        = safeFileName(extension.isEmpty() ? nomSansExtension : nomSansExtension + QLatin1Char('.') + extension);
    const QString chosen = co_await FileDialogs::shared().askSavePath(parent, proposed, typeMime);
    if (chosen.isEmpty())
        co_return std::nullopt;
    const QString path = QDir::toNativeSeparators(chosen);
    co_await writeFileReplacing(path, bytes);
    co_return path;
}
