#pragma once

#include "core/providers/provider_container.h"
#include "features/catalog/domain/price_adjustment.h"
#include "features/catalog/domain/product.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <optional>

class AppBar;
class AppErrorText;
class ListeEnColonnes;
class LoadingFilledButton;
class QVBoxLayout;
class TextFormField;

// Changes many prices at once: the request, a preview computed by the server, then the same request applied.
// Closes with true once prices changed.
class ChangerLesPrixScreen : public QWidget
{
    Q_OBJECT
public:
    enum class Portee { tous, categorie, choisis };

    ChangerLesPrixScreen(ProviderContainer& container, Shop shop, QWidget* parent = nullptr);

    QString errorText() const { return m_error.value_or(QString()); }
    bool previewShown() const { return m_preview.has_value(); }
    // The request the form describes now.
    PriceAdjustmentRequest construireLaDemande() const;

signals:
    void produitsLus();
    void actionTerminee();

private:
    QCoro::Task<> lireLesProduits();
    QCoro::Task<> voirLApercu();
    QCoro::Task<> appliquer();
    QCoro::Task<> choisirLesProduits();
    void echec(std::exception_ptr failure, const QString& fallback);
    QString validerLaValeur() const;
    QStringList categories() const;
    QList<Product> choisissables() const;
    void render();
    QWidget* formulaire();
    QWidget* apercu();
    // Item `index` of the preview: a changed product's card, then the card of those left as they are, then,
    // opened, one line for each of them.
    QWidget* elementDeLApercu(int index);

    ProviderContainer& m_container;
    Shop m_shop;
    QList<Product> m_products;
    Portee m_scope = Portee::tous;
    std::optional<QString> m_category;
    QSet<QString> m_chosen;
    PriceAdjustmentTarget m_target = PriceAdjustmentTarget::sale;
    PriceAdjustmentMode m_mode = PriceAdjustmentMode::percent;
    bool m_raise = true;
    QString m_value;
    QString m_valueError;
    int m_step = 25;
    std::optional<PriceAdjustmentRequest> m_request;
    std::optional<PriceAdjustmentResult> m_preview;
    // Whether the preview's list of products left as they are is open.
    bool m_skippedOpen = false;
    bool m_busy = false;
    std::optional<QString> m_error;
    AppBar* m_bar;
    QVBoxLayout* m_screen;
    // The form, in its scrolling column; the preview replaces it with a long list of its own.
    QWidget* m_formArea;
    QVBoxLayout* m_body;
    QPointer<QWidget> m_previewArea;
    AppErrorText* m_errorLine;
    LoadingFilledButton* m_button;
};

// Picks the products of a hand-picked list; closes with the ticked ids (a QStringList) on "Valider".
class ChoixDeProduits : public QWidget
{
    Q_OBJECT
public:
    ChoixDeProduits(QList<Product> products, QString currency, QSet<QString> chosen, QWidget* parent = nullptr);

private:
    void render(bool toTop = true);
    void showCount();
    QWidget* caseACocher(const Product& product);

    QList<Product> m_products;
    // The products the search keeps, one line each.
    QList<Product> m_shown;
    QString m_currency;
    QSet<QString> m_coches;
    AppBar* m_bar;
    TextFormField* m_search;
    ListeEnColonnes* m_list;
};
