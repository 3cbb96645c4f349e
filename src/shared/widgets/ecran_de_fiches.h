#pragma once

#include "core/async/latest_request.h"
#include "core/providers/provider_container.h"
#include "design/app_icons.h"
#include "shared/widgets/menu_principal.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QVariant>
#include <QWidget>
#include <optional>

class AppBar;
class ClockTimer;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// What tells one shop's file of records (customers, suppliers) from another: its words, keys and icons.
struct TextesDeFiches
{
    QString cleEcran; // the screen's object name
    QString cleRecherche;
    QString titre;
    QString titreDesactives;
    QString voirDesactives;
    QString revenirActifs;
    AppIcon iconeActifs = AppIcon::people;
    QString nouvelle; // the floating button's label
    QString cleNouvelle;
    AppIcon iconeNouvelle = AppIcon::personAdd;
    QString horsLigne; // the message when the server read fails
    QString cleMessage;
    QString aucune; // the empty list's text in the normal view
    QString cleVide;
    QString cleListe;
    QString cleAilleurs; // the other shops' panel
    QColor fondAilleurs;
    QString cleAjouter; // followed by the other shop's record id
    QString echecCopie;
    bool avecBascule = true; // the switch to the deactivated records
    std::optional<SectionMenu> section; // the main menu's section; none: no bottom bar
};

// The words and keys of a file of records named by a masculine noun ("client", "clients"): the titles, the
// switch, the floating button, the messages and every object name follow from it.
TextesDeFiches textesDeFiches(const QString& cleEcran, const QString& singulier, const QString& pluriel);

// One record of another shop of the organisation, as its row in the other shops' panel shows it.
struct FicheAilleurs
{
    QString id;
    QString titre;
    QString phone;
    QString shopName;
};

// Records to and from the QVariant lists the file screen keeps.
template <class T> QVariantList enVariantes(const QList<T>& records)
{
    QVariantList variants;
    for (const T& r : records)
        variants.append(QVariant::fromValue(r));
    return variants;
}

template <class T> QList<T> depuisVariantes(const QVariantList& variants)
{
    QList<T> records;
    for (const QVariant& v : variants)
        records.append(v.value<T>());
    return records;
}

// The file of one shop's records: the search read from the device at each keystroke, the server read behind
// it, the deactivated view, the search in the other shops once typing pauses and the copy from there. The
// screen of each record gives the reads, the cards and what opens; records travel as QVariant.
class EcranDeFiches : public QWidget
{
    Q_OBJECT
public:
    static constexpr int delaiRechercheAilleursMs = 450;

    bool isLoading() const { return m_loading; }
    bool isDeactivatedView() const { return m_deactivatedView; }
    QLineEdit* searchField() const { return m_search; }

signals:
    void chargementTermine();
    void filtreApplique();
    void rechercheAilleursTerminee();
    void copieTerminee();

protected:
    EcranDeFiches(ProviderContainer& container, QVariant shop, TextesDeFiches textes, QWidget* parent);

    // The screen of a record calls it at the end of its constructor: first page, then the load.
    void demarrer();

    // Reads the server into the device; throws when it fails.
    virtual QCoro::Task<> rafraichir() = 0;
    // The device's records for the text as typed, in the normal or the deactivated view; throws when it fails.
    virtual QCoro::Task<QVariantList> lireLocal(QString texte, bool desactivees) = 0;
    // The other shops' records matching the term; never throws.
    virtual QCoro::Task<QVariantList> chercherAilleurs(QString terme) = 0;
    virtual FicheAilleurs decrireAilleurs(const QVariant& autre) const = 0;
    // Copies a record of another shop into this one and gives the new record; throws when it fails.
    virtual QCoro::Task<QVariant> copier(QVariant autre) = 0;
    virtual QWidget* carte(const QVariant& fiche) = 0;
    virtual QWidget* ecranDeFiche(const QVariant& fiche) = 0;
    virtual QWidget* ecranNouvelleFiche() = 0;
    virtual bool estUneFiche(const QVariant& resultat) const = 0;
    // A record tapped, created or copied: true when the screen took it (a picker closes with it).
    virtual bool choisir(const QVariant&) { return false; }
    // The blocks between the search field and the list, top to bottom; null ones are skipped.
    virtual QList<QWidget*> blocsDEnTete() { return { blocMessage(), blocAilleurs() }; }

    QWidget* blocMessage() const;
    QWidget* blocAilleurs();
    static QWidget* avecMarges(QWidget* bloc);

    QCoro::Task<> load();
    QCoro::Task<> applyLocalFilter();
    void planifierRechercheAilleurs();
    QCoro::Task<> ouvrirFiche(QVariant fiche);
    void dessiner();

    ProviderContainer& m_container;
    QList<QVariant> m_shown;
    QList<QVariant> m_others;

private:
    QCoro::Task<> rechercherAilleurs(QString term, quint64 request);
    QCoro::Task<> toggleDeactivatedView();
    QCoro::Task<> ouvrirNouvelleFiche();
    QCoro::Task<> ajouterDepuisAilleurs(QVariant other);
    void annoncer(const QString& text);
    QWidget* buildList();

    TextesDeFiches m_textes;
    AppBar* m_bar;
    QToolButton* m_refresh;
    QToolButton* m_toggle = nullptr;
    QLineEdit* m_search;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_body = nullptr;
    QPushButton* m_fab;
    ClockTimer* m_searchTimer;
    QString m_pendingTerm;
    bool m_loading = true;
    std::optional<QString> m_message;
    bool m_deactivatedView = false;
    // The search elsewhere of the term typed last; one typed over comes too late to be shown.
    LatestRequest m_otherShopsSearch;
    QSet<QString> m_copies;
};

// The file screen of one kind of record of a shop, read and copied through that record's repository
// (`Depot`: refreshFromBackend, autresBoutiques and ajouterDepuis, each given the shop's id). A record opens
// in an `EcranFiche` (container, shop, record); the floating button opens an `EcranNouvelle` (container, shop).
template <class Boutique, class Fiche, class Autre, class Depot, class EcranFiche, class EcranNouvelle>
class EcranDeFichesDe : public EcranDeFiches
{
public:
    QList<Fiche> fichesAffichees() const { return depuisVariantes<Fiche>(m_shown); }

protected:
    EcranDeFichesDe(ProviderContainer& container, Boutique shop, const Provider<Depot>& depot, TextesDeFiches textes,
        QWidget* parent)
        : EcranDeFiches(container, QVariant::fromValue(shop), std::move(textes), parent),
          m_shop(std::move(shop)),
          m_depot(depot)
    {
    }

    Depot& depot() const { return m_container.read(m_depot); }

    QCoro::Task<> rafraichir() override
    {
        auto refreshing = depot().refreshFromBackend(m_shop.id);
        co_await std::move(refreshing);
    }
    QCoro::Task<QVariantList> chercherAilleurs(QString terme) override
    {
        auto searching = depot().autresBoutiques(m_shop.id, terme);
        co_return enVariantes(co_await std::move(searching));
    }
    QCoro::Task<QVariant> copier(QVariant autre) override
    {
        auto copying = depot().ajouterDepuis(m_shop.id, autre.value<Autre>());
        co_return QVariant::fromValue(co_await std::move(copying));
    }
    bool estUneFiche(const QVariant& resultat) const override { return resultat.canConvert<Fiche>(); }
    QWidget* ecranDeFiche(const QVariant& fiche) override
    {
        return new EcranFiche(m_container, m_shop, fiche.value<Fiche>());
    }
    QWidget* ecranNouvelleFiche() override { return new EcranNouvelle(m_container, m_shop); }

    Boutique m_shop;

private:
    const Provider<Depot>& m_depot;
};
