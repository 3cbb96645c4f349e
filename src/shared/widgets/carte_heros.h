#pragma once

#include <QIcon>
#include <QWidget>

class TexteAjuste;

// A full-width card that headlines one figure: red for danger, else amber for a warning, else green.
class CarteHeros : public QWidget
{
    Q_OBJECT
public:
    CarteHeros(const QString& label, const QString& value, const QString& detail, const QIcon& icon,
        bool danger = false, bool warning = false, QWidget* parent = nullptr);

    TexteAjuste* valueText() const { return m_value; }
    QColor startColor() const { return m_start; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TexteAjuste* m_value;
    QColor m_start;
    QColor m_end;
};
