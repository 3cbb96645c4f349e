#pragma once

#include "core/providers/provider_container.h"
#include "features/printing/data/printer_repository.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <optional>

class ClockTimer;
class LoadingFilledButton;
class QVBoxLayout;
class TextFormField;

// "Imprimante de ticket": the receipt printer of this device (found by the Bluetooth LE and USB search, or
// a network printer by address and port), the ticket settings, a test ticket and a drawer test.
class PrinterSettingsScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int nothingFoundAfterMs = 12000;

    // `forAPrint`: opened by a print that found no printer; it closes with true once one is chosen, and the
    // print goes on.
    explicit PrinterSettingsScreen(ProviderContainer& container, bool forAPrint = false, QWidget* parent = nullptr);
    ~PrinterSettingsScreen() override;

    QCoro::Task<> lancerRecherche();
    QCoro::Task<> saveNetworkPrinter();
    QCoro::Task<> selectDiscovered(ScannedPrinter printer);
    QCoro::Task<> forget();
    QCoro::Task<> imprimerEssai();
    QCoro::Task<> testerTiroir();
    QCoro::Task<> choisirLargeur(int paperMm);
    QCoro::Task<> basculerTiroir(bool open);
    QCoro::Task<> basculerAccents(bool accents);

    // The French message for a search that could not start.
    static QString messageDeRecherche(const QString& error);

    const std::optional<PrinterDevice>& remembered() const { return m_remembered; }
    const TicketSettings& settings() const { return m_settings; }
    bool isLoading() const { return m_loading; }

signals:
    void changed();

private:
    QCoro::Task<> loadRemembered();
    QCoro::Task<> chargerReglages();
    void render();
    void message(const QString& text);
    // Opened for a print and a printer now remembered: back to the print.
    void closeForThePrint();

    ProviderContainer& m_container;
    PrinterRepository& m_repository;
    std::optional<PrinterDevice> m_remembered;
    TicketSettings m_settings;
    bool m_loading = true;
    bool m_forAPrint = false;
    QList<ScannedPrinter> m_found;
    std::optional<QString> m_searchError;
    bool m_searching = false;
    bool m_nothingFound = false;
    bool m_networkShown = false;
    bool m_firstReadDone = false;
    bool m_saving = false;
    QString m_ip;
    QString m_port = QStringLiteral("9100");
    ClockTimer* m_searchTimer = nullptr;
    QVBoxLayout* m_column;
    QWidget* m_content = nullptr;
    LoadingFilledButton* m_useNetwork;
    QWidget* m_actionBar;
};
