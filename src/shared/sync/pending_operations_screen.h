#pragma once

#include "core/async/latest_request.h"
#include "core/providers/provider_container.h"
#include "core/sync/pending_operation.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QWidget>
#include <atomic>
#include <memory>
#include <optional>

class QVBoxLayout;

// "En attente d’envoi": what this device recorded and the server has not received yet, oldest first,
// of one shop or of every shop, with a retry and an abandon on each operation.
class PendingOperationsScreen : public QWidget
{
    Q_OBJECT
public:
    explicit PendingOperationsScreen(
        ProviderContainer& container, std::optional<QString> shopId = std::nullopt, QWidget* parent = nullptr);
    ~PendingOperationsScreen() override;

    // Reads the queue again (also what pulling the list does).
    QCoro::Task<> charger();
    bool envoiEnCours() const { return m_envoi; }

signals:
    // A load ended, whatever it found.
    void charge();

private:
    QCoro::Task<> reessayer(PendingOperation operation);
    // Whether a retry by hand of an operation that a newer one, already accepted, has overtaken is still
    // wanted: false when the user abandons it (then gone) or closes the question.
    QCoro::Task<bool> confirmOvertakenRetry(PendingOperation operation);
    QCoro::Task<> abandonner(PendingOperation operation);
    // Says why an abandon that would erase sales or payments along with it is not made, naming each with its
    // amount.
    QCoro::Task<> refuseAbandon(QString nom, QList<PendingOperation> money);
    // A money operation's amount as the screens write it; none for another operation.
    std::optional<QString> amountOf(const PendingOperation& operation) const;
    // Abandons it without asking, then says so and loads again.
    QCoro::Task<> abandonWithoutAsking(QString id);
    // The operation's title with its detail line, as the questions about it name it.
    QString nameOf(const PendingOperation& operation) const;
    void afficher();
    QWidget* construireListe();
    QWidget* construireCarte(const PendingOperation& operation);
    QString titreDe(const PendingOperation& operation) const;
    // The creation this operation waits for, as a sentence names it (« its name » when it is listed).
    std::optional<QString> awaitedCreationName(const QString& operationId) const;

    ProviderContainer& m_container;
    std::optional<QString> m_shopId;
    std::optional<QList<PendingOperation>> m_operations;
    LatestRequest m_reading;
    // Set when the screen goes: a reading of the details still on the pool stops there.
    std::shared_ptr<std::atomic<bool>> m_parti = std::make_shared<std::atomic<bool>>(false);
    std::optional<QString> m_erreur;
    std::optional<QDateTime> m_dernierEnvoi;
    bool m_dernierEnvoiConnu = false;
    QHash<QString, QString> m_details;
    // Waiting for an earlier operation on the same record: the creation it waits for, or empty.
    QHash<QString, QString> m_retenues;
    bool m_envoi = false;

    QVBoxLayout* m_corps;
    QWidget* m_contenu = nullptr;
};
