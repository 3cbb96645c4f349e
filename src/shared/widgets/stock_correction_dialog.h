#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

class QWidget;

// Asks how many units of one variant (`libelle`, `enregistre` on record) are really on the shelf (0 or more);
// none when cancelled.
class StockCorrectionDialog
{
public:
    static QCoro::Task<std::optional<double>> show(QWidget* context, QString libelle, double enregistre);
};

// Asks how many units of one part (`nom`, `enregistre` on record) are on the shelf (0 or more); none when
// cancelled.
class DialogueComptageMorceau
{
public:
    static QCoro::Task<std::optional<double>> show(QWidget* context, QString nom, double enregistre);
};
