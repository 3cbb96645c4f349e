#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// The check status of one sale paid by mobile money, in the order the screen offers them.
enum class StatutPointage { received, notReceived, unsure };

const QList<StatutPointage>& statutsDePointage();
QString codeDuStatut(StatutPointage statut);
QString libelleDuStatut(StatutPointage statut);
// The status whose code equals the text exactly; none for any other text.
std::optional<StatutPointage> statutDePointageDepuisApi(const std::optional<QString>& code);

struct PaiementMobile
{
    QString method;
    double amount = 0;
    std::optional<QString> reference;

    static PaiementMobile fromJson(const QJsonObject& json);
};

struct VentePointable
{
    QString saleId;
    std::optional<QString> documentNumber;
    QDateTime createdAt;
    std::optional<QString> customerName;
    std::optional<QString> soldBy;
    double expected = 0;
    QList<PaiementMobile> payments;
    std::optional<StatutPointage> status;
    std::optional<QString> checkedBy;
    bool enAttente = false;

    static VentePointable fromJson(const QJsonObject& json);
    VentePointable avecMarque(StatutPointage statut) const;
};

struct MontantsPointage
{
    double attendu = 0;
    double recu = 0;
    double pasRecu = 0;
    double jeNeSaisPas = 0;

    MontantsPointage plus(std::optional<StatutPointage> statut, double amount) const;
};

struct JourneePointage
{
    QString date;
    QString currency;
    QList<VentePointable> sales;
    double otherMobileMoneyIn = 0;

    static JourneePointage fromJson(const QJsonObject& json);
    JourneePointage avecVentes(QList<VentePointable> ventes) const;

    // Sums over the payments of that method, or of every method.
    MontantsPointage somme(const std::optional<QString>& method = std::nullopt) const;
    MontantsPointage totaux() const { return somme(); }
    double ecart() const;
    int aPointer() const;
};
