#pragma once

#include <QList>
#include <QString>
#include <optional>

class DropdownFormField;
class QLabel;
class QVBoxLayout;
class TextFormField;
struct CodeEtLibelle;

// The fields the new-expense and edit forms share: "Catégorie" (with its help text for a purchase of goods),
// "Payé en", "Montant (devise)" and "Note — optionnelle".
struct ChampsDeDepense
{
    DropdownFormField* categorie;
    QLabel* aideCategorie;
    DropdownFormField* mode;
    TextFormField* montant;
    TextFormField* note;

    ChampsDeDepense(QVBoxLayout* form, const QString& currency, const QString& category, const QString& paymentMethod);

    QString categorieChoisie() const;
    QString modeChoisi() const;
    // Valid once the form validated: the amount read from its text.
    double montantLu() const;
    // The note without surrounding spaces; none when empty.
    std::optional<QString> noteLue() const;
};
