#pragma once

#include "core/providers/provider_container.h"
#include "features/invoice/domain/invoice_settings.h"
#include "features/shop/domain/shop.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QWidget>
#include <optional>

class Form;
class FormActionBar;
class LoadingFilledButton;
class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class TextFormField;

// "Facture": what the shop's invoices print (legal mentions, city and signatory) and the signature and stamp
// pictures. The device's copy shows at once, then the server's unless the user has started editing. Picture
// changes wait on the screen until "Enregistrer" saves the mentions, then sends them one by one.
class InvoiceSettingsScreen : public QWidget
{
    Q_OBJECT
public:
    InvoiceSettingsScreen(ProviderContainer& container, Shop shop, QWidget* parent = nullptr);

    QString errorText() const;
    bool isLoading() const { return m_chargement; }
    bool isSaving() const { return m_enregistrement; }
    // The status line of one picture block ("En place", "Aucun"…).
    QString statut(ImageFacture image) const;
    // What the block of one picture shows, waiting change included; none for the icon.
    std::optional<QByteArray> imageMontree(ImageFacture image) const;

signals:
    // The device's settings are shown.
    void reglagesDuTelephoneAffiches();
    // The server's answer on opening was handled (shown, kept aside after an edit, or failed).
    void reglagesDuServeurTraites();
    // A save ended, well or not.
    void enregistrementTermine();
    // A picked picture was taken or refused.
    void choixTermine();

private:
    struct ImageEnAttente
    {
        bool retrait = false;
        QByteArray octets;
        QString contentType;
    };
    struct BlocImage
    {
        QLabel* apercu = nullptr;
        QLabel* statut = nullptr;
        QPushButton* signer = nullptr;
        QPushButton* choisir = nullptr;
        QPushButton* retirer = nullptr;
    };

    QCoro::Task<> charger();
    // Shows `settings` with their kept pictures; with `saufSiEdite`, not when the user has edited meanwhile.
    QCoro::Task<bool> afficher(InvoiceSettings settings, bool saufSiEdite);
    QCoro::Task<> enregistrer();
    QCoro::Task<> choisir(ImageFacture image);
    QCoro::Task<> signer();
    void mettreEnAttente(ImageFacture image, ImageEnAttente change);
    void retirer(ImageFacture image);
    void basculerTva(bool active);
    bool presente(ImageFacture image) const;
    QWidget* blocImage(ImageFacture image, const QString& titre);
    void rafraichir();
    void message(const QString& texte);

    ProviderContainer& m_container;
    Shop m_shop;
    bool m_chargement = true;
    bool m_enregistrement = false;
    bool m_edite = false;
    InvoiceSettings m_affiches;
    QHash<int, std::optional<QByteArray>> m_images;
    QHash<int, ImageEnAttente> m_attente;
    QList<ImageFacture> m_ordre; // the kinds in the order they were first changed

    QStackedWidget* m_pages;
    Form* m_form;
    TextFormField* m_rccm;
    TextFormField* m_regime;
    QCheckBox* m_tva;
    TextFormField* m_taux;
    TextFormField* m_ville;
    TextFormField* m_signataire;
    QHash<int, BlocImage> m_blocs;
    FormActionBar* m_barre;
    LoadingFilledButton* m_enregistrer;
};
