#pragma once

#include "core/time/clock.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

// The employee and status filter of the staff-pay histories; empty means no filter.
struct FiltreHistorique
{
    std::optional<QString> employe;
    std::optional<QString> statut;

    bool estActif() const { return employe.has_value() || statut.has_value(); }
    bool operator==(const FiltreHistorique&) const = default;
};

// An employee or a status offered by the filter sheet.
struct OptionFiltre
{
    QString id;
    QString libelle;
};

// Opens the employee and status sheet; gives the new filter, or nothing when the sheet is dismissed.
QCoro::Task<std::optional<FiltreHistorique>> ouvrirFiltreHistorique(QWidget* context, FiltreHistorique courant,
    QList<OptionFiltre> statuts, QList<OptionFiltre> employes = {}, QString libelleStatut = QStringLiteral("Statut"));

// Frames the given components as a filter sheet under "Filtrer l'historique".
class HistoryFilterSheet : public QWidget
{
    Q_OBJECT
public:
    explicit HistoryFilterSheet(const QList<QWidget*>& components, QWidget* parent = nullptr);
};

// The row of "Réinitialiser" and "Appliquer"; applying closes the sheet with the answer yes.
class HistoryFilterActions : public QWidget
{
    Q_OBJECT
public:
    explicit HistoryFilterActions(std::function<void()> reinitialiser, QWidget* parent = nullptr);
};

// The working values of the employee and status sheet.
class FiltreHistoriqueSheet : public HistoryFilterSheet
{
    Q_OBJECT
public:
    FiltreHistoriqueSheet(const FiltreHistorique& courant, const QList<OptionFiltre>& statuts,
        const QList<OptionFiltre>& employes, const QString& libelleStatut);

    FiltreHistorique valeur() const { return m_travail; }

private:
    void redessiner();

    FiltreHistorique m_travail;
    QList<OptionFiltre> m_statuts;
    QList<OptionFiltre> m_employes;
    QComboBox* m_employe = nullptr;
    QList<QPushButton*> m_chips;
};

// "Filtre actif · N sur M affichés" and "Effacer", shown while a filter is on.
class BandeauFiltre : public QWidget
{
    Q_OBJECT
public:
    BandeauFiltre(int affiches, int total, std::function<void()> effacer, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The outlined button of a date range: "Toutes les dates" or "Du … au …"; opens the French range picker.
class HistoryDateRangeField : public QPushButton
{
    Q_OBJECT
public:
    HistoryDateRangeField(std::optional<QDate> debut, std::optional<QDate> fin,
        std::function<void(QDate, QDate)> surChangement, Clock& clock = Clock::system(), QWidget* parent = nullptr);

    static QString texte(const std::optional<QDate>& debut, const std::optional<QDate>& fin);

private:
    QCoro::Task<> choisir();

    std::optional<QDate> m_debut;
    std::optional<QDate> m_fin;
    std::function<void(QDate, QDate)> m_surChangement;
    Clock& m_clock;
};

// The filter button of every history: filled sign "Filtres actifs" when a filter is on, else "Filtrer".
class HistoryFilterButton : public QToolButton
{
    Q_OBJECT
public:
    HistoryFilterButton(bool actif, std::function<void()> ouvrir, QWidget* parent = nullptr);
    void setActif(bool actif);
};

// True when `date`'s local day is within the days of `debut` and `fin`, both included; always true when either
// bound is missing.
bool withinDateRange(const QDateTime& date, const std::optional<QDate>& debut, const std::optional<QDate>& fin);
