/*
 * Holds the demo server's state in two maps, one of JSON arrays and one of JSON objects, and turns
 * both into a single JSON document and back. Writers change an entry through the reference they
 * get, so nothing has to be put back into the map afterwards.
 */
#include "demo/demo_store.h"

QJsonArray& DemoStore::list(const QString& name)
{
    return m_lists[name];
}

QJsonObject& DemoStore::object(const QString& name)
{
    return m_objects[name];
}

QJsonArray DemoStore::listOf(const QString& name) const
{
    const auto found = m_lists.find(name);
    return found == m_lists.end() ? QJsonArray() : found->second;
}

QJsonObject DemoStore::objectOf(const QString& name) const
{
    const auto found = m_objects.find(name);
    return found == m_objects.end() ? QJsonObject() : found->second;
}

int DemoStore::next(const QString& sequence)
{
    // The counters are themselves a stored object, so toJson saves them and the numbering goes on
    // after a reload: with 7 stored, the next number is 8.
    QJsonObject& sequences = object(QStringLiteral("sequences"));
    const int number = sequences.value(sequence).toInt() + 1;
    sequences.insert(sequence, number);
    return number;
}

QJsonObject DemoStore::toJson() const
{
    QJsonObject lists;
    for (const auto& [name, value] : m_lists)
        lists.insert(name, value);
    QJsonObject objects;
    for (const auto& [name, value] : m_objects)
        objects.insert(name, value);
    return { { "lists", lists }, { "objects", objects } };
}

void DemoStore::fromJson(const QJsonObject& saved)
{
    // Assigned in place: the modules hold references to their lists.
    const QJsonObject lists = saved.value("lists").toObject();
    for (auto it = lists.begin(); it != lists.end(); ++it)
        m_lists[it.key()] = it.value().toArray();
    const QJsonObject objects = saved.value("objects").toObject();
    for (auto it = objects.begin(); it != objects.end(); ++it)
        m_objects[it.key()] = it.value().toObject();
}
