/*
 * Builds the filter controls of the histories: sheets, a banner, a date field and an icon button.
 * The employee and status sheet edits a working copy, m_travail; its controls write there,
 * redessiner brings the chips and the list back in line with it, and the apply button hands it to
 * the Navigator as the answer. ouvrirFiltreHistorique awaits that answer and turns anything else
 * into nothing. The banner, the date field and the icon button report through callbacks, which may
 * be empty, and withinDateRange tests one date against a range.
 */
#include "shared/widgets/history_filters.h"

#include "core/formatting/date_format.h"

#include "design/app_icons.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "shared/widgets/date_range_picker.h"
#include "shared/widgets/fond_arrondi.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The button has no parent yet; the layout it is added to gives it one. Without the variant
// property it is the filled button.
QPushButton* bouton(const QString& texte, const QString& cle, bool rempli)
{
    auto* button = new QPushButton(texte);
    button->setObjectName(cle);
    if (!rempli)
        button->setProperty("variant", QStringLiteral("outlined"));
    return button;
}

QWidget* ligneDeDeuxBoutons(QPushButton* gauche, QPushButton* droite)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(gauche, 1);
    layout->addWidget(droite, 1);
    return row;
}

// Choice chips that wrap onto new lines.
class RangeeQuiPasse : public QWidget
{
public:
    // Takes the chips as its children but places them by hand in placer, as their height depends
    // on the width.
    explicit RangeeQuiPasse(const QList<QPushButton*>& chips) : m_chips(chips)
    {
        for (QPushButton* chip : chips)
            chip->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return placer(width, false); }
    QSize sizeHint() const override { return QSize(320, placer(320, false)); }

protected:
    void resizeEvent(QResizeEvent*) override { placer(width(), true); }

private:
    // Walks the chips from left to right and gives the height they need; moves them only when
    // appliquer is true, so measuring and placing cannot disagree. Chips 100, 120 and 90 wide and
    // 32 high in a width of 320: the third would end at 236 + 90 = 326, so it starts a line at y =
    // 40 and the height is 72. No chips give 0.
    int placer(int width, bool appliquer) const
    {
        int x = 0, y = 0, ligne = 0;
        for (QPushButton* chip : m_chips) {
            const QSize size = chip->sizeHint();
            // The test on x keeps a chip wider than the whole row on the current line when it is
            // the first there, rather than leaving an empty line above it.
            if (x > 0 && x + size.width() > width) {
                x = 0;
                y += ligne + 8;
                ligne = 0;
            }
            if (appliquer)
                chip->setGeometry(x, y, size.width(), size.height());
            x += size.width() + 8;
            ligne = qMax(ligne, size.height());
        }
        return y + ligne;
    }
    QList<QPushButton*> m_chips;
};

} // namespace

HistoryFilterSheet::HistoryFilterSheet(const QList<QWidget*>& components, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("history-filter-sheet"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 4, 20, 20);
    layout->setSpacing(16);
    auto* title = new QLabel(QStringLiteral("Filtrer l'historique"));
    title->setFont(AppTypography::font(TextRole::titleLarge));
    layout->addWidget(title);
    for (QWidget* component : components)
        layout->addWidget(component);
}

HistoryFilterActions::HistoryFilterActions(std::function<void()> reinitialiser, QWidget* parent) : QWidget(parent)
{
    auto* reset = bouton(QStringLiteral("Réinitialiser"), QStringLiteral("filtre-reinitialiser"), false);
    auto* apply = bouton(QStringLiteral("Appliquer"), QStringLiteral("filtre-appliquer"), true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ligneDeDeuxBoutons(reset, apply));
    connect(reset, &QPushButton::clicked, this, [reinitialiser] {
        if (reinitialiser)
            reinitialiser();
    });
    connect(apply, &QPushButton::clicked, this, [this] { Navigator::of(this)->close(this, true); });
}

FiltreHistoriqueSheet::FiltreHistoriqueSheet(const FiltreHistorique& courant, const QList<OptionFiltre>& statuts,
    const QList<OptionFiltre>& employes, const QString& libelleStatut)
    : HistoryFilterSheet({}), m_travail(courant), m_statuts(statuts), m_employes(employes)
{
    // The base class built the title and the layout with no components; the parts below are added
    // to that same layout.
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    if (!employes.isEmpty()) {
        auto* label = new QLabel(QStringLiteral("Employé"));
        label->setProperty("role", QStringLiteral("fieldLabel"));
        m_employe = new QComboBox;
        m_employe->setObjectName(QStringLiteral("filtre-employe"));
        // Entry 0 stands for no filter, so employee i of m_employes is entry i + 1.
        m_employe->addItem(QStringLiteral("Tous les employés"));
        for (const OptionFiltre& employe : employes)
            m_employe->addItem(employe.libelle, employe.id);
        m_employe->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        m_employe->setMinimumContentsLength(12);
        layout->addWidget(label);
        layout->addWidget(m_employe);
        // Only a pick by the user changes the working employee, so an employee who left stays chosen.
        connect(m_employe, &QComboBox::activated, this, [this](int index) {
            m_travail.employe = index <= 0 ? std::nullopt : std::optional<QString>(m_employes.at(index - 1).id);
        });
    }
    if (!statuts.isEmpty()) {
        auto* heading = new QLabel(libelleStatut);
        heading->setFont(AppTypography::font(14, 600));
        layout->addWidget(heading);
        auto* tous = bouton(QStringLiteral("Tous"), QStringLiteral("filtre-statut-tous"), false);
        connect(tous, &QPushButton::clicked, this, [this] {
            m_travail.statut.reset();
            redessiner();
        });
        // Tous comes first, which shifts the statuses by one: chip i stands for m_statuts[i - 1].
        m_chips.append(tous);
        for (const OptionFiltre& statut : statuts) {
            auto* chip = bouton(statut.libelle, QStringLiteral("filtre-statut-") + statut.id, false);
            // The id is copied into the lambda, as statut refers to the constructor's argument and
            // is gone when the chip is clicked.
            connect(chip, &QPushButton::clicked, this, [this, id = statut.id] {
                m_travail.statut = id;
                redessiner();
            });
            m_chips.append(chip);
        }
        // Replaces the outlined variant set by bouton. setChecked in redessiner has an effect only
        // on a checkable button.
        for (QPushButton* chip : m_chips) {
            chip->setProperty("variant", QStringLiteral("chip"));
            chip->setCheckable(true);
        }
        layout->addWidget(new RangeeQuiPasse(m_chips));
    }
    auto* reset = bouton(QStringLiteral("Réinitialiser"), QStringLiteral("filtre-reinitialiser"), false);
    auto* apply = bouton(QStringLiteral("Appliquer"), QStringLiteral("filtre-appliquer"), true);
    layout->addWidget(ligneDeDeuxBoutons(reset, apply));
    // Clears the working copy only; the caller learns of it when the sheet is applied.
    connect(reset, &QPushButton::clicked, this, [this] {
        m_travail = FiltreHistorique();
        redessiner();
    });
    connect(apply, &QPushButton::clicked, this,
        [this] { Navigator::of(this)->close(this, QVariant::fromValue(m_travail)); });
    redessiner();
}

// Shows m_travail in the controls. A click toggles a checkable chip by itself, so a click on the
// chosen one would uncheck it; setting every chip again from m_travail undoes that.
// setCurrentIndex does not emit activated, so nothing is written back to m_travail.
void FiltreHistoriqueSheet::redessiner()
{
    if (m_employe) {
        // An employee missing from the list leaves the combo box on entry 0, while m_travail keeps
        // the id.
        int index = 0;
        for (int i = 0; i < m_employes.size(); ++i) {
            if (m_travail.employe && m_employes.at(i).id == *m_travail.employe)
                index = i + 1;
        }
        m_employe->setCurrentIndex(index);
    }
    for (int i = 0; i < m_chips.size(); ++i) {
        const bool choisi
            = i == 0 ? !m_travail.statut : (m_travail.statut && *m_travail.statut == m_statuts.at(i - 1).id);
        m_chips.at(i)->setChecked(choisi);
    }
}

QCoro::Task<std::optional<FiltreHistorique>> ouvrirFiltreHistorique(QWidget* context, FiltreHistorique courant,
    QList<OptionFiltre> statuts, QList<OptionFiltre> employes, QString libelleStatut)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    const QVariant answer
        = co_await navigator->showBottomSheet(new FiltreHistoriqueSheet(courant, statuts, employes, libelleStatut));
    // The apply button answers with a FiltreHistorique. A filter applied empty is still such an
    // answer, with both fields unset, and so differs from the nothing given for a dismissed sheet.
    if (answer.metaType() != QMetaType::fromType<FiltreHistorique>())
        co_return std::nullopt;
    co_return answer.value<FiltreHistorique>();
}

BandeauFiltre::BandeauFiltre(int affiches, int total, std::function<void()> effacer, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 4, 4, 4);
    layout->setSpacing(8);
    auto* sign = new QLabel;
    sign->setPixmap(appIcon(AppIcon::filter, AppColors::filterBlue, 18).pixmap(18, 18));
    auto* text = new QLabel(QStringLiteral("Filtre actif · %1 sur %2 affichés").arg(affiches).arg(total));
    text->setObjectName(QStringLiteral("filtre-bandeau"));
    text->setFont(AppTypography::font(13, 600));
    setTextColor(text, AppColors::filterBlue);
    auto* clear = new QPushButton(QStringLiteral("Effacer"));
    clear->setObjectName(QStringLiteral("filtre-effacer"));
    clear->setProperty("variant", QStringLiteral("text"));
    connect(clear, &QPushButton::clicked, this, [effacer] {
        if (effacer)
            effacer();
    });
    layout->addWidget(sign);
    layout->addWidget(text, 1);
    layout->addWidget(clear);
}

void BandeauFiltre::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    remplirArrondi(painter, QRectF(rect()), 10, AppColors::filterBlueBackground);
}

// The text is made from the parameters by the static texte, because the base class is built before
// the members. The clock is kept by reference and must outlive the field.
HistoryDateRangeField::HistoryDateRangeField(std::optional<QDate> debut, std::optional<QDate> fin,
    std::function<void(QDate, QDate)> surChangement, Clock& clock, QWidget* parent)
    : QPushButton(texte(debut, fin), parent),
      m_debut(debut),
      m_fin(fin),
      m_surChangement(std::move(surChangement)),
      m_clock(clock)
{
    setObjectName(QStringLiteral("history-date-range"));
    setProperty("variant", QStringLiteral("outlined"));
    setIcon(appIcon(AppIcon::calendar, AppColors::primary, 20));
    connect(this, &QPushButton::clicked, this, [this] { choisir(); });
}

QString HistoryDateRangeField::texte(const std::optional<QDate>& debut, const std::optional<QDate>& fin)
{
    if (!debut || !fin)
        return QStringLiteral("Toutes les dates");
    return QStringLiteral("Du ") + formatDate(*debut) + QStringLiteral(" au ") + formatDate(*fin);
}

QCoro::Task<> HistoryDateRangeField::choisir()
{
    const ScreenGuard guard(this);
    // The range on offer runs from 1 January five years back to today: on a day in 2030, from 1
    // January 2025.
    const QDate today = m_clock.now().date();
    std::optional<PlageDeDates> initiale;
    if (m_debut && m_fin)
        initiale = PlageDeDates { *m_debut, *m_fin };
    auto choosing = DateRangePicker::choisir(this, QDate(today.year() - 5, 1, 1), today, initiale);
    const auto range = co_await guard(choosing);
    if (!range)
        co_return;
    // The new days go only to the callback; m_debut, m_fin and the text keep the values of the
    // construction.
    if (m_surChangement)
        m_surChangement(range->first, range->second);
}

HistoryFilterButton::HistoryFilterButton(bool actif, std::function<void()> ouvrir, QWidget* parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("history-filter-button"));
    setIconSize(QSize(24, 24));
    connect(this, &QToolButton::clicked, this, [ouvrir] {
        if (ouvrir)
            ouvrir();
    });
    setActif(actif);
}

// The button has no text, so the hint serves as its accessible name too.
void HistoryFilterButton::setActif(bool actif)
{
    setIcon(appIcon(actif ? AppIcon::filterFilled : AppIcon::filter, AppColors::onSurface));
    const QString hint = actif ? QStringLiteral("Filtres actifs") : QStringLiteral("Filtrer");
    setToolTip(hint);
    setAccessibleName(hint);
}

bool withinDateRange(const QDateTime& date, const std::optional<QDate>& debut, const std::optional<QDate>& fin)
{
    if (!debut || !fin)
        return true;
    // The day is taken in local time: 23:30 UTC on the 31st is already the 1st at UTC+1. A start
    // after the end lets no date through.
    const QDate jourDeLaDate = date.toLocalTime().date();
    return jourDeLaDate >= *debut && jourDeLaDate <= *fin;
}

#include "moc_history_filters.cpp"
