#pragma once

#include "core/time/clock.h"
#include "features/expense/domain/attendance.h"
#include "shared/widgets/app_dialog.h"

#include <QCoroTask>
#include <QList>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// An employee offered by the addition dialog.
struct EmployePropose
{
    QString id;
    QString nom;
};

// What the addition dialog was closed with.
struct AjoutDePresence
{
    QString employeeId;
    BornesDeJournee bornes;
    QString note;
};

// A dialog with a start and an end hour, each shown on a button that opens the hour picker.
class DialogueDHeures : public AppDialog
{
    Q_OBJECT
public:
    void setDebut(const QTime& debut);
    void setFin(const QTime& fin);

protected:
    DialogueDHeures(const QString& title, const QString& nomDuDebut, const QString& nomDeLaFin, QWidget* parent);
    virtual void redessiner() = 0;

    QTime m_debut;
    // None while the end is still to be given.
    std::optional<QTime> m_fin;
    QPushButton* m_boutonDebut;
    QPushButton* m_boutonFin;

private:
    QCoro::Task<> surHeure(bool debut);
};

// "Ajouter une présence": a forgotten day of an employee, within the last 60 days.
class DialogueAjoutDePresence : public DialogueDHeures
{
    Q_OBJECT
public:
    DialogueAjoutDePresence(QList<EmployePropose> employes, Clock& clock, QWidget* parent = nullptr);

    std::optional<AjoutDePresence> valeur() const;
    void choisirJour(const QDate& jour);

    // Shows the dialog; gives the day to add, or nothing when cancelled.
    static QCoro::Task<std::optional<AjoutDePresence>> demander(
        QWidget* context, QList<EmployePropose> employes, Clock& clock);

private:
    QCoro::Task<> surJour();
    BornesDeJournee bornes() const;
    void redessiner() override;

    QList<EmployePropose> m_employes;
    Clock& m_clock;
    QDate m_jour;
    QComboBox* m_employe;
    QPushButton* m_boutonJour;
    QCheckBox* m_enCours;
    QLabel* m_erreur;
    QLineEdit* m_note;
    QPushButton* m_valider;
};

// What the correction dialog was closed with.
struct CorrectionDePresence
{
    BornesDeJournee bornes;
    QString note;
};

// "Corriger " + the employee: new hours and note of a day.
class DialogueCorrection : public DialogueDHeures
{
    Q_OBJECT
public:
    DialogueCorrection(JourneeDePresence jour, Clock& clock, QWidget* parent = nullptr);

    CorrectionDePresence valeur() const;

    static QCoro::Task<std::optional<CorrectionDePresence>> demander(
        QWidget* context, JourneeDePresence jour, Clock& clock);

private:
    void redessiner() override;

    JourneeDePresence m_jour;
    Clock& m_clock;
    QLabel* m_erreur;
    QLineEdit* m_note;
    QPushButton* m_valider;
};

// Asks whether to end a day begun less than 5 hours ago; true for "Oui, terminer".
QCoro::Task<bool> confirmerUneJourneeCourte(QWidget* context, int minutes);
