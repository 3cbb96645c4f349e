/*
 * Lets the user pick one product file and returns its name with its bytes; a closed dialog gives
 * none, while a file that cannot be opened ends in an exception, so a caller can tell the two
 * apart.
 */
#include "features/catalog/presentation/choisir_fichier.h"

#include "features/catalog/domain/product_import.h"
#include "shared/sharing/file_dialogs.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <stdexcept>

QCoro::Task<std::optional<FichierChoisi>> choisirUnFichierDeProduits(QWidget* parent)
{
    auto* dialog = newFileDialog(parent, QStringLiteral("Choisir un fichier Excel ou CSV"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Excel ou CSV (*.xlsx *.xls *.csv *.tsv *.txt)"));
    const QString path = co_await chosenPath(dialog);
    if (path.isEmpty())
        co_return std::nullopt;
    // The lambda copies `path`, so the worker thread holds its own string and touches no widget.
    QFuture<std::optional<QByteArray>> lecture = QtConcurrent::run([path]() -> std::optional<QByteArray> {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        // One byte more than accepted is enough to refuse the file as too large.
        return file.read(maxImportFileBytes + 1);
    });
    const std::optional<QByteArray> bytes = co_await lecture;
    if (!bytes)
        throw std::runtime_error("unreadable file");
    co_return FichierChoisi { QFileInfo(path).fileName(), *bytes };
}
