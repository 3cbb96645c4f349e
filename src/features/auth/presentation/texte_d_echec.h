#pragma once

#include <QCoroTask>
#include <QString>
#include <exception>

// What the identity screens say when a request fails.
struct TextesDEchec
{
    // Any other answer of the server.
    QString refus;
    // Any other failure.
    QString autre;
    // A server failure (408, 429, 500 and above) without a message shows `autre`: it refused nothing.
    bool panneNEstPasUnRefus = false;
};

inline const QString serveurInjoignable = QStringLiteral("Serveur injoignable. Vérifiez votre connexion et réessayez.");
inline const QString erreurInattendue = QStringLiteral("Une erreur inattendue est survenue.");

// No answer: "Serveur injoignable…"; an answer with a non-blank text "message": that message; any other
// answer: `refus`; anything else: `autre`.
QString texteDEchec(const std::exception_ptr& failure, const TextesDEchec& textes);
