#pragma once

#include "features/dashboard/domain/accueil_employe.h"

#include <QDateTime>
#include <QWidget>
#include <functional>
#include <optional>

// What an employee's home is given: never a figure of the shop.
struct ContenuAccueilEmploye
{
    QWidget* banniere = nullptr; // the unsent-sales banner, when some sales wait
    std::optional<QString> nom;
    QString boutique;
    QDateTime moment;
    std::optional<EtatCaisse> caisse;
    std::function<void()> nouvelleVente;
    std::function<void()> caisseDuJour;
    std::function<void()> catalogue;
    std::function<void()> clients;
};

// The employee's home: greeting and date, unsent sales, the till, the tip of the day, four shortcuts.
class EmployeeHome : public QWidget
{
    Q_OBJECT
public:
    explicit EmployeeHome(ContenuAccueilEmploye contenu, QWidget* parent = nullptr);
};

// The shortcut tiles: two per row from 300 pixels wide, one per row below.
class RaccourcisEmploye : public QWidget
{
    Q_OBJECT
public:
    explicit RaccourcisEmploye(QList<QWidget*> tuiles, QWidget* parent = nullptr);
    static int colonnesPour(int width) { return width >= 300 ? 2 : 1; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void disposer(int width);
    QList<QWidget*> m_tuiles;
    int m_colonnes = 0;
};
