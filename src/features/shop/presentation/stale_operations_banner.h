#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QFrame>
#include <optional>

class SyncQueueService;

// What the switcher tells about operations that have waited too long on this device.
struct OperationsEnSouffrance
{
    // Unsent operations recorded more than 24 hours ago that are still retried, and those the queue gave up
    // on whatever their age (they would otherwise never be seen again).
    int nombre = 0;
    // The last error of the most recently refused of them.
    std::optional<QString> refus;
    std::optional<QDateTime> dernierEnvoi;

    // Fails when the queue cannot be read; a last send that cannot be read counts as none.
    static QCoro::Task<OperationsEnSouffrance> lire(SyncQueueService* queue);
};

// The red banner of the switcher over operations that wait; "Voir ce qui attend" opens them.
class StaleOperationsBanner : public QFrame
{
    Q_OBJECT
public:
    // `dernierEnvoiVerifie`: the last-send line is shown once the check has run.
    StaleOperationsBanner(const OperationsEnSouffrance& etat, bool dernierEnvoiVerifie, QWidget* parent = nullptr);

    static QString texte(int nombre, const std::optional<QString>& refus);

signals:
    void voirCeQuiAttend();

protected:
    void paintEvent(QPaintEvent* event) override;
};
