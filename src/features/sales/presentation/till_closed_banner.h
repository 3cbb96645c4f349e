#pragma once

#include <QWidget>
#include <functional>

// The strip the counter shows while no till is open; its button runs `ouvrir`.
class TillClosedBanner : public QWidget
{
    Q_OBJECT
public:
    explicit TillClosedBanner(std::function<void()> ouvrir, QWidget* parent = nullptr);
};
