#pragma once

#include "core/providers/provider_container.h"
#include "features/catalog/domain/etiquettes_articles.h"
#include "features/catalog/domain/etiquettes_pdf.h"
#include "features/catalog/presentation/proposer_document.h"
#include "features/shop/domain/shop.h"
#include "shared/widgets/position_de_defilement.h"

#include <QCoroTask>
#include <QHash>
#include <QWidget>
#include <optional>

class AppBar;
class QLineEdit;
class QVBoxLayout;

// Price labels: the user picks articles and how many labels of each, the paper, and gets a PDF.
class EtiquettesScreen : public QWidget
{
    Q_OBJECT

public:
    enum class Filtre { tous, sansCode, choisis };

    EtiquettesScreen(ProviderContainer& container, Shop shop, std::optional<RoutinesDocument> routines = std::nullopt,
        QWidget* parent = nullptr);

    int total() const;

signals:
    void charge();
    void pdfPropose();

private:
    QCoro::Task<> charger();
    QCoro::Task<> creer();
    void redessiner();
    QList<ArticleEtiquette> affiches() const;
    QList<ArticleEtiquette> choisis() const;
    void regler(const QString& key, int nombre);
    QWidget* ligne(const ArticleEtiquette& article);
    QWidget* barreDuBas();

    ProviderContainer& m_container;
    Shop m_shop;
    RoutinesDocument m_routines;
    std::optional<QList<ArticleEtiquette>> m_articles;
    bool m_echec = false;
    QHash<QString, int> m_nombres;
    Filtre m_filtre = Filtre::tous;
    FormatEtiquette m_format = FormatEtiquette::planche65;
    bool m_prix = true;
    bool m_cadre = false;
    int m_casesUtilisees = 0;
    bool m_creation = false;
    bool m_optionsOuvertes = false;
    std::optional<QString> m_erreur;

    QLineEdit* m_recherche = nullptr;
    QWidget* m_contenu = nullptr;
    QVBoxLayout* m_corps = nullptr;
    PositionDeDefilement m_position;
};
