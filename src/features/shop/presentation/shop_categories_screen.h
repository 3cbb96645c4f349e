#pragma once

#include "core/providers/provider_container.h"
#include "features/shop/domain/shop_category.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;
class ShopRepository;
class QVBoxLayout;

// "Mes rayons": the shop's shelves as the server keeps them, to add, rename and delete. Every change needs
// the network and is followed by a fresh reading.
class ShopCategoriesScreen : public QWidget
{
    Q_OBJECT
public:
    ShopCategoriesScreen(ProviderContainer& container, QString shopId, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    QList<ShopCategory> categories() const { return m_categories; }

signals:
    // A reading ended, whatever its outcome.
    void chargementTermine();
    // A change attempt ended (cancelled included), whatever its outcome.
    void changementTermine();

private:
    QCoro::Task<> load();
    QCoro::Task<std::optional<QString>> promptForName(QString title, QString initial);
    // Runs a change; on success reads the list again, on failure shows the server's words or `failureText`.
    QCoro::Task<> write(std::function<QCoro::Task<>(ShopRepository&)> change, QString failureText);
    QCoro::Task<> createCategory();
    QCoro::Task<> renameCategory(ShopCategory category);
    QCoro::Task<> deleteCategory(ShopCategory category);
    void showSnackBar(const QString& message);
    void render();

    ProviderContainer& m_container;
    QString m_shopId;
    QList<ShopCategory> m_categories;
    bool m_loading = true;
    bool m_firstLoad = true;
    std::optional<QString> m_error;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_body = nullptr;
    QPushButton* m_fab;
};
