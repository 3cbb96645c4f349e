// The demo API on loopback, for trying the application on one machine (test tooling, not the product).
#include "demo/demo_printer.h"
#include "demo_api.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const quint16 port = argc > 1 ? quint16(QString::fromLocal8Bit(argv[1]).toUInt()) : 8765;
    FakeApiServer server(nullptr, port);
    if (!server.isListening()) {
        QTextStream(stderr) << "Le port " << port << " est déjà pris : l'API de démonstration ne peut pas démarrer.\n";
        return 1;
    }
    // Its state and signed-in users are kept here, so that a restart continues the same day.
    const QString state = QDir::temp().filePath(QStringLiteral("zelvora-demo.json"));
    DemoApi demo(server, state);
    // A receipt printer on loopback: "Imprimante de ticket", "Mon imprimante est en Wi-Fi", 127.0.0.1 and
    // this port; what it prints is appended to the file, readable.
    const quint16 printerPort = argc > 2 ? quint16(QString::fromLocal8Bit(argv[2]).toUInt()) : 9100;
    DemoPrinter printer(printerPort, QDir::temp().filePath(QStringLiteral("zelvora-imprimante.txt")));
    QTextStream(stdout) << "API de démonstration sur " << server.baseUrl().toString() << "\n"
                        << "Compte : " << DemoApi::ownerEmail << " / mot de passe : " << DemoApi::ownerPassword << "\n"
                        << "Imprimante de ticket (réseau) : 127.0.0.1 port " << printer.port()
                        << " ; tickets écrits dans " << printer.file() << "\n"
                        << "État de la démonstration : " << state
                        << (demo.resumed() ? " (journée reprise)" : " (nouvelle journée)") << "\n";
    return QCoreApplication::exec();
}
