#pragma once

#include "core/providers/provider_container.h"
#include "features/catalog/domain/product.h"
#include "features/catalog/domain/product_variant.h"
#include "features/inventory/domain/comptage_par_scan.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QHash>
#include <QWidget>
#include <optional>

class ChampDeCodeInventaire;
class LoadingFilledButton;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

class QScrollArea;

// Removes and deletes the widgets of a column that is drawn again (hidden at once, deleted later).
void viderLaColonneDeComptage(QVBoxLayout* layout);
// `content` in a frameless area that scrolls, resized with it.
QScrollArea* zoneDefilanteDeComptage(QWidget* content);

// The quantity typed for one scanned product instead of scanning every unit: a number, or none when
// cancelled or unreadable.
class DialogueQuantite
{
public:
    static QCoro::Task<std::optional<double>> show(QWidget* context, QString titre, QString texteInitial);
    // The field's text as a quantity ("," read as "."), none when it is not a number.
    static std::optional<double> lire(const QString& texte);
};

// Counting a shop's shelves by scanning: one more per scanned article, shelf signs open their rayon, and the
// counts become stock adjustments only at the end. Closes with the number of products applied.
class ComptageParScanScreen : public QWidget
{
    Q_OBJECT
public:
    ComptageParScanScreen(ProviderContainer& container, Shop shop, QList<Product> produits,
        QList<ProductVariant> variantes, std::optional<QString> rayon = std::nullopt, QWidget* parent = nullptr);

    const ComptageParScan& comptage() const { return m_comptage; }
    ChampDeCodeInventaire* champDeCode() const { return m_champ; }
    // Handles one code as the field does.
    void lireCode(const QString& code);
    bool enCoursDApplication() const { return m_applying; }

    QCoro::Task<> terminer();
    QCoro::Task<> saisirLeCompte(QString productId);
    QCoro::Task<> montrerLesRestants(QString rayon);

signals:
    void applicationEchouee();

private:
    void resizeEvent(QResizeEvent* event) override;
    void ajusterLaZoneDeScan();
    QCoro::Task<> appliquer();
    QCoro::Task<> quitter();
    void render();
    // An open rayon's card: its progress is rewritten at each scan, the card kept.
    struct CarteDeRayon
    {
        QWidget* frame = nullptr;
        QLabel* progression = nullptr;
        QProgressBar* bar = nullptr;
        QPushButton* restants = nullptr;
    };
    CarteDeRayon carteDeRayon(const QString& rayon);
    struct LigneScannee
    {
        QWidget* row = nullptr;
        QPushButton* count = nullptr;
    };
    LigneScannee ligneScannee(const Product& product);
    void rangerLesLignes();

    ProviderContainer& m_container;
    Shop m_shop;
    ComptageParScan m_comptage;
    bool m_applying = false;
    ChampDeCodeInventaire* m_champ;
    QLabel* m_feedback;
    QVBoxLayout* m_cartes;
    QLabel* m_resume;
    QVBoxLayout* m_liste;
    LoadingFilledButton* m_terminer;
    QHash<QString, LigneScannee> m_lignes;
    QStringList m_ordreDesCartes;
    QHash<QString, CarteDeRayon> m_cartesDeRayon;
};
