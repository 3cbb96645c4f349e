/*
 * Lets the user pick two days on one calendar and hands the range back as the dialog's answer.
 * m_debut and m_fin are the whole state: choisirJour changes them at each click, plage reads them
 * as a range once both are valid, and redessiner derives the colours, the summary and the confirm
 * button from them. choisir opens the dialog and waits; the range travels as a list of two dates
 * inside a QVariant.
 */
#include "shared/widgets/date_range_picker.h"

#include "design/app_theme.h"
#include "design/app_typography.h"
#include "shared/widgets/navigator.h"

#include "core/formatting/date_format.h"
#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>

#include <QTextCharFormat>
#include <QVBoxLayout>

namespace {
QString jourDateRangePicker(QDate date)
{
    return formatDate(date);
}
} // namespace

DateRangePicker::DateRangePicker(QDate premier, QDate dernier, std::optional<PlageDeDates> initiale, QWidget* parent)
    : AppDialog(QStringLiteral("Choisir une période"), parent), m_calendar(new QCalendarWidget), m_resume(new QLabel)
{
    setObjectName(QStringLiteral("date-range-picker"));
    m_calendar->setObjectName(QStringLiteral("date-range-calendar"));
    m_calendar->setLocale(QLocale(QLocale::French, QLocale::France));
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setGridVisible(false);
    m_calendar->setDateRange(premier, dernier);
    m_resume->setObjectName(QStringLiteral("date-range-resume"));
    m_resume->setFont(AppTypography::font(TextRole::titleMedium));
    content()->addWidget(m_resume);
    content()->addWidget(m_calendar);
    auto* annuler = addButton(QStringLiteral("Annuler"));
    annuler->setObjectName(QStringLiteral("date-range-annuler"));
    m_valider = addButton(QStringLiteral("Enregistrer"), true);
    m_valider->setObjectName(QStringLiteral("date-range-enregistrer"));
    connect(annuler, &QPushButton::clicked, this, [this] { Navigator::of(this)->close(this); });
    connect(m_valider, &QPushButton::clicked, this, [this] {
        // The button is disabled without a full range; the test also keeps an incomplete one from
        // closing the dialog.
        if (const auto range = plage())
            Navigator::of(this)->close(this, QVariant::fromValue(QList<QDate> { range->first, range->second }));
    });
    connect(m_calendar, &QCalendarWidget::clicked, this, &DateRangePicker::choisirJour);
    if (initiale) {
        m_debut = initiale->first;
        m_fin = initiale->second;
        m_calendar->setSelectedDate(m_fin);
    } else {
        // This only places the calendar on the last allowed day. m_debut stays unset, so the
        // summary still asks for a first day.
        m_calendar->setSelectedDate(dernier);
    }
    redessiner();
}

// Gives nothing while either end is missing, so a start alone never counts as a range.
std::optional<PlageDeDates> DateRangePicker::plage() const
{
    if (!m_debut.isValid() || !m_fin.isValid())
        return std::nullopt;
    return PlageDeDates { m_debut, m_fin };
}

// Clicks on 5 then 12 give 5 to 12; a click on 8 then starts again at 8, and one on 3 moves the
// start to 3. A second click on 3 gives the one-day range 3 to 3.
void DateRangePicker::choisirJour(QDate jourChoisi)
{
    if (jourChoisi < m_calendar->minimumDate() || jourChoisi > m_calendar->maximumDate())
        return;
    // A new start after a complete range, or when the day comes before the start.
    if (!m_debut.isValid() || m_fin.isValid() || jourChoisi < m_debut) {
        m_debut = jourChoisi;
        m_fin = QDate();
    } else {
        m_fin = jourChoisi;
    }
    redessiner();
}

void DateRangePicker::redessiner()
{
    // A null date clears every day's format; without this the days of the former range would stay
    // coloured.
    m_calendar->setDateTextFormat(QDate(), QTextCharFormat());
    if (m_debut.isValid()) {
        QTextCharFormat inside;
        inside.setBackground(AppColors::secondaryContainer);
        QTextCharFormat bound;
        bound.setBackground(AppColors::primary);
        bound.setForeground(Qt::white);
        // Until the end is chosen the start stands for it, so one day is painted as a bound.
        const QDate last = m_fin.isValid() ? m_fin : m_debut;
        // For 5 to 7, days 5 and 7 get the bound format and day 6 the inside one.
        for (QDate d = m_debut; d <= last; d = d.addDays(1))
            m_calendar->setDateTextFormat(d, (d == m_debut || d == last) ? bound : inside);
    }
    if (m_debut.isValid() && m_fin.isValid())
        m_resume->setText(
            QStringLiteral("Du ") + jourDateRangePicker(m_debut) + QStringLiteral(" au ") + jourDateRangePicker(m_fin));
    else if (m_debut.isValid())
        m_resume->setText(QStringLiteral("Du ") + jourDateRangePicker(m_debut) + QStringLiteral(" au …"));
    else
        m_resume->setText(QStringLiteral("Choisissez le premier jour"));
    m_valider->setEnabled(plage().has_value());
}

QCoro::Task<std::optional<PlageDeDates>> DateRangePicker::choisir(
    QWidget* context, QDate premier, QDate dernier, std::optional<PlageDeDates> initiale)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    const QVariant answer = co_await navigator->showDialog(new DateRangePicker(premier, dernier, initiale));
    const QList<QDate> days = answer.value<QList<QDate>>();
    // Cancelling closes without a list of days, so anything but exactly two dates counts as no
    // choice.
    if (days.size() != 2)
        co_return std::nullopt;
    co_return PlageDeDates { days.at(0), days.at(1) };
}

#include "moc_date_range_picker.cpp"
