/*
 * Builds server paths from raw segments, refusing or escaping each so that it stays one path step.
 */
#include "core/network/api_path.h"

#include "platform/errors/app_errors.h"

#include <QUrl>

QString apiSegment(QStringView segment)
{
    // An empty one would join its neighbours ("/layaways//payments"): the request would go elsewhere.
    if (segment.isEmpty())
        throw StateError(QStringLiteral("Identifiant manquant : cette opération ne peut pas être adressée au "
                                        "serveur."));
    // Percent-encoding leaves dots unchanged, so resolving the URL could drop this step or climb
    // to its parent.
    if (segment == u"." || segment == u"..")
        throw StateError(QStringLiteral("Identifiant invalide : « %1 » ne peut pas figurer dans une adresse du "
                                        "serveur.")
                             .arg(segment));
    // A slash becomes %2F; the encoded result is pure ASCII, so Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(segment.toString()));
}

QString apiPathOf(std::initializer_list<QStringView> segments)
{
    QString path = QStringLiteral("/api");
    // {"x", "a/b"} gives "/api/x/a%2Fb"; one refused segment throws out of the whole call.
    for (QStringView segment : segments)
        path += QLatin1Char('/') + apiSegment(segment);
    return path;
}
