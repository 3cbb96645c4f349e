#pragma once

#include "core/local_db/sql_executor.h"
#include "core/sync/pending_operation.h"
#include "features/catalog/domain/product.h"
#include "features/catalog/domain/produits_trouves.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// A shop's products as the local copy gives them (by name, with their parts and their variants' totals),
// read once and kept with each name and code already folded, so that a search runs in memory rather than
// through every row. Immutable once read; read on the database's worker.
class CopieDesProduits
{
public:
    // Every product of the copy in its order (the active ones are read among them, by their positions).
    struct Listes
    {
        ProductList tous;
    };

    static std::shared_ptr<const CopieDesProduits> lire(SqlExecutor& sql, const QString& shopId);
    // This copy with the rows of products written since it was read (their rowids, as the update hook gave
    // them) read again, without reading the others.
    std::shared_ptr<const CopieDesProduits> suivre(
        SqlExecutor& sql, const QString& shopId, const std::vector<qint64>& lignes) const;

    const Listes& listes() const { return m_listes; }
    // The copy's lists with the products at these positions among all of them (ascending) replaced: their stock
    // corrected, say.
    Listes listes(std::vector<ProductList::Replacement> replacements) const;

    // The products, active ones unless asked, that the search finds by name or by the code of the product,
    // of one of its variants or of one of its parts (spaces and hyphens of stored codes ignored); all of
    // them for a blank search. In the copy's order, taken from `listes`.
    ProduitsTrouves trouver(bool includeInactive, const QString& recherche, const Listes& listes) const;
    ProduitsTrouves trouver(bool includeInactive, const QString& recherche) const
    {
        return trouver(includeInactive, recherche, m_listes);
    }

    // The counter's search: the positions among the active products of those whose name or own barcode holds
    // the search, as `productMatchesSearch` compares them; all of them for a blank search. Safe on any thread.
    QList<int> chercherParmiLesActifs(const QString& recherche) const;

private:
    // The lists of the copy's products, in its order.
    Listes listsOf(QList<Product> tous) const;
    // The positions of the active products among all of them: none when all of them are active.
    void noteActive();
    // The follow-up when every row read again stands where it stood, with its name, code and state: the copy's
    // texts kept as they are and those products replaced in its lists, none copied. Null otherwise.
    std::shared_ptr<const CopieDesProduits> followInPlace(const SqlRows& relues, const QList<Product>& nouveaux,
        const std::vector<int>& gardes, const std::vector<std::pair<qsizetype, int>>& places) const;

    // Folded texts laid end to end; segment i ends at fins[i] and belongs to the product at proprietaires[i].
    struct Textes
    {
        QByteArray octets;
        // 32 bits: a catalogue's texts are a few megabytes, and 100,000 products' ends take half the room.
        std::vector<quint32> fins;
        std::vector<int> proprietaires;
        // How often each byte stands in `octets`: a search looks for its seldomest one.
        std::array<qsizetype, 256> frequences {};

        void ajouter(QByteArrayView utf8, int proprietaire);
        // Adds a text without counting its bytes: a whole copy's are counted once read (countBytes).
        void addUncounted(QByteArrayView utf8, int owner);
        void countBytes();
        void reserve(size_t segments, qsizetype bytes);
        // The segments of `from` whose owner o has a new owner (`nouveaux[o]`, -1 for none), given to it, with
        // room for `more` segments besides. The order of segments means nothing: a search marks their owners.
        void keep(const Textes& from, const std::vector<int>& nouveaux, size_t more);
        QByteArrayView segment(size_t i) const;
        // Marks the owner of every segment that holds `aiguille`.
        void marquer(const QByteArray& aiguille, std::vector<char>& trouves) const;
    };

    Listes m_listes;
    std::vector<char> m_actif;
    std::optional<QList<int>> m_positionsActives;
    std::vector<qint64> m_rowids;
    Textes m_noms;
    Textes m_codes;
    // The product's own barcode folded as it is stored, separators included.
    Textes m_codesDuProduit;
};

// The copies of the last shops read, each given again while no row of the products, their variants or
// their parts has been written since it was read. Used on the database's worker only.
class CopiesDesProduits
{
public:
    std::shared_ptr<const CopieDesProduits> copie(SqlExecutor& sql, const QString& shopId);

    // The shop's products as `localProducts` gives them: searched in the copy, with the stock the unsent
    // operations leave (computed once for the whole copy while these operations stay the same).
    ProduitsTrouves trouver(SqlExecutor& sql, const QString& shopId, bool includeInactive, const QString& recherche,
        const QList<PendingOperation>& operations);

private:
    // How many rows of the products, their variants and their parts the connection had written.
    struct Ecritures
    {
        quint64 produits = 0;
        quint64 variantes = 0;
        quint64 morceaux = 0;
        bool operator==(const Ecritures&) const = default;
    };
    struct Copie
    {
        QString shopId;
        Ecritures ecritures;
        std::shared_ptr<const CopieDesProduits> produits;
        // The copy's lists corrected by these operations, when that correction went through.
        QList<PendingOperation> operations;
        std::optional<CopieDesProduits::Listes> corriges;
    };
    Copie& entree(SqlExecutor& sql, const QString& shopId);
    // The copy brought up to date from the rows of products written since it was read; false when they are
    // too many or no longer known, or when variants or parts were written: the copy is then read again whole.
    static bool suivre(SqlExecutor& sql, Copie& copie, const Ecritures& maintenant);
    // The copy's lists corrected by these operations: only the products they name are corrected, each in its
    // place, the others left shared with the copy. Throws ArgumentError for an operation that cannot be read.
    static CopieDesProduits::Listes corrected(const Copie& copie, const QList<PendingOperation>& operations);

    QList<Copie> m_copies; // the latest read first
};

// The products completed from the local copy: a composed product with every part of the shop that names it
// (by insertion order), a product with variants with the count and stock of its active variants.
QList<Product> completerLesProduits(SqlExecutor& sql, const QString& shopId, QList<Product> products);
