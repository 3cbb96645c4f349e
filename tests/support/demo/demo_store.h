#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <map>

// The demo server's whole state as JSON: the named lists and objects in which every demo module keeps its
// records, so that the state can be written to one file and read back whole.
class DemoStore
{
public:
    // A named list or object, empty on first use; a reference stays valid as long as the store.
    QJsonArray& list(const QString& name);
    QJsonObject& object(const QString& name);
    bool hasList(const QString& name) const { return m_lists.count(name) > 0; }
    // A named list or object as it stands, without making it.
    QJsonArray listOf(const QString& name) const;
    QJsonObject objectOf(const QString& name) const;
    // The next number of a named sequence, counted from 1.
    int next(const QString& sequence);

    QJsonObject toJson() const;
    // Takes what a saved state holds; a list or object it does not name keeps its value.
    void fromJson(const QJsonObject& saved);

private:
    std::map<QString, QJsonArray> m_lists;
    std::map<QString, QJsonObject> m_objects;
};
