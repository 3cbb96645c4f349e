#pragma once

#include <QDateTime>
#include <QFrame>

// Warns that the data shown came from the device's copy, saved at `dataTime` (shown as given).
class StaleDataBanner : public QFrame
{
    Q_OBJECT
public:
    explicit StaleDataBanner(const QDateTime& dataTime, QWidget* parent = nullptr);

    static QString texte(const QDateTime& dataTime);

protected:
    void paintEvent(QPaintEvent* event) override;
};
