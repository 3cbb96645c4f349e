#pragma once

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

class AppDialog;
class QComboBox;
class QWidget;

// What a dialog asking for a payment (a method and an amount) shows and how its controls are named. The
// labels are the caller's, so that each screen keeps its own look.
struct DemandeDePaiement
{
    QString titre;
    QString cle; // the dialog's object name
    QList<QWidget*> enTete; // what it says above the method
    QWidget* libelleDuMode = nullptr;
    QString cleDuMode;
    QList<QPair<QString, QString>> modes; // code and label
    // Called once the method list is in the dialog: what follows it and reacts to its choice.
    std::function<void(AppDialog*, QComboBox*)> apresLesModes;
    QWidget* libelleDuMontant = nullptr;
    QString montant; // the amount the field starts with
    QString cleDuMontant;
    QString cleAnnuler;
    QString valider;
    QString cleValider;
    bool focusSurLeMontant = false;
};

struct Paiement
{
    QString method;
    QString amountText;
};

// What an amount field says of a text that does not read as an amount above zero.
inline const QString unreadableAmountMessage = QStringLiteral("Entrez un montant valide.");

// Shows the dialog over `context`; the method's code and the amount as typed, or none unless confirmed. An
// amount that does not read as a number above zero is refused next to its field, and the dialog stays open.
QCoro::Task<std::optional<Paiement>> demanderUnPaiement(QWidget* context, DemandeDePaiement demande);
