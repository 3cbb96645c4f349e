#pragma once

#include "core/sync/pending_operation.h"
#include "platform/errors/app_errors.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// A stored payload without its declared shape: the operation cannot be sent from this device. Its message
// names the field, and begins as every such failure does.
class UnreadablePayload : public ArgumentError
{
public:
    explicit UnreadablePayload(const ArgumentError& why);
    static QString prefix();
};

// A queued operation type and the record its payload holds, declared once by the feature that records it. R
// declares its fields once (fromJson/toJson on one list, champs_json.h): the writer queues an R and every
// reader reads one back through the same list, so that a key renamed on one side is renamed on the other,
// and a stored payload without the declared shape is refused (ArgumentError naming the key).
template <typename R> class DeclaredPayload
{
public:
    // A constant: declared where the record is, usable by any other constant.
    constexpr explicit DeclaredPayload(const char* operationType) : m_type(operationType) { }

    QString operationType() const { return QString::fromLatin1(m_type); }
    bool holds(const PendingOperation& operation) const { return operation.operationType == QLatin1StringView(m_type); }

    QJsonObject write(const R& payload) const { return payload.toJson(); }
    // Throws StateError for an operation of another type, UnreadablePayload for a payload without the
    // declared shape.
    R read(const PendingOperation& operation) const
    {
        if (!holds(operation))
            throw StateError(
                QStringLiteral("Type d'opération de synchronisation non géré : ") + operation.operationType);
        try {
            return R::fromJson(operation.payload);
        } catch (const ArgumentError& why) {
            throw UnreadablePayload(why);
        }
    }
    // None for an operation of another type or a payload without the declared shape: for the readers that
    // must go on past a damaged row (the queue's ordering, a count, a total).
    std::optional<R> tryRead(const PendingOperation& operation) const
    {
        return holds(operation) ? tryRead(operation.payload) : std::nullopt;
    }
    // The same for a payload whose type is known (a line of the pending operations' screen is given it alone).
    std::optional<R> tryRead(const QJsonObject& payload) const
    {
        try {
            return R::fromJson(payload);
        } catch (const ArgumentError&) {
            return std::nullopt;
        }
    }

private:
    const char* m_type;
};
