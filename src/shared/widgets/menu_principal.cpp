/*
 * Shows the bottom bar of destinations and the "Plus" sheet, and opens the screens they lead to.
 * Screens and flows come from a registry filled by others, which the bar reads when it is
 * constructed and again at taps. A tap on a destination goes through surAppui; a tap on a tile
 * closes the sheet with its label as result, and lancer looks that label up to decide how to open
 * it. The opening methods are coroutines that wait for the pushed screen to close, then call the
 * owner's callbacks.
 */
#include "shared/widgets/menu_principal.h"

#include "core/providers/core_providers.h"
#include "core/session/droits.h"
#include "core/session/session_store.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>

const Provider<RegistreDuMenu> registreDuMenuProvider(
    "registreDuMenuProvider", [](ProviderContainer&) { return std::make_unique<RegistreDuMenu>(); });

void RegistreDuMenu::enregistrerSection(SectionMenu section, FabriqueDEcran fabrique)
{
    m_sections.insert(int(section), std::move(fabrique));
}

void RegistreDuMenu::enregistrerEcran(const QString& libelle, FabriqueDEcran fabrique)
{
    m_ecrans.insert(libelle, std::move(fabrique));
}

void RegistreDuMenu::enregistrerFlux(const QString& libelle, FluxDuMenu flux)
{
    m_flux.insert(libelle, std::move(flux));
}

void RegistreDuMenu::enregistrerEcranLie(const QString& nom, FabriqueDEcranLie fabrique)
{
    m_ecransLies.insert(nom, std::move(fabrique));
}

namespace {

// How lancer opens an entry: as a section that may replace the current one, stacked on top,
// stacked with the changed shop as its result, stacked once the organization is known, or as a
// flow that has no screen factory.
enum class Maniere { section, empilee, reglageBoutique, administration, flux };
// Left unscoped because groupesDuMenuPlus compares its values with an index into `groupes`: the
// order here must stay that of the array below.
enum Groupe { maBoutique, clientsEtArgent, pilotage, reglages, compte };

struct DefEntree
{
    // Both the text shown and the key: the registry and definition() are searched with this exact
    // label, so changing it here means changing it where the screen is registered too.
    const char* libelle;
    AppIcon icone;
    Lecteurs lecteurs;
    Maniere maniere;
    Groupe groupe;
};

// The entries in the order the sheet lists them within their groups.
const std::array<DefEntree, 35> entrees { {
    { "Catalogue", AppIcon::inventory, Lecteurs::tous, Maniere::section, maBoutique },
    { "Conseils", AppIcon::lightbulb, Lecteurs::tous, Maniere::section, pilotage },
    { "Mes rayons", AppIcon::gridView, Lecteurs::tous, Maniere::empilee, maBoutique },
    { "Sorties d'argent", AppIcon::receiptLong, Lecteurs::proprietaireOuGerant, Maniere::section, maBoutique },
    { "Fournisseurs", AppIcon::truck, Lecteurs::proprietaireOuGerant, Maniere::section, maBoutique },
    { "Mes cotisations", AppIcon::piggyBank, Lecteurs::proprietaireOuGerant, Maniere::section, maBoutique },
    { "Avances sur salaire", AppIcon::receiptLong, Lecteurs::proprietaire, Maniere::section, maBoutique },
    { "Présence", AppIcon::clock, Lecteurs::proprietaireOuGerant, Maniere::section, maBoutique },
    { "Paie", AppIcon::receipt, Lecteurs::proprietaire, Maniere::section, maBoutique },
    { "Congés", AppIcon::beach, Lecteurs::proprietaire, Maniere::section, maBoutique },
    { "Commissions", AppIcon::percent, Lecteurs::proprietaire, Maniere::section, maBoutique },
    { "Pointage Mobile Money", AppIcon::phone, Lecteurs::proprietaireOuGerant, Maniere::section, clientsEtArgent },
    { "Mes avances", AppIcon::receiptLong, Lecteurs::autreQueProprietaire, Maniere::section, maBoutique },
    { "Ma présence", AppIcon::clock, Lecteurs::autreQueProprietaire, Maniere::section, maBoutique },
    { "Mes fiches de paie", AppIcon::receipt, Lecteurs::autreQueProprietaire, Maniere::section, maBoutique },
    { "Mes congés", AppIcon::beach, Lecteurs::autreQueProprietaire, Maniere::section, maBoutique },
    { "Ma commission", AppIcon::percent, Lecteurs::autreQueProprietaire, Maniere::section, maBoutique },
    { "Relances", AppIcon::bell, Lecteurs::tous, Maniere::section, clientsEtArgent },
    { "Argent dehors", AppIcon::banknotes, Lecteurs::tous, Maniere::section, clientsEtArgent },
    { "Épargnes clients", AppIcon::wallet, Lecteurs::tous, Maniere::section, clientsEtArgent },
    { "Caisse du jour", AppIcon::pointOfSale, Lecteurs::tous, Maniere::empilee, maBoutique },
    { "Imprimante de ticket", AppIcon::printer, Lecteurs::tous, Maniere::empilee, reglages },
    { "Bilan du soir", AppIcon::night, Lecteurs::proprietaire, Maniere::empilee, pilotage },
    { "Mon argent dans 30 jours", AppIcon::statistics, Lecteurs::proprietaire, Maniere::empilee, pilotage },
    { "Bilans du mois", AppIcon::calendarMonth, Lecteurs::proprietaire, Maniere::empilee, pilotage },
    { "Ticket de caisse", AppIcon::receipt, Lecteurs::proprietaire, Maniere::reglageBoutique, reglages },
    { "Paiement mobile", AppIcon::qrCode, Lecteurs::proprietaire, Maniere::empilee, reglages },
    { "Prix au poids", AppIcon::scales, Lecteurs::proprietaire, Maniere::empilee, reglages },
    { "Facture", AppIcon::pdf, Lecteurs::proprietaire, Maniere::empilee, reglages },
    { "Délais d'annulation et de retour", AppIcon::historyToggle, Lecteurs::proprietaire, Maniere::reglageBoutique,
        reglages },
    { "Changer mon mot de passe", AppIcon::lock, Lecteurs::proprietaire, Maniere::empilee, compte },
    { "Déconnecter tous les appareils", AppIcon::phoneLinkErase, Lecteurs::proprietaire, Maniere::flux, compte },
    { "Confidentialité", AppIcon::privacy, Lecteurs::tous, Maniere::empilee, compte },
    { "Conditions d'utilisation", AppIcon::document, Lecteurs::tous, Maniere::empilee, compte },
    { "Administration", AppIcon::adminShield, Lecteurs::proprietaire, Maniere::administration, compte },
} };

struct DefGroupe
{
    const char* titre;
    QRgb couleur;
};

// Indexed by Groupe. The colours are 0xRRGGBB without alpha; QColor built from a QRgb ignores
// alpha and gives an opaque colour.
const std::array<DefGroupe, 5> groupes { {
    { "Ma boutique", 0x3D7A5C },
    { "Clients et argent", 0xA9741A },
    { "Pilotage", 0x1565C0 },
    { "Réglages", 0x45614F },
    { "Compte", 0x757575 },
} };

// Exact match on the label, null when there is none: a tile then falls back on a generic icon, and
// lancer does nothing.
const DefEntree* definition(const QString& libelle)
{
    for (const DefEntree& entree : entrees)
        if (libelle == QString::fromUtf8(entree.libelle))
            return &entree;
    return nullptr;
}

struct Destination
{
    SectionMenu section;
    const char* libelle;
    const char* nom;
    AppIcon icone;
};

const std::array<Destination, 5> destinations { {
    { SectionMenu::accueil, "Accueil", "menu-accueil", AppIcon::home },
    { SectionMenu::ventes, "Ventes", "menu-ventes", AppIcon::receiptLong },
    { SectionMenu::stock, "Stock", "menu-stock", AppIcon::inventory },
    { SectionMenu::clients, "Clients", "menu-clients", AppIcon::people },
    { SectionMenu::plus, "Plus", "menu-plus", AppIcon::moreHoriz },
} };

// One tile of the sheet: the icon on a square tinted with its group's colour, the label under it on at most
// two lines.
class TuileMenuPlus : public QAbstractButton
{
public:
    TuileMenuPlus(AppIcon icone, const QString& libelle, const QColor& couleur)
        : m_icone(appIcon(icone, couleur, 24)), m_couleur(couleur)
    {
        setText(libelle);
        setObjectName(QStringLiteral("menu-plus-entree"));
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(104);
        // Ignored makes the grid disregard the 96 px width hint, so the equal column stretches
        // alone set the tiles' width, whatever the length of their labels.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        QFont f = font();
        f.setPixelSize(12);
        f.setWeight(QFont::Medium);
        setFont(f);
    }

    QSize sizeHint() const override { return { 96, 104 }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The highlight depends on the hover state at paint time, which is why the enter and leave
        // handlers below ask for a repaint.
        if (underMouse() || isDown()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, isDown() ? 20 : 10));
            painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 10, 10);
        }
        QColor tint = m_couleur;
        tint.setAlphaF(0.12);
        // Centred across the tile: 110 px wide, it starts at x = 31. Its bottom is at 58.
        const QRectF square((width() - 48) / 2.0, 10, 48, 48);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(square, 12, 12);
        // An inset of 12 on each side of the 48 px square leaves 24 by 24, the size the icon was
        // made for.
        m_icone.paint(&painter, square.adjusted(12, 12, -12, -12).toRect());

        // The label, centred, on two lines at most, the second cut with an ellipsis.
        painter.setPen(AppColors::onSurface);
        const QFontMetricsF metrics(font());
        const qreal available = width() - 8;
        QTextLayout layout(text(), font());
        // Lines can only be created between beginLayout and endLayout; createLine gives an invalid
        // line once the text is used up, which ends the loop early for a label that fits on one
        // line.
        layout.beginLayout();
        QStringList lines;
        int consumed = 0;
        for (int n = 0; n < 2; ++n) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(available);
            QString part = text().mid(line.textStart(), line.textLength());
            consumed = line.textStart() + line.textLength();
            // When text remains after the second line, that line is redone from its start to the
            // end of the label, so that elidedText sees the overflow and adds the ellipsis.
            // Eliding only the part that fitted would show a cut label with no sign of it.
            if (n == 1 && consumed < text().size())
                part = metrics.elidedText(text().mid(line.textStart()), Qt::ElideRight, available);
            // The space at which the text wrapped belongs to the first line and would push its
            // centring to the left.
            lines.append(part.trimmed());
        }
        layout.endLayout();
        // The first line starts at 58 + 8 = 66, which leaves 38 px of the tile's 104 for two
        // lines: a larger font needs a higher tile.
        qreal y = square.bottom() + 8;
        for (const QString& line : std::as_const(lines)) {
            painter.drawText(QRectF(4, y, available, metrics.height()), Qt::AlignHCenter | Qt::AlignTop, line);
            y += metrics.height();
        }
    }

    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    QIcon m_icone;
    QColor m_couleur;
};

// Builds a group's title and its card of tiles. The block has no parent yet: the caller takes it
// by adding it to a layout. `surTuile` receives the label of the tile clicked.
QWidget* groupeAffiche(const GroupeDuMenuPlus& groupe, const std::function<void(QString)>& surTuile)
{
    auto* bloc = new QWidget;
    bloc->setObjectName(QStringLiteral("more-menu-section-") + groupe.titre);
    auto* layout = new QVBoxLayout(bloc);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QLabel* titre = styledLabel(groupe.titre.toUpper(), TextRole::labelLarge, groupe.couleur);
    QFont f = titre->font();
    f.setWeight(QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    titre->setFont(f);
    layout->addWidget(titre);

    auto* carte = new QFrame;
    carte->setObjectName(QStringLiteral("menu-plus-carte"));
    // The selector by object name keeps the white, rounded background on the card; without it the
    // tiles inside would inherit the rule.
    carte->setStyleSheet(QStringLiteral("#menu-plus-carte { background: white; border-radius: 14px; }"));
    auto* grille = new QGridLayout(carte);
    grille->setContentsMargins(8, 8, 8, 8);
    grille->setSpacing(0);
    // Set on all three columns even when fewer are filled, so a lone tile takes a third of the
    // card and not its whole width.
    for (int column = 0; column < 3; ++column)
        grille->setColumnStretch(column, 1);
    for (int i = 0; i < groupe.libelles.size(); ++i) {
        const QString libelle = groupe.libelles.at(i);
        const DefEntree* def = definition(libelle);
        auto* tuile = new TuileMenuPlus(def ? def->icone : AppIcon::moreHoriz, libelle, groupe.couleur);
        // Both captures are copies: the click comes long after this function's references have
        // gone.
        QObject::connect(tuile, &QAbstractButton::clicked, tuile, [surTuile, libelle] { surTuile(libelle); });
        // Filled row by row: the fifth entry, i = 4, goes to row 1, column 1.
        grille->addWidget(tuile, i / 3, i % 3);
    }
    layout->addWidget(carte);
    return bloc;
}

} // namespace

// Keeps an entry when it belongs to the group, the role may read it and the registry offers it.
// The result follows the order of the two arrays, and a group left with no entry is dropped so
// that no empty card appears.
QList<GroupeDuMenuPlus> groupesDuMenuPlus(const QString& role, const RegistreDuMenu& registre)
{
    QList<GroupeDuMenuPlus> result;
    for (int g = 0; g < int(groupes.size()); ++g) {
        GroupeDuMenuPlus groupe { QString::fromUtf8(groupes[g].titre), QColor(groupes[g].couleur), {} };
        for (const DefEntree& entree : entrees) {
            const QString libelle = QString::fromUtf8(entree.libelle);
            if (entree.groupe == g && isGranted(entree.lecteurs, role) && registre.offre(libelle))
                groupe.libelles.append(libelle);
        }
        if (!groupe.libelles.isEmpty())
            result.append(groupe);
    }
    return result;
}

MenuPrincipal::MenuPrincipal(ProviderContainer& container, QVariant shop, SectionMenu section, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop)), m_section(section)
{
    setObjectName(QStringLiteral("menu-principal"));
    // A message after a return (or any other) shows above the bar, never over its destinations.
    Navigator::keepClearOfSnackBars(this);
    // A QWidget subclass doesn't paint its style sheet's background and border without this
    // attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#menu-principal { background: white; border-top: 1px solid #E5E4DD; }"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(0);
    const RegistreDuMenu& registre = container.read(registreDuMenuProvider);
    for (const Destination& d : destinations) {
        // Home and "Plus" need no registered section; the others get a button only if theirs is
        // registered by now. A section registered after the bar is constructed doesn't appear in
        // it.
        const bool toujours = d.section == SectionMenu::accueil || d.section == SectionMenu::plus;
        if (!toujours && !registre.section(d.section))
            continue;
        // "Plus" keeps its outlined icon even when it is the current section; only its colour,
        // weight and `selected` property mark it then.
        const bool choisie = d.section == section && d.section != SectionMenu::plus;
        const QColor couleur = d.section == section ? AppColors::primary : AppColors::onSurfaceVariant;
        auto* button = new QToolButton;
        button->setObjectName(QString::fromLatin1(d.nom));
        button->setText(QString::fromUtf8(d.libelle));
        button->setIcon(choisie ? appIconFilled(d.icone, couleur) : appIcon(d.icone, couleur));
        button->setIconSize(QSize(24, 24));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setProperty("selected", d.section == section);
        button->setStyleSheet(
            QStringLiteral("QToolButton { color: %1; font-weight: %2; padding: 4px; }")
                .arg(couleur.name(), d.section == section ? QStringLiteral("600") : QStringLiteral("400")));
        const SectionMenu tapped = d.section;
        connect(button, &QToolButton::clicked, this, [this, tapped] { surAppui(tapped); });
        layout->addWidget(button);
        m_destinations.insert(int(d.section), button);
    }
}

QToolButton* MenuPrincipal::destination(SectionMenu section) const
{
    // Null for a destination that was left out of the bar.
    return m_destinations.value(int(section));
}

ContexteDuMenu MenuPrincipal::contexte() const
{
    // The last field is left empty here; ouvrirAdministration sets the organization on its own
    // copy, as reading it takes a wait.
    return { &m_container, m_shop, {} };
}

void MenuPrincipal::surAppui(SectionMenu tapped)
{
    // Tested before the current section, so that the sheet also opens from a screen whose section
    // is already "Plus".
    if (tapped == SectionMenu::plus) {
        afficherMenuPlus();
        return;
    }
    if (tapped == m_section) {
        // Tapping the current section opens nothing, which avoids stacking a second copy of its
        // screen; home alone reacts, through its callback.
        if (tapped == SectionMenu::accueil && m_onReselectHome)
            m_onReselectHome();
        return;
    }
    if (tapped == SectionMenu::accueil) {
        allerAAccueil();
        return;
    }
    // The factory is copied out of the registry, and the screen it makes is handed over to
    // ouvrirEnSection. The returned task is dropped: a QCoro task starts when called and runs on
    // without its handle.
    if (const FabriqueDEcran fabrique = m_container.read(registreDuMenuProvider).section(tapped))
        ouvrirEnSection(fabrique(contexte()));
}

void MenuPrincipal::allerAAccueil()
{
    Navigator* navigator = Navigator::of(this);
    // Relies on the home screen's route bearing this very name; with nothing to pop, the bar is
    // already at the bottom of the stack.
    if (navigator && navigator->canPop())
        navigator->popUntil(QStringLiteral("accueil-boutique"));
}

// Takes charge of `screen`, deleted when there is no navigator to give it to. From home, Ventes is
// pushed, giving home and Ventes; from there Stock replaces Ventes, giving home and Stock. Only
// the push passes through empiler, and so ends with m_onReturn.
QCoro::Task<> MenuPrincipal::ouvrirEnSection(QWidget* screen)
{
    const ScreenGuard guard(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator) {
        delete screen;
        co_return;
    }
    if (m_section != SectionMenu::accueil) {
        // In place of this section's screen: the stack never grows deeper than the home and one section.
        navigator->replace(screen);
        co_return;
    }
    auto opening = empiler(screen);
    co_await guard(opening);
}

// Pushes `screen` and waits for its result. No value means that nothing was pushed (the screen is
// then deleted), whereas an invalid QVariant inside the optional is a screen that closed without a
// result: callers need the two kept apart.
QCoro::Task<std::optional<QVariant>> MenuPrincipal::pousser(QWidget* screen)
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator) {
        delete screen;
        co_return std::nullopt;
    }
    const ScreenGuard guard(this);
    auto pushing = navigator->push(screen);
    const QVariant resultat = co_await guard(pushing);
    co_return resultat;
}

QCoro::Task<> MenuPrincipal::empiler(QWidget* screen)
{
    const ScreenGuard guard(this);
    auto pushing = pousser(screen);
    const std::optional<QVariant> resultat = co_await guard(pushing);
    // Tests the optional and not the QVariant in it: the callback runs after any return, with or
    // without a result, but not when the push never took place.
    if (resultat && m_onReturn)
        m_onReturn();
}

QCoro::Task<> MenuPrincipal::ouvrirReglageBoutique(QWidget* screen)
{
    const ScreenGuard guard(this);
    auto pushing = pousser(screen);
    const std::optional<QVariant> shop = co_await guard(pushing);
    // Stricter than empiler: the screen must also have given a valid value, the changed shop, so
    // leaving it without a result keeps the present one.
    if (shop && shop->isValid() && m_onShopChanged)
        m_onShopChanged(*shop);
}

// Takes the factory and not a screen, because the context it needs is complete only after the
// organization is read. It is taken by value, since the coroutine outlives the caller's variable
// while suspended.
QCoro::Task<> MenuPrincipal::ouvrirAdministration(FabriqueDEcran fabrique)
{
    const ScreenGuard guard(this);
    std::optional<QString> organizationId;
    try {
        auto reading = m_container.read(sessionStoreProvider).organizationId();
        organizationId = co_await guard(reading);
    } catch (const std::exception&) {
        // A failed read counts as having no organization, and the check below then ends without
        // building a screen.
        organizationId.reset();
    }
    if (!organizationId || organizationId->isEmpty())
        co_return;
    ContexteDuMenu contexte = this->contexte();
    contexte.organizationId = *organizationId;
    auto opening = empiler(fabrique(contexte));
    co_await guard(opening);
}

// Opens the entry named by `libelle`, taken by value because the text must last through the waits.
// An unknown label, or one with nothing registered, does nothing.
QCoro::Task<> MenuPrincipal::lancer(QString libelle)
{
    const ScreenGuard guard(this);
    const DefEntree* def = definition(libelle);
    if (!def)
        co_return;
    const RegistreDuMenu& registre = m_container.read(registreDuMenuProvider);
    // Flows are dealt with first: they are registered in a table of their own, and the search for
    // a screen factory below would end the call for them.
    if (def->maniere == Maniere::flux) {
        if (const FluxDuMenu flux = registre.flux(libelle)) {
            // The QPointer turns null if the bar is destroyed while the flow is still running, so
            // the flow can check it before using the widget.
            auto running = flux(contexte(), QPointer<QWidget>(this));
            co_await guard(running);
        }
        co_return;
    }
    const FabriqueDEcran fabrique = registre.ecran(libelle);
    if (!fabrique)
        co_return;
    switch (def->maniere) {
    case Maniere::section: {
        auto opening = ouvrirEnSection(fabrique(contexte()));
        co_await guard(opening);
        break;
    }
    case Maniere::empilee: {
        auto opening = empiler(fabrique(contexte()));
        co_await guard(opening);
        break;
    }
    case Maniere::reglageBoutique: {
        auto opening = ouvrirReglageBoutique(fabrique(contexte()));
        co_await guard(opening);
        break;
    }
    case Maniere::administration: {
        auto opening = ouvrirAdministration(fabrique);
        co_await guard(opening);
        break;
    }
    // Not reached, as flows returned above; it keeps the switch complete over Maniere.
    case Maniere::flux:
        break;
    }
}

QWidget* MenuPrincipal::construireFeuille(const QString& role)
{
    auto* feuille = new QWidget;
    feuille->setObjectName(QStringLiteral("menu-plus-feuille"));
    feuille->setAttribute(Qt::WA_StyledBackground);
    feuille->setStyleSheet(QStringLiteral("#menu-plus-feuille { background: #F5F4EF; }"));
    auto* layout = new QVBoxLayout(feuille);
    layout->setContentsMargins(16, 4, 16, 24);
    layout->setSpacing(16);
    layout->addWidget(styledLabel(QStringLiteral("Plus d'options"), TextRole::titleLarge));
    // The navigator is looked up at the tap, since the sheet has no parent yet while it is being
    // built. Closing with the label makes it the result that afficherMenuPlus waits for; the sheet
    // itself opens no screen.
    const auto surTuile = [feuille](const QString& libelle) {
        if (Navigator* navigator = Navigator::of(feuille))
            navigator->close(feuille, libelle);
    };
    for (const GroupeDuMenuPlus& groupe : groupesDuMenuPlus(role, m_container.read(registreDuMenuProvider)))
        layout->addWidget(groupeAffiche(groupe, surTuile));
    return feuille;
}

QCoro::Task<> MenuPrincipal::afficherMenuPlus()
{
    const ScreenGuard guard(this);
    // The rights are read anew at each opening, so a changed role shows in the next sheet without
    // constructing the bar again.
    auto reading = lireLesDroits(m_container.read(sessionStoreProvider));
    const Droits droits = co_await guard(reading);
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto showing = navigator->showBottomSheet(construireFeuille(droits.role));
    const QVariant tapped = co_await guard(showing);
    // Only a tile closes the sheet with a string; a sheet dismissed otherwise gives no label and
    // nothing is launched.
    if (tapped.typeId() == QMetaType::QString)
        lancer(tapped.toString());
}

#include "moc_menu_principal.cpp"
