#pragma once

#include <QCoroTask>
#include <QVariant>
#include <QWidget>

class Form;
class FormActionBar;
class LoadingFilledButton;
class QVBoxLayout;
class TextFormField;

// What tells one record's form (customer, supplier) from another: its words and keys.
struct TextesDeFormulaire
{
    QString titre;
    QString bouton;
    QString echec; // shown when the save fails without a server message
    QString nom; // the name field's label
    QString cleNom;
    QString cleTelephone;
    QString cleBouton;
};

// The form of a record of the shop's files, for the creation and the change: the name and the phone first,
// the record's own fields below them, one main button. Checks run only when the button is pressed; closes
// with the saved record.
class FormulaireDeFiche : public QWidget
{
    Q_OBJECT
public:
    bool isSaving() const { return m_saving; }

signals:
    // A save attempt ended, whatever its outcome.
    void enregistrementTermine();

protected:
    FormulaireDeFiche(const TextesDeFormulaire& textes, QWidget* parent);

    // Adds one of the record's own fields below the others.
    void ajouterChamp(QWidget* champ);
    void remplir(const QString& name, const QString& phone);
    // The name trimmed and the phone as digits.
    QString nomSaisi() const;
    QString telephoneSaisi() const;

    // Stores the form's values; gives the record to close with; throws when it fails.
    virtual QCoro::Task<QVariant> enregistrer() = 0;

private:
    QCoro::Task<> submit();

    QString m_failureText;
    Form* m_form;
    QVBoxLayout* m_fields;
    TextFormField* m_name;
    TextFormField* m_phone;
    LoadingFilledButton* m_button;
    FormActionBar* m_actions;
    bool m_saving = false;
};
