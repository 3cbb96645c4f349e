/*
 * Builds the card that lists the actions to take, numbered in the order received. The constructor
 * lays out the heading and calls ligne for each action; ligne gets a screen name from
 * destinationDeLAction and asks the menu registry whether that screen is linked. If so, the row
 * can be tapped and opens the screen with the card's shop; if not, the text shows as a plain row.
 * Without actions the card hides itself.
 */
#include "features/dashboard/presentation/carte_a_faire.h"

#include "design/app_theme.h"
#include "features/dashboard/presentation/ligne_a_taper.h"

#include "design/app_icons.h"
#include "design/app_typography.h"
#include "features/shop/domain/shop.h"
#include "shared/widgets/ecran_lie.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/styled_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

std::optional<QString> destinationDeLAction(const QString& code)
{
    // Several codes may lead to one screen. The names must match those of the menu registry: one
    // it does not know leaves the row plain. A code absent from this table gives none, so a new
    // kind of action is still listed, without a tap.
    static const QHash<QString, QString> destinations {
        { QStringLiteral("RECOUNT_CASH"), QStringLiteral("caisse-du-jour") },
        { QStringLiteral("CLOSE_CASH"), QStringLiteral("caisse-du-jour") },
        { QStringLiteral("CHECK_CASH_GAPS"), QStringLiteral("historique-caisses") },
        { QStringLiteral("CHECK_CANCELLATIONS"), QStringLiteral("historique-ventes") },
        { QStringLiteral("CHECK_DISCOUNTS"), QStringLiteral("historique-ventes") },
        { QStringLiteral("CHASE_CUSTOMERS"), QStringLiteral("argent-dehors") },
        { QStringLiteral("TIGHTEN_CREDIT"), QStringLiteral("argent-dehors") },
        { QStringLiteral("RESTOCK"), QStringLiteral("conseils") },
        { QStringLiteral("CLEAR_DORMANT"), QStringLiteral("conseils") },
        { QStringLiteral("SELL_EXPIRING"), QStringLiteral("conseils") },
        { QStringLiteral("PAY_SUPPLIERS"), QStringLiteral("fournisseurs") },
        { QStringLiteral("CHECK_MOBILE_MONEY"), QStringLiteral("pointage-mobile-money") },
        { QStringLiteral("FILL_PURCHASE_PRICES"), QStringLiteral("catalogue") },
    };
    const auto it = destinations.constFind(code);
    return it == destinations.cend() ? std::nullopt : std::optional(*it);
}

CarteAFaire::CarteAFaire(ProviderContainer& container, QList<BilanAction> actions, Shop shop, QWidget* parent)
    : QFrame(parent), m_container(container), m_shop(std::move(shop))
{
    setObjectName(QStringLiteral("carte-a-faire"));
    auto* layout = new QVBoxLayout(this);
    // The layout is already installed, so its margins are cleared before leaving. The explicit
    // hide keeps the card hidden when its parent is shown.
    if (actions.isEmpty()) {
        layout->setContentsMargins(0, 0, 0, 0);
        hide();
        return;
    }
    // The selector carries the object name set above. QLabel is itself a QFrame, so a rule on
    // QFrame alone would also draw the border and background around the card's labels.
    setStyleSheet(QStringLiteral(
        "QFrame#carte-a-faire { background: #FDF3E2; border: 1px solid #F2A93C; border-radius: 12px; }"));
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);
    auto* tete = new QHBoxLayout;
    tete->setSpacing(8);
    // Created without a parent: once its row joins the card's layout, the card owns the label and
    // deletes it.
    auto* icone = new QLabel;
    icone->setPixmap(appIcon(AppIcon::receiptLong, AppColors::tertiary, 20).pixmap(20, 20));
    tete->addWidget(icone);
    QLabel* titre = styledLabel(QStringLiteral("À faire"), TextRole::titleSmall);
    tete->addWidget(titre, 1);
    layout->addLayout(tete);
    for (int i = 0; i < actions.size(); ++i)
        layout->addWidget(ligne(i + 1, actions.at(i)));
}

QWidget* CarteAFaire::ligne(int numero, const BilanAction& action)
{
    const std::optional<QString> destination = destinationDeLAction(action.code);
    // The test on destination comes first and protects the dereference. The registry is asked
    // while the card is being built, so a screen linked later does not make an existing row
    // tappable.
    const bool ouvrable = destination && m_container.read(registreDuMenuProvider).ecranLie(*destination);
    QWidget* w;
    if (ouvrable) {
        // The lambda runs long after this method has returned, so it holds a pointer to the
        // container, which must outlive the card, and its own copies of the name and the argument.
        // The shop passed on is the one the card was built with.
        ProviderContainer* container = &m_container;
        const QVariantMap argument { { QStringLiteral("shop"), QVariant::fromValue(m_shop) } };
        w = new LigneATaper([this, container, nom = *destination, argument] {
            // A registered screen that makes nothing opens nothing.
            ouvrirLEcranLie(*container, this, nom, argument);
        });
        w->setObjectName(QStringLiteral("a-faire-") + action.code);
    } else {
        w = new QWidget;
    }
    // Both kinds of row share this layout, which keeps their numbers and texts aligned down the
    // card.
    auto* r = new QHBoxLayout(w);
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(8);
    auto* nombre = new QLabel(QString::number(numero) + u'.');
    nombre->setFont(AppTypography::font(14, QFont::Bold));
    // A fixed width makes the texts start at the same place whether the number has one digit or
    // two.
    nombre->setFixedWidth(22);
    r->addWidget(nombre, 0, Qt::AlignTop);
    QLabel* texte = styledLabel(action.text, TextRole::bodyMedium);
    texte->setObjectName(QStringLiteral("a-faire-texte"));
    r->addWidget(texte, 1);
    if (ouvrable) {
        auto* chevron = new QLabel;
        chevron->setPixmap(appIcon(AppIcon::chevronRight, AppColors::neutralGrey, 20).pixmap(20, 20));
        r->addWidget(chevron, 0, Qt::AlignVCenter);
    }
    // The row still has no parent here; the constructor's addWidget gives it to the card.
    return w;
}

#include "moc_carte_a_faire.cpp"
