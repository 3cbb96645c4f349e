#pragma once

#include "shared/widgets/app_dialog.h"

#include <QCoroTask>
#include <QDate>
#include <optional>
#include <utility>

class QCalendarWidget;
class QLabel;
class QPushButton;

using PlageDeDates = std::pair<QDate, QDate>;

// A French date-range picker: a first click picks the start, a second the end.
class DateRangePicker : public AppDialog
{
    Q_OBJECT
public:
    DateRangePicker(QDate premier, QDate dernier, std::optional<PlageDeDates> initiale, QWidget* parent = nullptr);

    std::optional<PlageDeDates> plage() const;
    void choisirJour(QDate jour);

    // Shows the picker over `context`; gives the confirmed range, or nothing when cancelled.
    static QCoro::Task<std::optional<PlageDeDates>> choisir(
        QWidget* context, QDate premier, QDate dernier, std::optional<PlageDeDates> initiale);

private:
    void redessiner();

    QCalendarWidget* m_calendar;
    QLabel* m_resume;
    QPushButton* m_valider;
    QDate m_debut;
    QDate m_fin;
};
