/*
 * Builds the common parts of the customer screens: the frame, the labels, the message and loading
 * bodies, and the step to a customer's file. A screen first calls monterLeCadre(), keeps the
 * layout it returns, then passes each new body through remplacerLeCorps(). The widgets are made
 * without a parent and get one when a layout of the screen takes them.
 */
#include "features/customer/presentation/customer_screen_kit.h"

#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/customer/presentation/customer_detail_screen.h"
#include "features/shop/domain/shop.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/styled_label.h"

#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace customer_ui {

CadreDEcran monterLeCadre(QWidget* screen, ProviderContainer& container, const Shop& shop, const QString& title)
{
    auto* layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new AppBar(title);
    QToolButton* refresh = bar->addRefreshAction(QStringLiteral("actualiser"));
    layout->addWidget(bar);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    // The stretch gives the body all the height that the bar and the menu leave.
    layout->addLayout(body, 1);
    layout->addWidget(new MenuPrincipal(container, QVariant::fromValue(shop), SectionMenu::plus));
    return { refresh, body };
}

QLabel* texte(const QString& text, const QColor& color, bool small)
{
    QLabel* label = styledLabel(text, small ? TextRole::bodySmall : TextRole::bodyMedium, color);
    label->setWordWrap(true);
    return label;
}

QLabel* titre(const QString& text)
{
    QLabel* label = styledLabel(text, TextRole::titleMedium);
    label->setWordWrap(true);
    return label;
}

void remplacerLeCorps(QVBoxLayout* layout, QWidget*& current, QWidget* next)
{
    // On the first call current is null and nothing is removed. Later, detaching takes the old
    // body out of the screen's children at once, so a search by object name meets only the new one
    // although the deletion is still to come.
    if (current) {
        current->hide();
        layout->removeWidget(current);
        current->setParent(nullptr);
        current->deleteLater();
    }
    current = next;
    layout->addWidget(next, 1);
}

Customer clientMinimal(
    const QString& id, const QString& shopId, const QString& name, const QString& phone, const QDateTime& now)
{
    Customer c;
    c.id = id;
    c.shopId = shopId;
    c.name = name;
    c.phone = phone;
    // The moment given by the caller, not the customer's real creation date.
    c.createdAt = now;
    // With this flag false, CustomerPhotoAvatar asks for no photo.
    c.hasPhoto = false;
    c.active = true;
    return c;
}

QCoro::Task<> ouvrirLaFiche(ProviderContainer& container, QWidget* from, Shop shop, Customer customer)
{
    Navigator* navigator = Navigator::of(from);
    // Outside a Navigator nothing opens and the task completes at once.
    if (!navigator)
        co_return;
    auto opening = navigator->push(new CustomerDetailScreen(container, std::move(shop), std::move(customer)));
    co_await std::move(opening);
}

QWidget* messageCentre(const QString& text, const QString& name)
{
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(24, 24, 24, 24);
    QLabel* label = styledLabel(text, TextRole::bodyLarge);
    label->setObjectName(name.isEmpty() ? QStringLiteral("message-centre") : name);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    layout->addStretch(1);
    layout->addWidget(label);
    layout->addStretch(1);
    return holder;
}

QWidget* indicateurDeChargement()
{
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    auto* bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("chargement"));
    // A range of 0 to 0 makes QProgressBar show movement instead of progress.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumWidth(160);
    bar->setMaximumHeight(6);
    layout->addStretch(1);
    layout->addWidget(bar, 0, Qt::AlignCenter);
    layout->addStretch(1);
    return holder;
}

} // namespace customer_ui
