#pragma once

#include <QFont>
#include <QString>
#include <exception>
#include <mutex>
#include <optional>

// The three weights of the document font, shared by every PDF the application writes.
// Each QFont carries the family and weight; a text style gives the size.
struct PolicesDocument
{
    QFont regular;
    QFont semibold;
    QFont bold;
};

// Loads "Inter-Regular.ttf", "Inter-SemiBold.ttf" and "Inter-Bold.ttf" from a folder on first use and
// keeps the outcome: later calls get the same fonts, or the same failure, without loading again.
class ChargeurDePolices
{
public:
    explicit ChargeurDePolices(QString dossier);

    // Throws StateError when a font cannot be read or registered.
    const PolicesDocument& polices();

private:
    PolicesDocument charger() const;

    QString m_dossier;
    std::mutex m_mutex;
    bool m_charge = false;
    std::optional<PolicesDocument> m_polices;
    std::exception_ptr m_echec;
};

// The document fonts from the application's assets, loaded once per run.
const PolicesDocument& policesFacture();
