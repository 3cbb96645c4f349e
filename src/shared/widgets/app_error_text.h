#pragma once

#include <QLabel>

// An error message in the error red, 14 medium.
class AppErrorText : public QLabel
{
    Q_OBJECT
public:
    explicit AppErrorText(const QString& message = {}, QWidget* parent = nullptr);
};
