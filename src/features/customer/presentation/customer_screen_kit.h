#pragma once

#include "core/async/latest_request.h"
#include "core/providers/provider_container.h"
#include "features/customer/domain/customer.h"
#include "features/shop/domain/shop.h"

#include <QColor>
#include <QCoroTask>
#include <QString>

class QLabel;
class QToolButton;
class QVBoxLayout;
class QWidget;

// Pieces the customer file, "Relances" and "Argent dehors" share.
namespace customer_ui {

// The frame of a screen of the "Plus" sheet: the title bar with its refresh action ("actualiser"), the
// body's place, and the main menu with "Plus" selected.
struct CadreDEcran
{
    QToolButton* refresh;
    QVBoxLayout* body;
};
CadreDEcran monterLeCadre(QWidget* screen, ProviderContainer& container, const Shop& shop, const QString& title);

// A read that shows the phone's copy first, then the server's answer: the copy is shown only while the
// read that started it is the last one and the server has not answered it yet.
class LectureEnDeuxTemps
{
public:
    quint64 commencer()
    {
        m_answered = false;
        return m_reads.begin();
    }
    bool courante(quint64 read) const { return m_reads.isLatest(read); }
    void repondue() { m_answered = true; }
    bool copieAdmise(quint64 read) const { return courante(read) && !m_answered; }

private:
    LatestRequest m_reads;
    bool m_answered = false;
};

QLabel* texte(const QString& text, const QColor& color = {}, bool small = false);
QLabel* titre(const QString& text);

// Puts `next` in `layout` in place of `current`; the old body goes once the event loop is back, since the
// button that asked for the change may belong to it.
void remplacerLeCorps(QVBoxLayout* layout, QWidget*& current, QWidget* next);

// A customer known only by a debtor or reminder line: what the file needs to open.
Customer clientMinimal(
    const QString& id, const QString& shopId, const QString& name, const QString& phone, const QDateTime& now);

// Opens the customer's file over `from` and completes when it is closed.
QCoro::Task<> ouvrirLaFiche(ProviderContainer& container, QWidget* from, Shop shop, Customer customer);

// The centred text of an empty or failed body.
QWidget* messageCentre(const QString& text, const QString& name = {});
// A centred busy indicator ("chargement").
QWidget* indicateurDeChargement();

} // namespace customer_ui
