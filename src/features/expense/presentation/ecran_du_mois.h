#pragma once

#include "core/async/latest_request.h"
#include "core/providers/provider_container.h"
#include "features/shop/domain/shop.h"
#include "shared/widgets/history_filters.h"
#include "shared/widgets/position_de_defilement.h"
#include "shared/widgets/screen_guard.h"

#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class AppBar;
class HistoryFilterButton;
class QLabel;
class QPushButton;
class QVBoxLayout;
class RelectureAutomatique;
class SelecteurDeMois;

// The frame of the staff month (or year) screens: title bar with the filter button, period selector, the
// period read from the device first and then from the server, a re-read every 120 seconds and, where the
// screen asks for it, at every sync tick (from the device only), an optional floating button and the main menu.
class EcranDuMois : public QWidget
{
    Q_OBJECT
public:
    ~EcranDuMois() override;

    // A screen shows one month, or one calendar year.
    enum class Periode { mois, annee };

    // The first day of the shown month (or year).
    QDate mois() const { return m_mois; }
    QString cle() const;
    bool estEnChargement() const { return m_chargement; }
    const std::optional<QString>& erreur() const { return m_erreur; }
    const FiltreHistorique& filtre() const { return m_filtre; }

    // Reads the shown month: the device's copy at once, then the server's.
    QCoro::Task<> charger();
    // Moves by `pas` months (or years).
    void changerDeMois(int pas);
    // Re-reads the shown month from the device only.
    QCoro::Task<> relireDepuisLeTelephone();

signals:
    // A read of the server ended, whatever its outcome.
    void chargementTermine();

protected:
    // A month read: applies it to the screen when called.
    using Application = std::function<void()>;

    EcranDuMois(ProviderContainer& container, Shop shop, bool mine, const QString& objectName, const QString& titre,
        QWidget* parent = nullptr, Periode periode = Periode::mois);

    // The device's copy of a month, or nothing.
    virtual QCoro::Task<Application> lireEnCache(QString cle) = 0;
    // The server's month (or the repository's fallback); throws on failure.
    virtual QCoro::Task<Application> lire(QString cle) = 0;
    virtual void oublierLeMois() = 0;
    virtual bool aUnMois() const = 0;
    virtual QString echecDeChargement() const = 0;
    // What stands above the month selector (none by default) and the month's content under it.
    virtual void remplirEnTete(QVBoxLayout*) { }
    virtual void remplirContenu(QVBoxLayout* liste) = 0;
    // The filter's statuses, status label and employees.
    virtual QList<OptionFiltre> statutsDuFiltre() const = 0;
    virtual QString libelleDuStatut() const { return QStringLiteral("Statut"); }
    virtual QList<OptionFiltre> employesDuFiltre() const = 0;
    // Whether a sync tick that finds nothing on the device reads again.
    virtual bool chargerSansCopie() const { return false; }
    // Whether the device's copy is read again at every sync tick.
    virtual bool relitAuTick() const { return true; }
    // An action is running: the timed re-read waits.
    virtual bool estOccupe() const { return false; }
    bool estLaPeriodeCourante() const;

    // A floating button at the bottom right of the body.
    QPushButton* ajouterBoutonFlottant(const QString& texte, const QIcon& icon, const QString& objectName);
    // The owner's floating button: none in the user's own view.
    void ajouterActionDuGerant(
        const QString& texte, const QIcon& icon, const QString& objectName, std::function<void()> action);

    void redessiner();
    void montrerLeMois(const QDate& premierJour);
    void setFiltre(const FiltreHistorique& filtre);
    void afficherMessage(const QString& message);
    // Under an active filter, its banner (shown out of total, with the button that clears it); then, when
    // nothing shows, the period's empty text (none when `videDeLaPeriode` is empty: the screen draws its own)
    // or the filter's, named "filtre-vide". Gives the empty text added, or none.
    QLabel* ajouterFiltreEtVide(
        QVBoxLayout* liste, int affiches, int total, const QString& videDeLaPeriode, const QString& videDuFiltre);

    ProviderContainer& m_container;
    Shop m_shop;
    bool m_mine;

private:
    QCoro::Task<> filtrer();

    Periode m_periode;
    QDate m_mois;
    bool m_chargement = true;
    std::optional<QString> m_erreur;
    FiltreHistorique m_filtre;
    AppBar* m_barre;
    HistoryFilterButton* m_boutonFiltre;
    QWidget* m_corps;
    QWidget* m_contenu = nullptr;
    QPushButton* m_flottant = nullptr;
    RelectureAutomatique* m_relecture;
    PositionDeDefilement m_position;
    LatestRequest m_reading;
};

// The filter's employees: each line's `employeeId` and `employeeName`, in order.
template <class Lignes> QList<OptionFiltre> employesDesLignes(const Lignes& lignes)
{
    QList<OptionFiltre> employes;
    for (const auto& ligne : lignes)
        employes.append({ ligne.employeeId, ligne.employeeName });
    return employes;
}

// A month screen that keeps one record of the period, `Mois`.
template <class Mois> class EcranDUnMois : public EcranDuMois
{
public:
    const std::optional<Mois>& moisCharge() const { return m_moisCharge; }

protected:
    using EcranDuMois::EcranDuMois;

    // The device's copy of a period, or nothing.
    virtual QCoro::Task<std::optional<Mois>> lireLeMoisEnCache(QString cle) = 0;
    // The server's period (or the repository's fallback); throws on failure.
    virtual QCoro::Task<Mois> lireLeMois(QString cle) = 0;

    QCoro::Task<Application> lireEnCache(QString cle) override
    {
        const ScreenGuard guard(this);
        auto lecture = lireLeMoisEnCache(std::move(cle));
        const std::optional<Mois> lu = co_await guard(lecture);
        if (!lu)
            co_return Application();
        co_return garder(this, *lu);
    }
    QCoro::Task<Application> lire(QString cle) override
    {
        const ScreenGuard guard(this);
        auto lecture = lireLeMois(std::move(cle));
        const Mois lu = co_await guard(lecture);
        co_return garder(this, lu);
    }
    void oublierLeMois() override { m_moisCharge.reset(); }
    bool aUnMois() const override { return m_moisCharge.has_value(); }

    std::optional<Mois> m_moisCharge;

private:
    // Keeps `mois` when applied, unless the screen has closed by then.
    static Application garder(QPointer<EcranDUnMois> ecran, Mois mois)
    {
        return [ecran, mois = std::move(mois)] {
            if (ecran)
                ecran->m_moisCharge = mois;
        };
    }
};
