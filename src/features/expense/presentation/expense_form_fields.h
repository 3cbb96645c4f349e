#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class DropdownFormField;
class Form;
class LoadingFilledButton;
class QLabel;
class QVBoxLayout;
class QWidget;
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

// The save of the new-expense and edit screens: nothing while `bouton` loads or while `form` is invalid; otherwise
// `envoyer`'s request runs with the button loading (`envoyer` is kept until it ends). `siReussi` runs once it
// succeeded, the screen open or not. Then, the screen still open, `termine` is called and the screen closes on success,
// or shows the failure's message (or `repli`).
QCoro::Task<> enregistrerLaDepense(QWidget* ecran, Form* form, LoadingFilledButton* bouton,
    std::function<QCoro::Task<>()> envoyer, std::function<void()> siReussi, std::function<void()> termine,
    QString repli);
