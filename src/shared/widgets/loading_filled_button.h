#pragma once

#include <QPushButton>
#include <functional>

class BusyIndicator;

// A filled button that shows a busy indicator in place of its label while its request runs. While
// loading, disabled, or without an action, it has no action and looks disabled.
class LoadingFilledButton : public QPushButton
{
    Q_OBJECT
public:
    explicit LoadingFilledButton(
        const QString& label, std::function<void()> action = {}, int indicatorSize = 20, QWidget* parent = nullptr);

    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    void setAction(std::function<void()> action);
    void setDisabledFlag(bool disabled);
    void setLabel(const QString& label);
    bool busyIndicatorShown() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    QString m_label;
    std::function<void()> m_action;
    bool m_loading = false;
    bool m_disabled = false;
    BusyIndicator* m_indicator;
};

// A circular busy indicator with a stroke of 2 in a square of the given size.
class BusyIndicator : public QWidget
{
    Q_OBJECT
public:
    BusyIndicator(int size, const QColor& color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor m_color;
    int m_angle = 0;
    int m_timer = 0;
    void timerEvent(QTimerEvent* event) override;
};
