/*
 * Loads the five font weights used by documents and hands them out as one shared set. Each file is
 * read, given the private family name, stripped of its substitutions and registered with Qt; a
 * failure at any of these steps ends in a StateError. ChargeurDePolices runs this once under a
 * mutex, and policesFacture() holds the one instance that reads the built-in assets.
 */
#include "core/pdf/polices_facture.h"

#include "core/pdf/renommer_famille.h"
#include "platform/errors/app_errors.h"

#include <QFile>
#include <QFontDatabase>

// The kit is a static library: its compiled-in assets must be registered by name, outside any namespace.
static void enregistrerLesRessources()
{
    Q_INIT_RESOURCE(assets);
}

namespace {

QFont chargerPolice(const QString& dossier, const QString& fichier, QFont::Weight graisse)
{
    QFile file(dossier + QLatin1Char('/') + fichier);
    const QByteArray renommee = file.open(QIODevice::ReadOnly)
        ? sansSubstitutions(renommerLaFamille(file.readAll(), familleDesPolices()))
        : QByteArray();
    const int id = renommee.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(renommee);
    // The family is checked as well as the id: QFont quietly falls back to another font when a
    // family is unknown.
    if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(familleDesPolices()))
        throw StateError(QStringLiteral("Impossible de charger la police des documents (%1).").arg(fichier));
    // All five files share this family, so the weight alone selects the face.
    QFont police(familleDesPolices());
    police.setWeight(graisse);
    police.setKerning(true);
    return police;
}

} // namespace

QString familleDesPolices()
{
    return QStringLiteral("Zelvora Inter");
}

ChargeurDePolices::ChargeurDePolices(QString dossier) : m_dossier(std::move(dossier))
{
}

const PolicesDocument& ChargeurDePolices::polices()
{
    std::lock_guard lock(m_mutex);
    if (!m_charge) {
        // Set before loading, so that a failure also counts as the outcome and is rethrown at each
        // later call.
        m_charge = true;
        try {
            m_polices = charger();
        } catch (...) {
            m_echec = std::current_exception();
        }
    }
    if (m_echec)
        std::rethrow_exception(m_echec);
    // The reference stays valid after the lock is released, since m_polices is not written again.
    return *m_polices;
}

PolicesDocument ChargeurDePolices::charger() const
{
    PolicesDocument polices;
    polices.regular = chargerPolice(m_dossier, QStringLiteral("Inter-Regular.ttf"), QFont::Normal);
    polices.semibold = chargerPolice(m_dossier, QStringLiteral("Inter-SemiBold.ttf"), QFont::DemiBold);
    polices.bold = chargerPolice(m_dossier, QStringLiteral("Inter-Bold.ttf"), QFont::Bold);
    polices.medium = chargerPolice(m_dossier, QStringLiteral("Inter-Medium.ttf"), QFont::Medium);
    polices.extrabold = chargerPolice(m_dossier, QStringLiteral("Inter-ExtraBold.ttf"), QFont::ExtraBold);
    return polices;
}

const PolicesDocument& policesFacture()
{
    // The assets are registered before the loader can open ":/fonts". The loader holds a mutex and
    // cannot be moved; the returned value is built in place.
    static ChargeurDePolices chargeur = [] {
        enregistrerLesRessources();
        return ChargeurDePolices(QStringLiteral(":/fonts"));
    }();
    return chargeur.polices();
}
