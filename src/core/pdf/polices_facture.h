#pragma once

#include <QFont>
#include <QString>
#include <exception>
#include <mutex>
#include <optional>

// The weights of the bundled Inter (400, 500, 600, 700 and 800), shared by every PDF and every screen.
// Each QFont carries the family and weight; a text style gives the size. Its digits all have one width.
struct PolicesDocument
{
    QFont regular;
    QFont semibold;
    QFont bold;
    QFont medium;
    QFont extrabold;
};

// The family the bundled files are registered under. It is our own, so that a font of the system also
// called "Inter" (another version, without tabular figures) is never chosen in their place.
QString familleDesPolices();

// Loads "Inter-Regular.ttf", "Inter-Medium.ttf", "Inter-SemiBold.ttf", "Inter-Bold.ttf" and
// "Inter-ExtraBold.ttf" from a folder on first use and keeps the outcome: later calls get the same fonts,
// or the same failure, without loading again.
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

// The bundled fonts from the application's assets, loaded once per run.
const PolicesDocument& policesFacture();
