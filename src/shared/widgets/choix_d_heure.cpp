/*
 * Offers two modal-style pickers, one for a time and one for a day, built on the same pattern. The
 * static choisir creates the dialog, shows it through dialogAnswerAs and awaits the answer. OK
 * closes the dialog with the current value packed in a QVariant, while Annuler closes it without
 * one, which the caller receives as an empty optional.
 */
#include "shared/widgets/choix_d_heure.h"

#include "shared/widgets/navigator.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QSpinBox* champ(const QString& nom, int maximum)
{
    auto* spin = new QSpinBox;
    spin->setObjectName(nom);
    spin->setRange(0, maximum);
    // Stepping past an end comes round to the other: 23 goes to 0 for the hours, and 59 to 0 for
    // the minutes, without carrying into the hours.
    spin->setWrapping(true);
    spin->setAlignment(Qt::AlignCenter);
    spin->setMinimumWidth(72);
    return spin;
}

// Adds "Annuler" and "OK"; OK closes the dialog with what `valeur` gives.
void ajouterActions(AppDialog* dialog, const QString& prefixe, std::function<QVariant()> valeur)
{
    QPushButton* annuler = dialog->addButton(QStringLiteral("Annuler"));
    annuler->setObjectName(prefixe + QStringLiteral("-annuler"));
    QPushButton* ok = dialog->addButton(QStringLiteral("OK"), true);
    ok->setObjectName(prefixe + QStringLiteral("-valider"));
    QObject::connect(annuler, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog); });
    // `valeur` is called at the click, not when the button is made, so it returns what the user
    // last set. The lambda owns it, and the connection goes away with the dialog.
    QObject::connect(ok, &QPushButton::clicked, dialog,
        [dialog, valeur = std::move(valeur)] { Navigator::of(dialog)->close(dialog, valeur()); });
}

} // namespace

ChoixDHeure::ChoixDHeure(QTime initiale, QWidget* parent)
    : AppDialog(QStringLiteral("Choisir l’heure"), parent),
      m_heures(champ(QStringLiteral("choix-heure-heures"), 23)),
      m_minutes(champ(QStringLiteral("choix-heure-minutes"), 59))
{
    setObjectName(QStringLiteral("choix-heure"));
    setMaximumWidth(360);
    auto* ligne = new QHBoxLayout;
    ligne->addStretch();
    ligne->addWidget(m_heures);
    ligne->addWidget(new QLabel(QStringLiteral("h")));
    ligne->addWidget(m_minutes);
    ligne->addStretch();
    content()->addLayout(ligne);
    setHeure(initiale);
    ajouterActions(this, QStringLiteral("choix-heure"), [this] { return QVariant(heure()); });
}

QTime ChoixDHeure::heure() const
{
    // The ranges of the two fields, 0 to 23 and 0 to 59, keep this time valid. Seconds are
    // dropped: a picker opened on 14:35:20 and left as it is gives 14:35:00.
    return QTime(m_heures->value(), m_minutes->value());
}

void ChoixDHeure::setHeure(QTime heure)
{
    m_heures->setValue(heure.hour());
    m_minutes->setValue(heure.minute());
}

QCoro::Task<std::optional<QTime>> ChoixDHeure::choisir(QWidget* context, QTime initiale)
{
    // The QTime asked for here must match the type the OK action puts in its QVariant; change both
    // together.
    auto montre = dialogAnswerAs<QTime>(context, new ChoixDHeure(initiale));
    co_return co_await std::move(montre);
}

ChoixDuJour::ChoixDuJour(QDate initial, QDate premier, QDate dernier, QWidget* parent)
    : AppDialog(QStringLiteral("Choisir le jour"), parent), m_calendar(new QCalendarWidget)
{
    setObjectName(QStringLiteral("choix-jour"));
    setMaximumWidth(480);
    m_calendar->setObjectName(QStringLiteral("choix-jour-calendrier"));
    // Month and day names are in French whatever the locale of the machine.
    m_calendar->setLocale(QLocale(QLocale::French, QLocale::France));
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The bounds come before the day, so that the initial day is held to them too and OK cannot
    // return one outside.
    m_calendar->setDateRange(premier, dernier);
    m_calendar->setSelectedDate(initial);
    content()->addWidget(m_calendar);
    ajouterActions(this, QStringLiteral("choix-jour"), [this] { return QVariant(jour()); });
}

QDate ChoixDuJour::jour() const
{
    return m_calendar->selectedDate();
}

void ChoixDuJour::setJour(QDate jour)
{
    // The calendar keeps a day outside its bounds out.
    m_calendar->setSelectedDate(jour);
}

QCoro::Task<std::optional<QDate>> ChoixDuJour::choisir(QWidget* context, QDate initial, QDate premier, QDate dernier)
{
    // As for the time, the QDate here must match what the OK action packs from jour().
    auto montre = dialogAnswerAs<QDate>(context, new ChoixDuJour(initial, premier, dernier));
    co_return co_await std::move(montre);
}

#include "moc_choix_d_heure.cpp"
