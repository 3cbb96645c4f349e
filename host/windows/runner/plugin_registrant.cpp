#include "plugin_registrant.h"

void RegisterPlugins(ZelvoraEngineRef engine)
{
    // The order is the one the application's packages are listed in; keep it.
    static constexpr const char* plugins[] = {
        "AudioPlaybackPlugin", // audio playback
        "NetworkConnectivityPlugin", // network connectivity
        "FileSaverPlugin", // saving a file
        "FileSelectorPlugin", // choosing a file
        "FirebaseCorePlugin", // the Firebase core
        "SecureStoragePlugin", // secure storage
        "ThermalPrinterPlugin", // thermal receipt printers
        "TextToSpeechPlugin", // text-to-speech
        "PermissionsPlugin", // permissions
        "PdfPrintingPlugin", // the PDF print dialog
        "SharePlugin", // sharing
        "SqliteLibraryPlugin", // the SQLite library
        "BluetoothLowEnergyPlugin", // Bluetooth Low Energy
        "UrlLauncherPlugin", // opening links
    };
    for (const char* plugin : plugins) {
        ZelvoraEngineRegisterPlugin(engine, plugin);
    }
}
