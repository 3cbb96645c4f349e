#pragma once

#include <QDate>
#include <QDateTime>
#include <QFrame>
#include <functional>

class QLabel;
class QToolButton;

// The title of a month: "Août 2025".
QString libelleDuMoisAffiche(const QDate& jour);
QString libelleDuMoisAffiche(const QDateTime& instant);

// A band with a previous chevron (always enabled, −1), the title, and a next chevron (+1) enabled only when
// stepping forward is allowed.
class SelecteurDePeriode : public QFrame
{
    Q_OBJECT
public:
    SelecteurDePeriode(const QString& titre, std::function<void(int)> surPas, bool peutAvancer,
        const QString& aidePrecedent, const QString& aideSuivant, QWidget* parent = nullptr);

    void setTitre(const QString& titre);
    void setPeutAvancer(bool peutAvancer);
    QString titre() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_titre;
    QToolButton* m_suivant;
};

// The period stepper for months, with "Mois précédent" and "Mois suivant".
class SelecteurDeMois : public SelecteurDePeriode
{
    Q_OBJECT
public:
    SelecteurDeMois(const QDate& mois, std::function<void(int)> surPas, bool peutAvancer, QWidget* parent = nullptr);
    void setMois(const QDate& mois);
};
