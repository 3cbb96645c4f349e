#pragma once

#include "core/providers/provider_container.h"
#include "features/shop/domain/shop.h"
#include "shared/widgets/history_filters.h"
#include "shared/widgets/position_de_defilement.h"

#include <QCoroTask>
#include <QDate>
#include <QWidget>
#include <functional>
#include <optional>

class AppBar;
class HistoryFilterButton;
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
    void redessiner();
    void montrerLeMois(const QDate& premierJour);
    void setFiltre(const FiltreHistorique& filtre);
    void afficherMessage(const QString& message);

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
};
