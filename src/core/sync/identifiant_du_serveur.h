#pragma once

#include "core/local_db/database_helper.h"
#include "core/local_db/sql_executor.h"
#include "platform/errors/app_errors.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QString>
#include <functional>
#include <optional>

// An identifier the server gave a record this device created that cannot be adopted: too long, with
// characters no identifier holds, "." or "..", or a number that does not fit exactly. The server accepted the
// creation, but nothing may name the record by that identifier: the creation is kept, answered badly, and the
// records that name it keep waiting for it.
class UnreadableServerId : public StateError
{
public:
    UnreadableServerId();
    // How the message of every such failure begins.
    static QString prefix();
};

// A short plain identifier (letters and digits of ASCII, "-", "_", ".", ":"), neither "." nor "..".
bool isAdoptableServerId(const QString& identifiant);

// The kinds of record that this device creates offline and that the server may name otherwise.
enum class SorteDEnregistrement { client, produit, fournisseur, commandeFournisseur, factureFournisseur };

// A record created on this device was answered under another identifier. Inside the caller's transaction,
// every unsent queued operation whose payload names the device identifier (as a value or a key, so also
// the path its sender builds from it) and every local row that refers to a record of that kind by it now
// names the server's identifier. The operation being answered (`saufOperation`) is left as it was sent.
// Nothing happens when both identifiers are equal or one is empty. Throws UnreadableServerId, before anything
// is changed, when `nouveau` cannot be adopted.
void remplacerLIdentifiant(SqlExecutor& sql, SorteDEnregistrement sorte, const QString& ancien, const QString& nouveau,
    const QString& saufOperation = QString());

// The identifier the server gave a record this device created, once its creation was answered in this run
// (remplacerLIdentifiant); the identifier itself otherwise. A request sent at once right after the creation
// (SyncQueueService::sendCreationsFirst) names the record by it.
QString currentId(const QString& identifiant);

// The identifier that a creation's answer gives the record ("id", text or whole number), whether or not the
// rest of the answer reads; none when it gives none (an empty answer, an object without "id"). Throws
// UnreadableServerId when it gives one that cannot be adopted, or when the answer is not a JSON object.
std::optional<QString> serverIdFromAnswer(const QJsonValue& reponse);

// Keeps a creation the server accepted when its answer does not read whole: in one transaction, `marquer`
// (when given) records the acceptance on the device's row, with the server's identifier when the answer
// gives one; then everything that names the device's identifier follows the server's.
using AcceptanceMark = std::function<void(SqlExecutor&, const std::optional<QString>& identifiantDuServeur)>;
QCoro::Task<> keepServerIdFromAnswer(DatabaseHelper& database, SorteDEnregistrement sorte, QString ancien,
    QJsonValue reponse, QString saufOperation, AcceptanceMark marquer = {});
