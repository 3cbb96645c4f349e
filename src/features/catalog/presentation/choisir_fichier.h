#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

// A chosen product file: its name (for its ending) and its bytes.
struct FichierChoisi
{
    QString nom;
    QByteArray octets;
};

using ChoixDeFichier = std::function<QCoro::Task<std::optional<FichierChoisi>>()>;

// The system's file-open dialog over `parent`, offering workbooks and separated-value or text files; the file
// is read off the interface's thread, never more than one byte past the size the import accepts.
QCoro::Task<std::optional<FichierChoisi>> choisirUnFichierDeProduits(QWidget* parent);
