#pragma once

#include "core/providers/provider_container.h"
#include "features/shop/domain/shop.h"

#include <QByteArray>
#include <QCoroTask>
#include <QWidget>
#include <memory>
#include <optional>

class Form;
class LoadingFilledButton;
class QLabel;
class QPushButton;
class QToolButton;
struct ChampsDeDepense;

// "Nouvelle dépense": records an expense offline first, with an optional photo of its receipt, then starts a
// sending pass without waiting and closes with true.
class NewExpenseScreen : public QWidget
{
    Q_OBJECT
public:
    NewExpenseScreen(ProviderContainer& container, Shop shop, QWidget* parent = nullptr);
    ~NewExpenseScreen() override;

    ChampsDeDepense& champs() const { return *m_champs; }
    // The photo held, and its media type.
    std::optional<QByteArray> photo() const { return m_photo; }
    std::optional<QString> photoContentType() const { return m_photoType; }
    QCoro::Task<> enregistrer();

signals:
    void photoChangee();
    void enregistrementTermine();

private:
    // The chosen receipt photo, kept when it is a picture that may be sent; else why not, said.
    QCoro::Task<> choisirPhoto();
    void montrerPhoto();

    ProviderContainer& m_container;
    Shop m_shop;
    Form* m_form;
    std::unique_ptr<ChampsDeDepense> m_champs;
    QPushButton* m_ajouterPhoto;
    QWidget* m_apercu;
    QLabel* m_image;
    LoadingFilledButton* m_save;
    std::optional<QByteArray> m_photo;
    std::optional<QString> m_photoType;
};
