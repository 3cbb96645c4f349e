/*
 * Declares a form screen that keeps its state in members, separate from the widgets that display
 * it: the ticked keys, the typed values, and the known names. The private const methods each take
 * one proposition and answer a question about it, many of them with an optional so that "no
 * answer" stays distinct from zero or empty text. The work that can wait is declared as
 * coroutines, and two signals let other objects follow it.
 */
#pragma once

#include "core/providers/provider_container.h"
#include "features/catalog/presentation/outils_du_catalogue.h"
#include "features/shop/domain/shop.h"
#include "features/shop/domain/suggested_product.h"

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QSet>
#include <QWidget>
#include <optional>

class QVBoxLayout;
class QLabel;
class LoadingFilledButton;

// The optional fields a suggested product's form can show.
enum class ChampSupplementaire { codeBarres, seuil, gros, peremption, description };

// The usual products of the shop's sector: the user ticks what the shop sells, prices it and creates them all
// at once. Closes with the number created when every ticked product was created.
class ProduitsSuggeresScreen : public QWidget
{
    Q_OBJECT

public:
    // Without names, the screen reads them from the local catalogue.
    ProduitsSuggeresScreen(
        ProviderContainer& container, Shop shop, std::optional<NomsDuCatalogue> noms, QWidget* parent = nullptr);

    // What keeps the creation from starting, or none.
    std::optional<QString> _blocage() const;

signals:
    void charge();
    void creationTerminee();

private:
    // Numbers and dates are held as plain text, so a half-typed value can be kept as it stands. A
    // number, or none, comes out only through the methods returning std::optional<double>.
    struct Saisie
    {
        QString nom;
        QString prix, achat, quantite;
        QString codeBarres, seuil, gros, grosQuantite, peremption, description;
        std::optional<QString> rayon;
        std::optional<QString> unite;
    };

    // As member coroutines, these can be suspended while the widget is destroyed, so code after a
    // co_await must not touch members without a guard.
    QCoro::Task<> charger();
    QCoro::Task<> chargerLesRayons();
    void connaitre(const NomsDuCatalogue& noms);
    QCoro::Task<> creer();
    void redessiner();
    void redessinerLaBarre();
    QWidget* ligne(const SuggestedProduct& proposition);
    QWidget* formulaire(const SuggestedProduct& proposition);
    QCoro::Task<> choisirLesChamps();

    Saisie& saisie(const SuggestedProduct& proposition);
    // A pointer, unlike the reference from saisie(), leaves room for the answer that there is no
    // entry, and const means that asking cannot add one.
    const Saisie* saisieDe(const SuggestedProduct& proposition) const;
    QString nomFinal(const SuggestedProduct& proposition) const;
    QString cle(const SuggestedProduct& proposition) const;
    bool dejaPresent(const SuggestedProduct& proposition) const;
    bool estDesactive(const SuggestedProduct& proposition) const;
    bool existeDeja(const SuggestedProduct& proposition) const;
    bool nomDeDesactive(const SuggestedProduct& proposition) const;
    bool enDouble(const SuggestedProduct& proposition) const;
    QString unite(const SuggestedProduct& proposition) const;
    bool concerne(ChampSupplementaire champ, const SuggestedProduct& proposition) const;
    std::optional<double> prixDe(const SuggestedProduct& proposition) const;
    std::optional<double> achatDe(const SuggestedProduct& proposition) const;
    std::optional<double> quantiteDe(const SuggestedProduct& proposition) const; // none: invalid
    std::optional<double> seuilDe(const SuggestedProduct& proposition) const; // none: invalid
    std::optional<QString> erreurDeGros(const SuggestedProduct& proposition) const;
    std::optional<QString> erreurDePeremption(const SuggestedProduct& proposition) const;
    QList<SuggestedProduct> coches() const;
    QDate aujourdHui() const;

    // Held by reference, so the container has to outlive the screen.
    ProviderContainer& m_container;
    Shop m_shop;
    bool m_nomsLus = false;
    QSet<QString> m_actifs;
    QSet<QString> m_desactives;
    // Starts true, so the screen counts as loading from its construction on.
    bool m_chargement = true;
    bool m_creation = false;
    std::optional<QString> m_message;
    QList<SuggestedProduct> m_propositions;
    QSet<QString> m_coches;
    // QHash may move its values when it grows, so a reference to an entry must not be kept across
    // an insertion.
    QHash<QString, Saisie> m_saisies;
    QSet<QString> m_creesIci;
    QStringList m_rayonsConnus;
    QSet<ChampSupplementaire> m_champs;

    QWidget* m_contenu = nullptr;
    QVBoxLayout* m_corps = nullptr;
    QWidget* m_barre = nullptr;
    QVBoxLayout* m_barreLayout = nullptr;
};
