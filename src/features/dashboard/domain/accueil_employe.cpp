/*
 * Builds the French texts of an employee's home screen: the greeting, the day's date, how long the
 * till has been open and the tip of the day. The functions are pure: the current time comes in as
 * an argument and the clock is never read here, so the same moment gives the same text. Hours and
 * dates are taken as the QDateTime itself expresses them, so a caller must pass local times, as a
 * UTC value would give the UTC hour and day. The tips live in one constant list, whose length
 * drives the daily rotation.
 */
#include "features/dashboard/domain/accueil_employe.h"

#include "core/formatting/date_format.h"
#include "features/dashboard/domain/statement_wording.h"

#include <QStringList>

namespace {

// Pads with a leading zero up to two characters, in base 10: 5 gives "05" and 19 gives "19". The
// width is a minimum, so a longer number would come out whole rather than cut.
QString deuxChiffres(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The position of a tip in this list decides the days on which it appears. Inserting, removing or
// moving an entry therefore changes what a given date shows, and a new length also changes the
// cycle for all dates and the 72 days quoted in the header. The list must keep at least one entry,
// because conseilDuJour divides by its size.
const QStringList& conseils()
{
    // Built once, at the first call, and shared by later ones; C++ makes this initialisation
    // happen once even with several threads. Where a tip spans two source lines, the adjacent
    // literals inside one QStringLiteral join into a single entry, so the space at the end of the
    // first piece must stay.
    static const QStringList liste {
        QStringLiteral(
            "Saluez chaque client, et par son prénom quand vous le connaissez : on revient là où l’on est reconnu."),
        QStringLiteral(
            "Rendez la monnaie en comptant à voix haute : le client voit que le compte est juste, et vous aussi."),
        QStringLiteral("Un produit bientôt épuisé ? Prévenez le responsable tant qu’il en reste quelques-uns."),
        QStringLiteral("Proposez le ticket par WhatsApp : le client le garde, et il garde votre numéro."),
        QStringLiteral("Pour vendre à crédit, choisissez toujours le client dans la liste : la dette est suivie et "
                       "rien ne se perd."),
        QStringLiteral("Placez devant les produits qui périment en premier : ils partent avant de se gâter."),
        QStringLiteral(
            "Avant de clôturer, comptez le tiroir calmement, deux fois : un écart se retrouve plus vite le jour même."),
        QStringLiteral("Un client hésite ? Mettez-lui le produit en main plutôt que de le décrire."),
        QStringLiteral("Sans connexion, continuez de vendre : tout part au serveur dès que le réseau revient."),
        QStringLiteral("Vérifiez le prix affiché avant de valider : une erreur se corrige mieux avant qu’après."),
        QStringLiteral("Scannez le code-barres quand il existe : c’est plus rapide, et jamais le mauvais produit."),
        QStringLiteral(
            "Un article abîmé ou cassé ? Signalez-le tout de suite : un stock juste évite les mauvaises surprises."),
        QStringLiteral("Remerciez chaque client en fin de vente, même pour un petit achat : c’est lui qui fait vivre "
                       "la boutique."),
        QStringLiteral("Gardez le comptoir dégagé : un espace rangé met le client en confiance."),
        QStringLiteral(
            "Regardez le client dans les yeux en lui disant bonjour : avant même de vendre, il sait qu’il est vu."),
        QStringLiteral("Écoutez ce que le client cherche avant de proposer : on vend mieux ce qu’on a compris."),
        QStringLiteral("Annoncez le total à voix haute avant d’encaisser : le client n’a pas de surprise, et personne "
                       "ne conteste après."),
        QStringLiteral("Comptez les billets reçus devant le client, avant de les ranger : c’est la meilleure façon "
                       "d’éviter les disputes."),
        QStringLiteral("Rendez la monnaie seulement après avoir rangé le billet du client : vous ne risquez pas "
                       "d’oublier combien il vous a donné."),
        QStringLiteral("Un gros billet pour un petit achat ? Vérifiez que vous avez assez de monnaie avant de "
                       "commencer la vente."),
        QStringLiteral("Gardez de la petite monnaie dans le tiroir : un client qui attend la monnaie est un client qui "
                       "s’impatiente."),
        QStringLiteral(
            "Séparez bien les billets par valeur dans le tiroir : on rend la monnaie plus vite et on se trompe moins."),
        QStringLiteral(
            "Ne laissez jamais le tiroir ouvert sans surveillance : fermez-le dès que la monnaie est rendue."),
        QStringLiteral("Si vous devez vous absenter, passez le comptoir à un collègue : une caisse sans personne "
                       "attire les ennuis."),
        QStringLiteral("Un client demande à payer plus tard ? Ne notez jamais la dette sur un papier : choisissez-le "
                       "dans la liste, la dette est alors suivie."),
        QStringLiteral("Si le client est nouveau et achète à crédit, ajoutez-le dans la liste avec son numéro : on "
                       "pourra le joindre pour le rappel."),
        QStringLiteral(
            "Pour un paiement Mobile Money, attendez le message de confirmation avant de remettre la marchandise."),
        QStringLiteral("Avec Mobile Money, notez la référence du paiement : elle permet de retrouver la transaction en "
                       "cas de doute."),
        QStringLiteral(
            "Vérifiez que le montant reçu en Mobile Money est bien celui de la vente, pas un franc de moins."),
        QStringLiteral("Avant de valider, relisez le panier avec le client : un article en trop ou en moins se corrige "
                       "tout de suite."),
        QStringLiteral("Vérifiez la quantité saisie avant de valider : un zéro de trop change tout le stock."),
        QStringLiteral("Un client demande une remise ? Appliquez seulement celle que le responsable autorise."),
        QStringLiteral("Si un prix vous paraît faux, ne devinez pas : demandez au responsable, et faites corriger la "
                       "fiche du produit."),
        QStringLiteral("Un produit sans code-barres ? Cherchez-le par son nom, sans deviner un autre produit proche."),
        QStringLiteral("Si le scan ne marche pas, nettoyez le code-barres avec un chiffon sec : une trace suffit à le "
                       "rendre illisible."),
        QStringLiteral(
            "Scannez le code puis vérifiez le nom affiché : le bon produit est celui que le client a dans la main."),
        QStringLiteral("Quand vous recevez de la marchandise, comptez-la avant de signer : une erreur se règle sur "
                       "place, pas une semaine après."),
        QStringLiteral("Rangez les nouveaux arrivages derrière les anciens : le vieux stock sort d’abord."),
        QStringLiteral("Regardez la date de péremption des produits qui en ont : retirez du rayon ce qui est dépassé."),
        QStringLiteral("Un produit qui périme bientôt se vend plus facilement s’il est bien visible et bien présenté."),
        QStringLiteral("Remettez en rayon chaque produit que le client a reposé : un produit mal rangé est un produit "
                       "qu’on ne trouve plus."),
        QStringLiteral(
            "Placez les produits qui se vendent le plus à portée de main : c’est du temps gagné à chaque vente."),
        QStringLiteral("Un rayon vide fait fuir le client : prévenez le responsable avant la rupture, pas après."),
        QStringLiteral("Un client demande un produit que vous n’avez pas ? Notez-le : s’ils sont plusieurs à le "
                       "demander, il faut en commander."),
        QStringLiteral("Si un client ramène un article, ne l’annulez pas à la place : suivez la procédure du retour "
                       "pour que le stock et la caisse restent justes."),
        QStringLiteral(
            "Une erreur de saisie arrive à tout le monde : signalez-la au responsable plutôt que de la cacher."),
        QStringLiteral("Ne modifiez pas le stock sans raison : chaque changement garde la trace de qui l’a fait."),
        QStringLiteral(
            "Gardez votre mot de passe pour vous : tout ce qui est fait avec votre accès est mis à votre nom."),
        QStringLiteral("Déconnectez-vous en fin de service si le téléphone est partagé : le suivant travaillera sous "
                       "son propre nom."),
        QStringLiteral("Branchez le téléphone à la fermeture : il doit être chargé pour l’ouverture du lendemain."),
        QStringLiteral(
            "Sans réseau, vendez comme d’habitude : le téléphone garde tout et envoie dès que la connexion revient."),
        QStringLiteral("Si une vente ne s’est pas encore envoyée, laissez l’application ouverte un moment avec du "
                       "réseau : elle s’enverra toute seule."),
        QStringLiteral("Avant de fermer la boutique, vérifiez que toutes les ventes de la journée sont bien "
                       "enregistrées : on ne retrouve pas une vente oubliée le lendemain."),
        QStringLiteral("Comptez la caisse à la fermeture avec le même soin qu’à l’ouverture : c’est le seul moment où "
                       "l’on voit un écart tout frais."),
        QStringLiteral(
            "Un écart de caisse ? Ne le comblez pas de votre poche en silence : dites-le, on cherche ensemble."),
        QStringLiteral("Ne mélangez jamais l’argent de la boutique avec votre argent personnel dans le tiroir."),
        QStringLiteral("Un client pressé passe en premier si sa vente est rapide : servez vite ceux qui n’achètent "
                       "qu’un article."),
        QStringLiteral("Si plusieurs clients attendent, dites à chacun que vous l’avez vu : une attente annoncée se "
                       "supporte mieux."),
        QStringLiteral("Un client mécontent a besoin d’abord d’être écouté : laissez-le finir avant de répondre."),
        QStringLiteral("Ne discutez pas au téléphone pendant que vous servez : le client devant vous passe avant."),
        QStringLiteral("Présentez toujours le produit proche de ce que le client a acheté : « avec ça, il vous faut "
                       "aussi… » fait souvent une vente de plus."),
        QStringLiteral("Dites le prix avant que le client le demande : un prix annoncé avec assurance rassure."),
        QStringLiteral("Connaître ses produits vend mieux que parler fort : apprenez les trois qualités de ceux qui "
                       "partent le plus."),
        QStringLiteral(
            "Souriez, même fatigué : le client ne se souvient pas de la fatigue, il se souvient de l’accueil."),
        QStringLiteral(
            "Une promotion ? Vérifiez que le prix affiché dans le rayon est le même que celui de la caisse."),
        QStringLiteral("Évitez de vendre à crédit à quelqu’un qui doit déjà beaucoup : demandez d’abord un versement."),
        QStringLiteral("Quand un client rembourse une dette, enregistrez-le tout de suite dans sa fiche, devant lui."),
        QStringLiteral("Donnez le ticket à chaque client qui le veut : c’est sa preuve en cas de retour."),
        QStringLiteral("Pensez à demander s’il y a besoin d’un sac : un client chargé qui n’a pas de sac repart de "
                       "mauvaise humeur."),
        QStringLiteral(
            "En fin de journée, rangez et nettoyez le comptoir : l’ouverture du lendemain commence ce soir."),
        QStringLiteral(
            "Si vous voyez un produit au mauvais prix ou mal étiqueté, signalez-le au lieu de passer devant."),
        QStringLiteral("Ne vendez pas un produit dont l’emballage est ouvert ou abîmé sans en parler au responsable."),
    };
    // The reference stays valid after the return because the list is static, so callers read it
    // without copying.
    return liste;
}

} // namespace

// Splits the day in two by the hour alone, the evening greeting running across midnight.
QString salutationDuMoment(const QDateTime& moment)
{
    const int heure = moment.time().hour();
    // The night wraps around midnight, so the two bounds are joined by "or"; with "and" no hour
    // could match. 04:59 gives "Bonsoir", 05:00 and 17:59 give "Bonjour", and 18:00 gives
    // "Bonsoir" again. An invalid time has the hour -1 in Qt and so falls on the "Bonsoir" side.
    return heure < 5 || heure >= 18 ? QStringLiteral("Bonsoir") : QStringLiteral("Bonjour");
}

// Joins the weekday name and the day with its month, both worded by the shared helpers, so that
// wording changes there and not here.
QString dateDuJour(const QDateTime& moment)
{
    const QDate jour = moment.date();
    // Qt numbers weekdays from 1 for Monday to 7 for Sunday, and that number is passed on as it
    // is. A Friday therefore arrives as 5.
    return nomDuJourDeSemaine(jour.dayOfWeek()) + u' ' + formatJourMois(jour);
}

// Chooses between a short and a long form by calendar day, not by the hours elapsed. A till opened
// at 23:50 and looked at 00:10 already gets the long form with its date, although only twenty
// minutes have passed. Both arguments should be in the same time zone, since each one's date is
// read in its own.
QString caisseOuverteDepuis(const QDateTime& ouverture, const QDateTime& moment)
{
    // Prepared before the choice because both forms end with it. Each part is padded separately,
    // so five past eight reads "08:05" and not "8:5".
    const QString heure = deuxChiffres(ouverture.time().hour()) + u':' + deuxChiffres(ouverture.time().minute());
    // Whole dates are compared, year included, so the same day and month of another year does not
    // pass for today.
    if (ouverture.date() == moment.date())
        return QStringLiteral("Depuis ") + heure;
    // Day first, then month, both on two digits: an opening on 3 November at 19:40 gives "Depuis
    // le 03/11 à 19:40". The year is not shown.
    return QStringLiteral("Depuis le ") + deuxChiffres(ouverture.date().day()) + u'/'
        + deuxChiffres(ouverture.date().month()) + QStringLiteral(" à ") + heure;
}

// Turns the date into a position in the list, so nothing has to be stored to remember which tip
// came last. Devices with the same local date and the same list show the same tip, whatever the
// hour.
QString conseilDuJour(const QDateTime& moment)
{
    const qint64 n = nombreDeConseils();
    // Counts calendar days from a fixed origin, so the time of day plays no part and the number
    // grows by one at each date change. It is 0 on 1 January 1970 and negative before. Qt returns
    // 0 when the date is invalid, which leads to the first tip.
    const qint64 jours = QDate(1970, 1, 1).daysTo(moment.date());
    // The remainder of a negative number is negative or zero in C++, so n is added and the
    // remainder taken again to stay between 0 and n - 1. With 72 tips, day 67 gives 67, day 72
    // comes back to 0, and day -1 gives -1, then 71, the last tip. A plain remainder would hand
    // at() an index of -1.
    return conseils().at(((jours % n) + n) % n);
}

// Taken from the list itself, so the rotation follows when tips are added or removed.
int nombreDeConseils()
{
    return int(conseils().size());
}
