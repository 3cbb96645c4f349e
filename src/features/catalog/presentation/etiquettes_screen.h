#pragma once

#include "features/catalog/domain/etiquettes_articles.h"
#include "features/catalog/domain/etiquettes_pdf.h"
#include "features/catalog/presentation/ecran_de_document.h"
#include "shared/widgets/position_de_defilement.h"

#include <QHash>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

class ListeEnColonnes;
class QLineEdit;

// Price labels: the user picks articles and how many labels of each, the paper, and gets a PDF.
class EtiquettesScreen : public EcranDeDocument
{
    Q_OBJECT

public:
    enum class Filtre { tous, sansCode, choisis };

    EtiquettesScreen(ProviderContainer& container, Shop shop, std::optional<RoutinesDocument> routines = std::nullopt,
        QWidget* parent = nullptr);

    int total() const;

private:
    void recevoir(const CatalogueLocal& local) override;
    void redessiner() override;
    QCoro::Task<> creer();
    QList<ArticleEtiquette> affiches() const;
    QList<ArticleEtiquette> choisis() const;
    void regler(const QString& key, int nombre);
    QWidget* ligne(const ArticleEtiquette& article);
    QWidget* barreDuBas();
    // After a tap: the line tapped, the counts above the list and the bar below it, drawn again in place.
    void refreshAfterTap(const QString& key);

    std::optional<QList<ArticleEtiquette>> m_articles;
    QHash<QString, int> m_nombres;
    Filtre m_filtre = Filtre::tous;
    FormatEtiquette m_format = FormatEtiquette::planche65;
    bool m_prix = true;
    bool m_cadre = false;
    int m_casesUtilisees = 0;
    bool m_optionsOuvertes = false;
    std::optional<QString> m_erreur;

    QLineEdit* m_recherche = nullptr;
    PositionDeDefilement m_position;
    // What a tap redraws in place, in the list shown now; the lines are built as they scroll into view.
    QHash<QString, QPointer<QWidget>> m_lines;
    QPointer<ListeEnColonnes> m_liste;
    QHash<QString, int> m_shownIndex; // by key, the lines the list shows
    QPointer<QVBoxLayout> m_column;
    QPointer<QWidget> m_bottomBar;
    QPointer<QPushButton> m_chosenChip;
    QPointer<QPushButton> m_chooseShown;
    QPointer<QPushButton> m_uncheckAll;
};
