#include "core/sync/identifiant_du_serveur.h"

#include "core/local_db/local_database.h"
#include "core/network/ecriture_serveur.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <algorithm>
#include <cmath>

namespace {

// Written on the database's worker, read on the UI thread.
QMutex g_renamesMutex;
QHash<QString, QString> g_renames;

// A local column that names a record of one kind: its identifier alone, or inside a JSON text.
struct ColonneDeReference
{
    QString table;
    QString colonne;
    bool json = false;
};

// The record's own key comes first: re-pointed like any reference, it keeps its local columns until
// the server's row replaces it.
QList<ColonneDeReference> referencesDe(SorteDEnregistrement sorte)
{
    switch (sorte) {
    case SorteDEnregistrement::client:
        return { { QStringLiteral("customers"), QStringLiteral("id") },
            { QStringLiteral("customer_photos"), QStringLiteral("customer_id") } };
    case SorteDEnregistrement::produit:
        return { { QStringLiteral("products"), QStringLiteral("id") },
            { QStringLiteral("product_photos"), QStringLiteral("product_id") },
            { QStringLiteral("serial_units"), QStringLiteral("product_id") },
            { QStringLiteral("product_variants"), QStringLiteral("product_id") },
            { QStringLiteral("product_parts"), QStringLiteral("product_id") },
            { QStringLiteral("stock_batches"), QStringLiteral("product_id") },
            { QStringLiteral("product_add_frequency"), QStringLiteral("product_id") },
            { QStringLiteral("inventory_count_progress"), QStringLiteral("product_id") },
            { QStringLiteral("held_carts"), QStringLiteral("lines_json"), true },
            { QStringLiteral("supplier_orders"), QStringLiteral("lines_json"), true } };
    case SorteDEnregistrement::fournisseur:
        // The supplier's own row keeps its client identifier as key; only what points at it moves.
        return { { QStringLiteral("supplier_orders"), QStringLiteral("supplier_id") },
            { QStringLiteral("supplier_invoices"), QStringLiteral("supplier_id") } };
    case SorteDEnregistrement::commandeFournisseur:
        return { { QStringLiteral("supplier_invoices"), QStringLiteral("order_id") } };
    case SorteDEnregistrement::factureFournisseur:
        return {};
    }
    return {};
}

// Every text equal to `ancien`, as a value or as a key, becomes `nouveau`.
QJsonValue repointer(const QJsonValue& valeur, const QString& ancien, const QString& nouveau)
{
    if (valeur.isString())
        return valeur.toString() == ancien ? QJsonValue(nouveau) : valeur;
    if (valeur.isArray()) {
        QJsonArray tableau;
        for (const QJsonValue& element : valeur.toArray())
            tableau.append(repointer(element, ancien, nouveau));
        return tableau;
    }
    if (valeur.isObject()) {
        const QJsonObject source = valeur.toObject();
        QJsonObject objet;
        for (auto it = source.constBegin(); it != source.constEnd(); ++it)
            objet.insert(it.key() == ancien ? nouveau : it.key(), repointer(it.value(), ancien, nouveau));
        return objet;
    }
    return valeur;
}

// The JSON text re-pointed, or nothing when it does not read as JSON or names nothing to change.
std::optional<QString> texteRepointe(const QString& texte, const QString& ancien, const QString& nouveau)
{
    QJsonParseError erreur;
    const QJsonDocument document = QJsonDocument::fromJson(texte.toUtf8(), &erreur);
    if (erreur.error != QJsonParseError::NoError)
        return std::nullopt;
    const QJsonValue avant = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    const QJsonValue apres = repointer(avant, ancien, nouveau);
    if (apres == avant)
        return std::nullopt;
    return QString::fromUtf8(jsonCompact(apres));
}

// Rows whose JSON column mentions `ancien`, rewritten one by one.
void repointerLeJson(SqlExecutor& sql, const QString& table, const QString& colonne, const QString& condition,
    QVariantList arguments, const QString& ancien, const QString& nouveau)
{
    const QString t = SqlExecutor::identifier(table);
    const QString c = SqlExecutor::identifier(colonne);
    arguments.prepend(ancien);
    const SqlRows lignes
        = sql.rawQuery(QStringLiteral("SELECT rowid AS ligne, ") + c + QStringLiteral(" AS texte FROM ") + t
                + QStringLiteral(" WHERE instr(") + c + QStringLiteral(", ?) > 0") + condition,
            arguments);
    for (const SqlRow& ligne : lignes) {
        const std::optional<QString> texte
            = texteRepointe(ligne.value(QStringLiteral("texte")).toString(), ancien, nouveau);
        if (texte)
            sql.execute(
                QStringLiteral("UPDATE ") + t + QStringLiteral(" SET ") + c + QStringLiteral(" = ? WHERE rowid = ?"),
                { *texte, ligne.value(QStringLiteral("ligne")) });
    }
}

constexpr int longestServerId = 64;

} // namespace

// The identifier itself is not repeated: it is the server's text, of any length or content.
UnreadableServerId::UnreadableServerId()
    : StateError(prefix()
        + QStringLiteral(" : l’identifiant qu’il donne au nouvel enregistrement n’est pas valable. L’enregistrement "
                         "garde celui de ce téléphone ; rien n’est perdu."))
{
}

QString UnreadableServerId::prefix()
{
    return QStringLiteral("Réponse du serveur illisible");
}

bool isAdoptableServerId(const QString& identifiant)
{
    if (identifiant.isEmpty() || identifiant.size() > longestServerId || identifiant == QLatin1String(".")
        || identifiant == QLatin1String(".."))
        return false;
    return std::all_of(identifiant.cbegin(), identifiant.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-'
            || c == u'_' || c == u'.' || c == u':';
    });
}

void remplacerLIdentifiant(SqlExecutor& sql, SorteDEnregistrement sorte, const QString& ancien, const QString& nouveau,
    const QString& saufOperation)
{
    if (ancien.isEmpty() || nouveau.isEmpty() || ancien == nouveau)
        return;
    if (!isAdoptableServerId(nouveau))
        throw UnreadableServerId();
    {
        // The server's id is the record's from now on, even should the rows below fail to follow it.
        const QMutexLocker lock(&g_renamesMutex);
        g_renames.insert(ancien, nouveau);
    }
    sql.transaction([&] {
        repointerLeJson(sql, QStringLiteral("pending_operations"), QStringLiteral("payload_json"),
            QStringLiteral(" AND synced_at IS NULL AND id <> ?"), { saufOperation }, ancien, nouveau);
        for (const ColonneDeReference& reference : referencesDe(sorte)) {
            if (reference.json) {
                repointerLeJson(sql, reference.table, reference.colonne, QString(), {}, ancien, nouveau);
                continue;
            }
            const QString colonne = SqlExecutor::identifier(reference.colonne);
            // A row already kept under the new identifier gives way: the one being re-pointed is the newer.
            sql.execute(QStringLiteral("UPDATE OR REPLACE ") + SqlExecutor::identifier(reference.table)
                    + QStringLiteral(" SET ") + colonne + QStringLiteral(" = ? WHERE ") + colonne
                    + QStringLiteral(" = ?"),
                { nouveau, ancien });
        }
    });
}

QString currentId(const QString& identifiant)
{
    const QMutexLocker lock(&g_renamesMutex);
    QString actuel = identifiant;
    // A chain, should a server rename twice; bounded, should it ever loop.
    for (int pas = 0; pas < 8 && g_renames.contains(actuel); ++pas)
        actuel = g_renames.value(actuel);
    return actuel;
}

std::optional<QString> serverIdFromAnswer(const QJsonValue& reponse)
{
    if (reponse.isNull() || reponse.isUndefined())
        return std::nullopt; // an empty answer: the record keeps this device's identifier
    // A text that is not JSON ({"id":0042}), a list or a bare value: whether it names the record cannot be read.
    if (!reponse.isObject())
        throw UnreadableServerId();
    const QJsonValue id = reponse.toObject().value(QStringLiteral("id"));
    if (id.isUndefined() || id.isNull())
        return std::nullopt;
    if (id.isString()) {
        // As written or not at all: " 42" is not the record "42".
        const QString texte = id.toString();
        if (!isAdoptableServerId(texte))
            throw UnreadableServerId();
        return texte;
    }
    if (id.isDouble()) {
        // Only a whole number below 2^53: every whole number up to 2^53 - 1 reads back exactly, and any text
        // from 2^53 up reads as at least 2^53, so a larger one never passes as another record's id.
        constexpr double largest = 9007199254740991.0;
        const double nombre = id.toDouble();
        if (std::trunc(nombre) != nombre || std::abs(nombre) > largest)
            throw UnreadableServerId();
        return QString::number(qint64(nombre));
    }
    // A boolean, an object, a list or a blank text names no record.
    throw UnreadableServerId();
}

QCoro::Task<> keepServerIdFromAnswer(DatabaseHelper& database, SorteDEnregistrement sorte, QString ancien,
    QJsonValue reponse, QString saufOperation, AcceptanceMark marquer)
{
    const std::optional<QString> nouveau = serverIdFromAnswer(reponse);
    LocalDatabase* db = co_await database.database();
    auto writing = db->transaction([=](SqlExecutor& sql) {
        if (marquer)
            marquer(sql, nouveau);
        if (nouveau)
            remplacerLIdentifiant(sql, sorte, ancien, *nouveau, saufOperation);
    });
    co_await std::move(writing);
}
