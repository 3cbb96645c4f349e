#pragma once

#include "core/providers/provider_container.h"

#include <QCoroTask>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>

class QToolButton;

// Deletes a cancelled order or invoice: shown to owners only, asks first, then closes the page with true.
class BoutonSupprimerAnnule : public QWidget
{
    Q_OBJECT
public:
    using Suppression = std::function<QCoro::Task<>()>;

    BoutonSupprimerAnnule(ProviderContainer& container, QString title, QString explanation, QString doneMessage,
        Suppression supprimer, QWidget* parent = nullptr);

    // The text shown when a deletion fails.
    static QString messageDeRefus(const std::exception_ptr& failure);

signals:
    void roleLu();
    void suppressionTerminee();

private:
    QCoro::Task<> lireLeRole();
    QCoro::Task<> demander();

    ProviderContainer& m_container;
    QString m_title;
    QString m_explanation;
    QString m_doneMessage;
    Suppression m_supprimer;
    bool m_owner = false;
    bool m_busy = false;
    QToolButton* m_button;
};
