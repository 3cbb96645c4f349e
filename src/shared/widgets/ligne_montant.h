#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

// A label on the left (with an optional detail under it) and an amount on the right, taking at most 60 %
// of the row; an emphasised line is a total.
class LigneMontant : public QWidget
{
    Q_OBJECT
public:
    LigneMontant(const QString& label, const QString& amount, const QString& detail = {}, bool emphasis = false,
        const QColor& color = {}, QWidget* parent = nullptr);

    QLabel* amountLabel() const { return m_amount; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_amount;
};
