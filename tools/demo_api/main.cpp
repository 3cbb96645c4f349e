// The demo API on loopback, for trying the application on one machine (test tooling, not the product).
#include "demo_api.h"

#include <QCoreApplication>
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
    DemoApi demo(server);
    QTextStream(stdout) << "API de démonstration sur " << server.baseUrl().toString() << "\n"
                        << "Compte : " << DemoApi::ownerEmail << " / mot de passe : " << DemoApi::ownerPassword << "\n";
    return QCoreApplication::exec();
}
