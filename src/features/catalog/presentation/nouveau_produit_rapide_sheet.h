#pragma once

#include <QCoroTask>
#include <QMetaType>
#include <QString>
#include <QWidget>
#include <optional>

class DropdownFormField;
class Form;
class TextFormField;

// What the quick product sheet hands back; its caller creates the product.
struct NouveauProduitRapide
{
    QString name;
    double salePrice = 0;
    QString unit = QStringLiteral("PIECE");
};

Q_DECLARE_METATYPE(NouveauProduitRapide)

// Just enough of a product to order it at once (a name, an optional sale price, a built-in unit); the rest of
// its file is completed later from the catalogue. Creates nothing itself.
class NouveauProduitRapideSheet : public QWidget
{
    Q_OBJECT
public:
    explicit NouveauProduitRapideSheet(const QString& name, QWidget* parent = nullptr);

    // Opens the sheet over `context`'s navigator with the name filled in; nothing when it is dismissed or
    // there is no navigator.
    static QCoro::Task<std::optional<NouveauProduitRapide>> show(QWidget* context, QString name);

private:
    void valider();

    Form* m_form;
    TextFormField* m_name;
    TextFormField* m_price;
    DropdownFormField* m_unit;
};
