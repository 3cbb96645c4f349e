#pragma once

#include "features/catalog/domain/product.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

class SqlExecutor;

// A shop's products as the local copy gives them (by name, with their parts and their variants' totals),
// read once and kept with each name and code already folded, so that a search runs in memory rather than
// through every row. Immutable once read; read on the database's worker.
class CopieDesProduits
{
public:
    static std::shared_ptr<const CopieDesProduits> lire(SqlExecutor& sql, const QString& shopId);

    // The products, active ones unless asked, that the search finds by name or by the code of the product,
    // of one of its variants or of one of its parts (spaces and hyphens of stored codes ignored); all of
    // them for a blank search. In the copy's order.
    QList<Product> produits(bool includeInactive, const QString& recherche) const;

private:
    // Folded texts laid end to end; segment i ends at fins[i] and belongs to the product at proprietaires[i].
    struct Textes
    {
        QByteArray octets;
        std::vector<qsizetype> fins;
        std::vector<int> proprietaires;

        void ajouter(const QString& texte, int proprietaire);
        // Marks the owner of every segment that holds `aiguille`.
        void marquer(const QByteArray& aiguille, std::vector<char>& trouves) const;
    };

    QList<Product> m_tous;
    QList<Product> m_actifs;
    std::vector<char> m_actif;
    Textes m_noms;
    Textes m_codes;
};

// The copies of the last shops read, each given again while no row of the products, their variants or
// their parts has been written since it was read. Used on the database's worker only.
class CopiesDesProduits
{
public:
    std::shared_ptr<const CopieDesProduits> copie(SqlExecutor& sql, const QString& shopId);

private:
    struct Copie
    {
        QString shopId;
        quint64 ecritures = 0;
        std::shared_ptr<const CopieDesProduits> produits;
    };
    QList<Copie> m_copies; // the latest read first
};

// The products completed from the local copy: a composed product with every part of the shop that names it
// (by insertion order), a product with variants with the count and stock of its active variants.
QList<Product> completerLesProduits(SqlExecutor& sql, const QString& shopId, QList<Product> products);
