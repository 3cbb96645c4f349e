/*
 * Lets a shop manage its prices per gram and apply them to its pieces. The screen draws itself
 * from three optionals, the error, the rates and the id of the rate being repriced: a method
 * changes one of them, then calls render(), which rebuilds the whole body. The form dialog writes
 * nothing itself. It checks the input and closes with a SaisieTarif, which modifier() sends to the
 * repository before reloading the list. Repricing takes two passes, a trial whose counts are shown
 * for confirmation, then the real run.
 */
#include "features/catalog/presentation/weight_rates_screen.h"

#include "core/formatting/money_format.h"
#include "core/formatting/pluriel.h"
#include "core/network/offline_guard.h"
#include "core/validation/nombre_saisi.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/data/weight_pricing_repository.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/dropdown_form_field.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/text_form_field.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTimer>

namespace {

// The steps offered in the form. A new rate starts at 100, which is one of them.
const QList<int> pasDArrondi { 1, 10, 50, 100, 500, 1000 };

QLabel* petitTexte(const QString& text, const QColor& colour = AppColors::onSurfaceVariant)
{
    auto* label = wrappingLabel(text);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(colour.name()));
    return label;
}

// Empty for nothing or 0, whole numbers without decimals.
QString texteDuNombre(double value)
{
    return value == 0 ? QString() : WeightRate::_trim(value);
}

} // namespace

// Both the live example and the validation read numbers through this function, so a text accepted
// by one is read alike by the other.
std::optional<double> nombreDeTarif(const QString& text)
{
    return lireNombreSaisi(text);
}

// The title tests the parameter before m_rate is moved from it, as the base is initialised first.
// m_type then reads m_rate and not the emptied parameter, so m_rate must stay declared before
// m_type in the class.
FormulaireTarif::FormulaireTarif(std::optional<WeightRate> rate, QString currency, QWidget* parent)
    : AppDialog(rate ? QStringLiteral("Modifier le tarif") : QStringLiteral("Nouveau tarif"), parent),
      m_rate(std::move(rate)),
      m_currency(std::move(currency)),
      m_type(m_rate ? m_rate->makingFeeType : MakingFeeType::none)
{
    setObjectName(QStringLiteral("formulaire-tarif"));
    setMaximumWidth(560);
    // Only filters the characters: a minus sign cannot be typed, but "1.2,3" or an empty text
    // passes. The value still has to be parsed and checked in valider().
    auto* filtre = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,\\s]*")), this);
    m_nom = new TextFormField(QStringLiteral("Nom (Or jaune, Argent…)"));
    m_nom->setObjectName(QStringLiteral("tarif-nom"));
    m_nom->setText(m_rate ? m_rate->name : QString());
    content()->addWidget(m_nom);
    m_cours = new TextFormField(QStringLiteral("Prix du gramme (par g)"));
    m_cours->setObjectName(QStringLiteral("tarif-cours"));
    m_cours->edit()->setValidator(filtre);
    m_cours->setText(m_rate ? texteDuNombre(m_rate->pricePerGram) : QString());
    content()->addWidget(m_cours);
    content()->addWidget(new QLabel(QStringLiteral("Façon")));
    m_chips = new QWidget;
    auto* chips = new QHBoxLayout(m_chips);
    chips->setContentsMargins(0, 0, 0, 0);
    // A button group is exclusive by default, so checking one chip unchecks the others.
    auto* group = new QButtonGroup(m_chips);
    for (MakingFeeType type : making_fee_type::all()) {
        auto* chip = new QPushButton(making_fee_type::label(type));
        chip->setObjectName(QStringLiteral("facon-") + making_fee_type::code(type));
        chip->setCheckable(true);
        chip->setChecked(type == m_type);
        group->addButton(chip);
        chips->addWidget(chip);
        // setChecked() above does not emit clicked, so this lambda does not run during
        // construction, when m_error is not created yet.
        connect(chip, &QPushButton::clicked, this, [this, type] {
            m_type = type;
            m_error->clear();
            refresh();
        });
    }
    chips->addStretch(1);
    content()->addWidget(m_chips);
    m_facon = new TextFormField(QStringLiteral("Façon par pièce"));
    m_facon->setObjectName(QStringLiteral("tarif-facon"));
    m_facon->edit()->setValidator(filtre);
    // For a rate without a making fee the field starts empty, whatever value is stored with it.
    m_facon->setText(
        m_rate && m_rate->makingFeeType != MakingFeeType::none ? texteDuNombre(m_rate->makingFeeValue) : QString());
    content()->addWidget(m_facon);
    m_arrondi = new DropdownFormField(QStringLiteral("Arrondir le prix au multiple de"));
    m_arrondi->setObjectName(QStringLiteral("tarif-arrondi"));
    QList<DropdownFormField::Choice> steps;
    const int current = m_rate ? m_rate->roundingStep : 100;
    for (int step : pasDArrondi)
        steps.append({ QString::number(step), QString::number(step) });
    // A stored step outside the list is still offered, so that saving keeps it.
    if (!pasDArrondi.contains(current))
        steps.append({ QString::number(current), QString::number(current) });
    m_arrondi->setChoices(steps);
    m_arrondi->setValue(QString::number(current));
    content()->addWidget(m_arrondi);
    m_example = petitTexte(QString());
    m_example->setObjectName(QStringLiteral("tarif-exemple"));
    content()->addWidget(m_example);
    m_error = petitTexte(QString(), AppColors::error);
    m_error->setObjectName(QStringLiteral("tarif-erreur"));
    content()->addWidget(m_error);
    QPushButton* cancel = addButton(QStringLiteral("Annuler"));
    // Closes without a SaisieTarif, which modifier() takes as a cancellation.
    connect(cancel, &QPushButton::clicked, this, [this] { Navigator::of(this)->close(this); });
    QPushButton* save = addButton(QStringLiteral("Enregistrer"), true);
    save->setObjectName(QStringLiteral("tarif-enregistrer"));
    connect(save, &QPushButton::clicked, this, [this] { valider(); });
    // Connected after the fields were filled, so the initial setText() calls do not trigger
    // refresh() before the labels it writes to exist.
    for (TextFormField* field : { m_cours, m_facon })
        connect(field->edit(), &QLineEdit::textChanged, this, [this] {
            // The message described the text as it was before this change, so it goes at the first
            // edit. The name field has no such connection: its message stays until another field
            // or a chip changes, or the form is submitted again.
            m_error->clear();
            refresh();
        });
    // The error is left alone here, since no check in valider() concerns the rounding step.
    connect(m_arrondi, &DropdownFormField::changed, this, [this] { refresh(); });
    // Sets the first visibility of the fee field, the example and the error line, which depend on
    // the values loaded above.
    refresh();
}

QString FormulaireTarif::example() const
{
    return m_example->text();
}

QString FormulaireTarif::errorText() const
{
    return m_error->text();
}

// Brings the dependent widgets in line with m_type and the typed values. It has to be called after
// any change to m_type or to the error text, as nothing else updates what is visible.
void FormulaireTarif::refresh()
{
    m_facon->setVisible(m_type != MakingFeeType::none);
    m_facon->labelWidget()->setText(
        m_type == MakingFeeType::percent ? QStringLiteral("Façon (% du métal)") : QStringLiteral("Façon par pièce"));
    QString example;
    const std::optional<double> cours = nombreDeTarif(m_cours->text());
    if (cours && *cours > 0) {
        // A temporary rate built from the unsaved input, so the example is computed by
        // WeightRate::priceFor() and the formula is not repeated here.
        WeightRate trial;
        trial.pricePerGram = *cours;
        trial.makingFeeType = m_type;
        // A missing or unreadable fee counts as 0, so the example already appears while only the
        // price per gram is filled in.
        trial.makingFeeValue = nombreDeTarif(m_facon->text()).value_or(0);
        trial.roundingStep = m_arrondi->value().value_or(QStringLiteral("100")).toInt();
        // priceFor() may give no price, and the example then stays hidden. By the rule stated in
        // the empty-list text below, 20000 per gram without a fee gives 3.5 × 20000 = 70000, which
        // is already a multiple of each listed step.
        if (const std::optional<double> price = trial.priceFor(3.5))
            example = QStringLiteral("Exemple : une pièce de 3,5 g coûte ") + formatMoneyForDocument(*price, m_currency)
                + QLatin1Char('.');
    }
    m_example->setText(example);
    m_example->setVisible(!example.isEmpty());
    // The error line takes no room while empty. Setting its text alone does not show it, which is
    // why valider() calls refresh() afterwards.
    m_error->setVisible(!m_error->text().isEmpty());
}

// Closes the dialog only with values that passed every check; otherwise it stays open with the
// input untouched.
void FormulaireTarif::valider()
{
    const QString name = m_nom->text().trimmed();
    const std::optional<double> cours = nombreDeTarif(m_cours->text());
    const std::optional<double> facon = nombreDeTarif(m_facon->text());
    QString error;
    // The first check that fails gives the message, and the order matters: the percentage test may
    // dereference facon only because the test before it has refused a missing fee for each type
    // other than none. A percentage of exactly 1000 passes, 1000.5 does not.
    if (name.isEmpty())
        error = QStringLiteral("Donnez un nom au tarif (« Or jaune », « Argent »…).");
    else if (!cours || *cours <= 0)
        error = QStringLiteral("Indiquez le prix du gramme.");
    else if (m_type != MakingFeeType::none && (!facon || *facon <= 0))
        error = QStringLiteral("Indiquez la façon, ou choisissez « Sans façon ».");
    else if (m_type == MakingFeeType::percent && *facon > 1000)
        error = QStringLiteral("Une façon de plus de 1 000 % n’est sûrement pas voulue.");
    if (!error.isEmpty()) {
        m_error->setText(error);
        refresh();
        return;
    }
    // Without a making fee, 0 is sent even if the hidden field still holds text from an earlier
    // choice. The test also keeps facon from being dereferenced when it is none.
    SaisieTarif saisie { name, *cours, m_type, m_type == MakingFeeType::none ? 0 : *facon,
        m_arrondi->value().value_or(QStringLiteral("100")).toInt() };
    // The dialog's result travels as a QVariant, so modifier() has to ask for this same type to
    // get it back.
    Navigator::of(this)->close(this, QVariant::fromValue(saisie));
}

WeightRatesScreen::WeightRatesScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop))
{
    setObjectName(QStringLiteral("weight-rates-screen"));
    auto* layout = colonneDEcran(this);
    layout->addWidget(new AppBar(QStringLiteral("Tarifs au poids")));
    auto* holder = new QWidget;
    m_body = new QVBoxLayout(holder);
    m_body->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(ColonneDeFormulaire::defilante(holder), 1);
    auto* fab = new QPushButton(appIcon(AppIcon::add, AppColors::onPrimary), QStringLiteral("Ajouter un tarif"));
    fab->setObjectName(QStringLiteral("ajouterTarif"));
    fab->setMinimumHeight(48);
    // No rate means creation; the cards pass theirs to the same method for a change.
    connect(fab, &QPushButton::clicked, this, [this] { modifier(std::nullopt); });
    // Has to be set before render() is called below, which changes the button's visibility.
    m_fab = fab;
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(16, 8, 16, 16);
    bottom->addStretch(1);
    bottom->addWidget(fab);
    layout->addLayout(bottom);
    // Neither rates nor an error exist yet, so this first drawing shows the busy indicator.
    render();
    // Loading starts from the event loop, after the constructor has returned, which leaves the
    // caller time to connect to chargementTermine. With this as context, the call is dropped if
    // the screen is destroyed first.
    QTimer::singleShot(0, this, [this] { charger(); });
}

QString WeightRatesScreen::argent(double amount) const
{
    return formatMoneyForDocument(amount, m_shop.currency);
}

// The message is dropped when the screen has no Navigator above it.
void WeightRatesScreen::dire(const QString& text)
{
    if (Navigator* navigator = Navigator::of(this)) {
        SnackBar bar;
        bar.message = text;
        navigator->showSnackBar(bar);
    }
}

// Used for the first load, the retry button and the reload after a change. It handles its own
// failures, so a reload that fails after a successful save appears as a loading error and not as a
// failed save.
QCoro::Task<> WeightRatesScreen::charger()
{
    const ScreenGuard guard(this);
    // Only the error is reset. Rates already loaded stay in m_rates, so a reload keeps showing the
    // old list, while a retry after a failed first load goes back to the busy indicator.
    m_error.reset();
    render();
    try {
        auto reading = m_container.read(weightPricingRepositoryProvider).listRates(m_shop.id);
        QList<WeightRate> rates = co_await guard(reading);
        // Reached only when the read succeeded; a failure leaves the previous rates in place.
        m_rates = rates;
    } catch (const std::exception&) {
        // std::current_exception() refers to the failure only inside the catch block, so the
        // message has to be worked out here.
        m_error = serverMessageOr(
            std::current_exception(), QStringLiteral("Impossible de charger les tarifs. Vérifiez votre connexion."));
    }
    render();
    // Also emitted after a failed read, so it tells that loading has ended, not that rates are
    // there.
    emit chargementTermine();
}

// Rebuilds the body from scratch, so no widget pointer into it may be kept from one call to the
// next. An error comes first, even when older rates are held, then the wait, then the empty list,
// then the cards.
void WeightRatesScreen::render()
{
    // A layout does not own the widgets it places, so the widget and its item are deleted
    // separately. The final stretch has no widget, and deleting the null pointer does nothing.
    while (QLayoutItem* item = m_body->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Adding is possible only once a list has been loaded. The button stays visible if a later
    // reload fails, since m_rates is kept.
    m_fab->setVisible(m_rates.has_value());
    if (m_error) {
        auto* text = wrappingLabel(*m_error);
        text->setAlignment(Qt::AlignCenter);
        m_body->addWidget(text);
        auto* retry = new QPushButton(QStringLiteral("Réessayer"));
        retry->setObjectName(QStringLiteral("reessayer"));
        connect(retry, &QPushButton::clicked, this, [this] { charger(); });
        m_body->addWidget(retry, 0, Qt::AlignCenter);
    } else if (!m_rates) {
        m_body->addWidget(new BusyIndicator(32, AppColors::primary), 0, Qt::AlignCenter);
    } else if (m_rates->isEmpty()) {
        auto* text = new QLabel(QStringLiteral("Un tarif fixe le prix du gramme d’un métal (« Or jaune », « Argent »…) "
                                               "et la façon. Le prix d’une pièce est son poids × le cours + la "
                                               "façon.\n\nAjoutez votre premier tarif."));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        m_body->addWidget(text);
    } else {
        for (const WeightRate& rate : *m_rates) {
            auto* card = new Carte;
            card->setObjectName(QStringLiteral("tarif-") + rate.id);
            auto* name = new QLabel(rate.name);
            QFont bold = name->font();
            bold.setBold(true);
            name->setFont(bold);
            card->body()->addWidget(name);
            card->body()->addWidget(new QLabel(rate.describe([this](double v) { return argent(v); })));
            card->body()->addWidget(petitTexte(QStringLiteral("Arrondi à ") + QString::number(rate.roundingStep)));
            auto* row = new QHBoxLayout;
            // False for every card when no repricing runs, as an empty optional equals no id. Only
            // the running card is disabled; a click on another one is turned away at the start of
            // recalculer().
            const bool running = m_repricing == rate.id;
            auto* reprice = new QPushButton(QStringLiteral("Recalculer les prix"));
            reprice->setObjectName(QStringLiteral("recalculer-") + rate.id);
            if (!running)
                reprice->setIcon(appIcon(AppIcon::refresh, AppColors::primary));
            reprice->setEnabled(!running);
            // The lambdas of the three buttons copy the rate, as the list it comes from may be
            // replaced before they run.
            connect(reprice, &QPushButton::clicked, this, [this, rate] { recalculer(rate); });
            row->addWidget(reprice);
            if (running)
                row->addWidget(new BusyIndicator(16, AppColors::primary));
            auto* edit = new QPushButton(QStringLiteral("Modifier"));
            edit->setObjectName(QStringLiteral("modifier-") + rate.id);
            connect(edit, &QPushButton::clicked, this, [this, rate] { modifier(rate); });
            row->addWidget(edit);
            auto* remove = new QPushButton(QStringLiteral("Supprimer"));
            remove->setObjectName(QStringLiteral("supprimer-") + rate.id);
            connect(remove, &QPushButton::clicked, this, [this, rate] { supprimer(rate); });
            row->addWidget(remove);
            row->addStretch(1);
            card->body()->addLayout(row);
            m_body->addWidget(card);
        }
    }
    // Takes the spare height, so that short content stays at the top.
    m_body->addStretch(1);
}

// Creates a rate when given none, otherwise changes the given one. The rate is a parameter by
// value, so it stays valid while the dialog is open even if the list is reloaded.
QCoro::Task<> WeightRatesScreen::modifier(std::optional<WeightRate> rate)
{
    const ScreenGuard guard(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // The form receives a copy: rate is read again below to choose between update and creation.
    auto asking = navigator->showDialog(new FormulaireTarif(rate, m_shop.currency));
    const QVariant answer = co_await guard(asking);
    // A cancelled dialog ends here, with no request and without actionTerminee.
    if (!answer.canConvert<SaisieTarif>())
        co_return;
    const SaisieTarif s = answer.value<SaisieTarif>();
    WeightPricingRepository& repository = m_container.read(weightPricingRepositoryProvider);
    try {
        if (rate) {
            auto saving = repository.updateRate(
                rate->id, m_shop.id, s.name, s.pricePerGram, s.makingFeeType, s.makingFeeValue, s.roundingStep);
            co_await guard(saving);
        } else {
            auto saving = repository.createRate(
                m_shop.id, s.name, s.pricePerGram, s.makingFeeType, s.makingFeeValue, s.roundingStep);
            co_await guard(saving);
        }
        // Saving a rate calls no repricing, so the message for a change points to the button that
        // does it. The concatenation belongs wholly to the creation branch, as + binds tighter
        // than the conditional.
        dire(rate ? QStringLiteral("Tarif enregistré. Aucun prix n’a changé : touchez « Recalculer les prix » pour "
                                   "les mettre à jour.")
                  : QStringLiteral("Tarif « ") + s.name + QStringLiteral(" » créé."));
        // The cards are drawn from m_rates, which the save did not touch, so the list has to be
        // read again to show the change.
        auto reload = charger();
        co_await guard(reload);
    } catch (const std::exception&) {
        dire(
            serverMessageOr(std::current_exception(), QStringLiteral("Impossible d’enregistrer ce tarif. Réessayez.")));
    }
    emit actionTerminee();
}

// This method does not check whether pieces still use the rate; the dialog only warns of it. If
// deleteRate() throws, a message is shown and the list is not reloaded.
QCoro::Task<> WeightRatesScreen::supprimer(WeightRate rate)
{
    const ScreenGuard guard(this);
    auto asking = confirmerDansDialogue(this, QStringLiteral("Supprimer « ") + rate.name + QStringLiteral(" » ?"),
        QStringLiteral("Un tarif qui sert encore à des pièces ne peut pas être supprimé."), QStringLiteral("Garder"),
        QStringLiteral("Supprimer"));
    const bool yes = co_await guard(asking);
    // As with a cancelled form, a refusal ends without actionTerminee.
    if (!yes)
        co_return;
    try {
        auto deleting = m_container.read(weightPricingRepositoryProvider).deleteRate(rate.id, m_shop.id);
        co_await guard(deleting);
        auto reload = charger();
        co_await guard(reload);
    } catch (const std::exception&) {
        dire(serverMessageOr(std::current_exception(), QStringLiteral("Impossible de supprimer ce tarif. Réessayez.")));
    }
    emit actionTerminee();
}

// Runs the repricing once as a trial, asks the user to confirm the counts, then runs it for real.
// m_repricing stays set throughout, the confirmation included.
QCoro::Task<> WeightRatesScreen::recalculer(WeightRate rate)
{
    // One repricing at a time for the whole screen, whichever rate it concerns. No co_await stands
    // between this test and the assignment below, so a second click cannot slip in between.
    if (m_repricing)
        co_return;
    const ScreenGuard guard(this);
    m_repricing = rate.id;
    render();
    WeightPricingRepository& repository = m_container.read(weightPricingRepositoryProvider);
    try {
        // The last argument makes this the trial; the call with false comes only after the
        // confirmation.
        auto trying = repository.reprice(rate.id, m_shop.id, true);
        const RepriceResult dry = co_await guard(trying);
        // With 12 pieces considered, none changed and none failed, the user only reads that the 12
        // prices are up to date. With none changed but 2 failed, the dialog opens all the same, so
        // that the failures are seen.
        if (dry.considered == 0) {
            dire(QStringLiteral("Aucune pièce n’a encore ce tarif : donnez un poids à vos pièces d’abord."));
        } else if (dry.changed == 0 && dry.failed == 0) {
            dire(QStringLiteral("Les ") + QString::number(dry.considered) + QStringLiteral(" prix sont déjà à jour."));
        } else {
            auto* dialog = new AppDialog(QStringLiteral("Recalculer avec « ") + rate.name + QStringLiteral(" » ?"));
            dialog->setObjectName(QStringLiteral("confirmation-recalcul"));
            dialog->setMaximumWidth(560);
            dialog->content()->addWidget(new QLabel(QString::number(dry.considered) + QStringLiteral(" pièce")
                + marqueDuPluriel(dry.considered) + QStringLiteral(" ont ce tarif.")));
            auto* changed = new QLabel(QString::number(dry.changed) + QStringLiteral(" prix vont changer."));
            changed->setStyleSheet(QStringLiteral("font-weight: 600;"));
            dialog->content()->addWidget(changed);
            if (dry.failed > 0) {
                QString line = QString::number(dry.failed) + QStringLiteral(" ne peuvent pas être calculés");
                // Only the first problem is quoted, even when several pieces failed.
                if (!dry.problems.isEmpty())
                    line += QStringLiteral(" : ") + dry.problems.first();
                auto* failed = wrappingLabel(line + QLatin1Char('.'));
                setTextColor(failed, AppColors::offline);
                dialog->content()->addWidget(failed);
            }
            dialog->content()->addWidget(
                new QLabel(QStringLiteral("Les étiquettes déjà imprimées garderont l’ancien prix.")));
            QPushButton* no = dialog->addButton(QStringLiteral("Annuler"));
            QPushButton* yes = dialog->addButton(QStringLiteral("Mettre à jour les prix"), true);
            yes->setObjectName(QStringLiteral("confirmation-confirmer"));
            connect(no, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog, false); });
            connect(yes, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog, true); });
            Navigator* navigator = Navigator::of(this);
            bool confirmed = false;
            if (navigator) {
                auto asking = navigator->showDialog(dialog);
                // An answer that does not convert to true counts as a refusal.
                confirmed = (co_await guard(asking)).toBool();
            } else {
                // The dialog has no parent and was not handed to a navigator, so nothing else
                // would free it.
                delete dialog;
            }
            if (confirmed) {
                auto running = repository.reprice(rate.id, m_shop.id, false);
                const RepriceResult done = co_await guard(running);
                // Quotes the count of this run and not of the trial, since they are separate calls
                // and prices may have changed between them.
                dire(QString::number(done.changed)
                    + QStringLiteral(" prix mis à jour. Réimprimez les étiquettes des pièces concernées."));
            }
        }
    } catch (const std::exception&) {
        dire(
            serverMessageOr(std::current_exception(), QStringLiteral("Impossible de recalculer les prix. Réessayez.")));
    }
    // Reached after a success, a refusal or a caught failure. Without the reset, the test at the
    // top would turn away each later repricing and the card would stay busy.
    m_repricing.reset();
    render();
    // Unlike in the two methods above, this is also emitted when the user refuses the
    // confirmation.
    emit actionTerminee();
}

#include "moc_weight_rates_screen.cpp"
