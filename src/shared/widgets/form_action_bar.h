#pragma once

#include <QWidget>

class AppErrorText;
class QSpacerItem;

// The bottom bar of a form page: the request's error above the action, in a form column.
class FormActionBar : public QWidget
{
    Q_OBJECT
public:
    explicit FormActionBar(QWidget* action, const QString& errorMessage = {}, QWidget* parent = nullptr);

    void setErrorMessage(const QString& message);
    AppErrorText* errorText() const { return m_error; }

private:
    AppErrorText* m_error;
    QWidget* m_gap;
};
