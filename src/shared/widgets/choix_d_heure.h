#pragma once

#include "shared/widgets/app_dialog.h"

#include <QCoroTask>
#include <QDate>
#include <QTime>
#include <optional>

class QCalendarWidget;
class QSpinBox;

// A time of day picked as hours and minutes ("choix-heure").
class ChoixDHeure : public AppDialog
{
    Q_OBJECT
public:
    explicit ChoixDHeure(QTime initiale, QWidget* parent = nullptr);
    QTime heure() const;
    void setHeure(QTime heure);

    // Shows the picker over `context`; gives the chosen time, or nothing when cancelled.
    static QCoro::Task<std::optional<QTime>> choisir(QWidget* context, QTime initiale);

private:
    QSpinBox* m_heures;
    QSpinBox* m_minutes;
};

// One day picked between two bounds ("choix-jour"); the days outside cannot be chosen.
class ChoixDuJour : public AppDialog
{
    Q_OBJECT
public:
    ChoixDuJour(QDate initial, QDate premier, QDate dernier, QWidget* parent = nullptr);
    QDate jour() const;
    void setJour(QDate jour);

    static QCoro::Task<std::optional<QDate>> choisir(QWidget* context, QDate initial, QDate premier, QDate dernier);

private:
    QCalendarWidget* m_calendar;
};
