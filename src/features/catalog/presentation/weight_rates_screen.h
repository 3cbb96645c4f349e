#pragma once

#include "core/providers/provider_container.h"
#include "features/catalog/domain/weight_pricing.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QMetaType>
#include <QWidget>
#include <optional>

#include "shared/widgets/app_dialog.h"
class QLabel;
class QVBoxLayout;
class TextFormField;
class DropdownFormField;

// What the rate form gives back.
struct SaisieTarif
{
    QString name;
    double pricePerGram = 0;
    MakingFeeType makingFeeType = MakingFeeType::none;
    double makingFeeValue = 0;
    int roundingStep = 100;
};
Q_DECLARE_METATYPE(SaisieTarif)

// A typed weight-pricing number: blanks dropped, "," read as "."; none when it does not read.
std::optional<double> nombreDeTarif(const QString& text);

// The rate form: a name, the price of the gram, the making fee and the rounding, with a 3,5 g example.
// Closes with a SaisieTarif once valid.
class FormulaireTarif : public AppDialog
{
    Q_OBJECT
public:
    FormulaireTarif(std::optional<WeightRate> rate, QString currency, QWidget* parent = nullptr);
    QString example() const;
    QString errorText() const;

private:
    void refresh();
    void valider();

    std::optional<WeightRate> m_rate;
    QString m_currency;
    TextFormField* m_nom;
    TextFormField* m_cours;
    TextFormField* m_facon;
    DropdownFormField* m_arrondi;
    QWidget* m_chips;
    QLabel* m_example;
    QLabel* m_error;
    MakingFeeType m_type;
};

// The shop's metal rates: create, edit, delete, and reprice the pieces of a rate after a dry run.
class WeightRatesScreen : public QWidget
{
    Q_OBJECT
public:
    WeightRatesScreen(ProviderContainer& container, Shop shop, QWidget* parent = nullptr);

signals:
    void chargementTermine();
    void actionTerminee();

private:
    QCoro::Task<> charger();
    QCoro::Task<> modifier(std::optional<WeightRate> rate);
    QCoro::Task<> supprimer(WeightRate rate);
    QCoro::Task<> recalculer(WeightRate rate);
    void dire(const QString& text);
    void render();
    QString argent(double amount) const;

    ProviderContainer& m_container;
    Shop m_shop;
    std::optional<QList<WeightRate>> m_rates;
    std::optional<QString> m_error;
    std::optional<QString> m_repricing;
    QVBoxLayout* m_body;
    QWidget* m_fab;
};
