/*
 * Builds the application's two legal texts, the terms of use and the privacy policy, as documents
 * with a title, a date and sections. The wording is fixed French text, except for the sentences
 * that take a postal address, an e-mail or a court seat from LegalContacts; each of those has a
 * second form for a missing value. moyensDeContact makes the contact phrase, which ecrivezNous
 * wraps in a sentence and the privacy policy also inserts directly. The two functions taking
 * contacts build a new document per call, while the two without parameters build theirs once from
 * the build's configuration and then share it.
 */
#include "features/legal/domain/documents_legaux.h"

#include "app_config.h"

namespace {

// "par e-mail à … ou par courrier à …", or only the one that is known; empty when none is.
QString moyensDeContact(const LegalContacts& contacts)
{
    // Trimmed first, so a value made only of spaces counts as missing and stray spaces at the ends
    // stay out of the sentence. The court seat is trimmed where it is used, since fromBuild passes
    // the configured values on unchanged.
    const QString email = contacts.contactEmail.trimmed();
    const QString courrier = contacts.postalAddress.trimmed();
    // The case with both must come first, because each test below looks at one value only: with
    // both known, the next one would drop the postal address. The result is a fragment without a
    // capital or a final full stop, so that it can stand in the middle of a sentence.
    if (!email.isEmpty() && !courrier.isEmpty())
        return QStringLiteral("par e-mail à ") + email + QStringLiteral(" ou par courrier à l'adresse suivante : ")
            + courrier;
    if (!email.isEmpty())
        return QStringLiteral("par e-mail à ") + email;
    if (!courrier.isEmpty())
        return QStringLiteral("par courrier à l'adresse suivante : ") + courrier;
    // An empty string is the signal that no contact is known. ecrivezNous and
    // politiqueConfidentialitePour both test for it and then send the reader to the publisher
    // instead.
    return {};
}

// "Pour … , écrivez-nous par e-mail à …." or, without any contact, a sentence that names the publisher only.
QString ecrivezNous(const LegalContacts& contacts, const QString& pourQuoi)
{
    const QString moyens = moyensDeContact(contacts);
    // pourQuoi must be an opening clause without end punctuation, because both branches add the
    // comma: “Pour toute question sur vos données” becomes “Pour toute question sur vos données,
    // adressez-vous à l'éditeur…” when there is no contact.
    if (moyens.isEmpty())
        return pourQuoi + QStringLiteral(", adressez-vous à l'éditeur de Zelvora.");
    // The full stop comes straight after the contact, so the configured values are expected
    // without one of their own.
    return pourQuoi + QStringLiteral(", écrivez-nous ") + moyens + QLatin1Char('.');
}

} // namespace

LegalContacts LegalContacts::fromBuild()
{
    // The three values are given by position: postal address, e-mail, court seat. All are QString,
    // so exchanging two would still compile and would print, for instance, the e-mail as a postal
    // address. They are read as UTF-8, which keeps accented letters, and they may be blank, since
    // the documents have a wording for each missing value.
    return LegalContacts { QString::fromUtf8(AppConfig::legalPostalAddress),
        QString::fromUtf8(AppConfig::legalContactEmail), QString::fromUtf8(AppConfig::legalCourtSeat) };
}

// Builds a new document at each call, without touching the one conditionsUtilisation keeps. Only
// two sentences depend on the contacts: the one naming the courts under “Droit applicable” and the
// one under “Contact”.
LegalDocument conditionsUtilisationPour(const LegalContacts& contacts)
{
    const QString siege = contacts.courtSeat.trimmed();
    // Both forms begin with “des tribunaux” because the sentence below stops at “compétence
    // exclusive ” and adds the full stop itself. A seat of “Douala” gives “… relève de la
    // compétence exclusive des tribunaux de Douala.”; without a seat it ends with “des tribunaux
    // du siège de l'éditeur.”
    const QString tribunaux = siege.isEmpty() ? QStringLiteral("des tribunaux du siège de l'éditeur")
                                              : QStringLiteral("des tribunaux de ") + siege;
    LegalDocument document;
    document.title = QStringLiteral("Conditions générales d'utilisation");
    // The date is plain text, written by hand and stored as it stands; nothing derives it from the
    // content. The section “Modifications” tells the reader that it marks the last update, so a
    // change in the wording calls for a new date here.
    document.lastUpdated = QStringLiteral("18 août 2026");
    // Each entry is a heading, a list of paragraphs and a list of points; the second list is empty
    // throughout this document. The pieces of text inside one QStringLiteral are joined with
    // nothing between them, so a piece that ends between two words must keep its last space. A
    // comma and a new QStringLiteral start another paragraph. Figures such as the 24 hours before
    // the alert on waiting operations are only words here: they follow no setting, and a change in
    // the application's behaviour must be copied by hand.
    document.sections = {
        { QStringLiteral("Objet"),
            { QStringLiteral("Zelvora est une application de gestion de boutique (caisse, stock, clients à crédit, "
                             "dépenses, tableau de bord multi-boutiques) éditée par Zelvora."),
                QStringLiteral("Les présentes conditions régissent son utilisation sur Android, iOS, Web et "
                               "Windows.") },
            {} },
        { QStringLiteral("Acceptation"),
            { QStringLiteral("En créant un compte, vous acceptez les présentes conditions ainsi que notre Politique "
                             "de confidentialité."),
                QStringLiteral("Si vous n'êtes pas d'accord avec ces conditions, vous ne devez pas utiliser le "
                               "service.") },
            {} },
        { QStringLiteral("Votre compte"),
            { QStringLiteral("Vous êtes responsable de la confidentialité de votre mot de passe et de toute "
                             "activité réalisée depuis votre compte."),
                QStringLiteral("Le propriétaire d'une organisation (rôle « OWNER ») est responsable des comptes des "
                               "membres de son équipe qu'il invite (gérant, employé) et des permissions qu'il leur "
                               "accorde.") },
            {} },
        { QStringLiteral("Vos données vous appartiennent"),
            { QStringLiteral("Les données que vous saisissez (catalogue, ventes, clients, dépenses) vous "
                             "appartiennent."),
                QStringLiteral("Nous les hébergeons et les traitons uniquement pour vous fournir le service, comme "
                               "le décrit notre Politique de confidentialité, et jamais à d'autres fins sans votre "
                               "consentement.") },
            {} },
        { QStringLiteral("Mode hors connexion"),
            { QStringLiteral("L'application fonctionne sans connexion Internet : vos actions sont enregistrées sur "
                             "l'appareil puis synchronisées automatiquement dès que la connexion revient."),
                QStringLiteral("Une opération créée hors connexion et jamais synchronisée (par exemple si l'appareil "
                               "est perdu ou cassé avant) peut être définitivement perdue. C'est pourquoi "
                               "l'application vous alerte si des opérations restent en attente depuis plus de 24 "
                               "heures pour vous inviter à synchroniser au plus vite.") },
            {} },
        { QStringLiteral("Disponibilité du service"),
            { QStringLiteral("Nous nous efforçons d'assurer un service disponible en continu, sans pouvoir le "
                             "garantir de façon absolue (maintenance, incident technique, cas de force majeure)."),
                QStringLiteral("Le mode hors connexion limite l'effet d'une interruption sur votre caisse.") },
            {} },
        { QStringLiteral("Résiliation"),
            { QStringLiteral("Vous pouvez cesser d'utiliser le service et demander la suppression de votre compte "
                             "à tout moment."),
                QStringLiteral("Un compte peut être suspendu ou fermé en cas d'utilisation frauduleuse ou de "
                               "manquement manifeste aux présentes conditions.") },
            {} },
        { QStringLiteral("Responsabilité"),
            { QStringLiteral("Zelvora est un outil de gestion : l'application ne remplace pas un conseiller "
                             "juridique, comptable ou financier."),
                QStringLiteral("Les suggestions du module « Conseils » sont données à titre indicatif ; la décision "
                               "vous appartient toujours."),
                QStringLiteral("Dans les limites permises par la loi applicable, nous ne sommes pas responsables des "
                               "pertes commerciales indirectes.") },
            {} },
        { QStringLiteral("Droit applicable"),
            { QStringLiteral("Ces conditions sont soumises au droit camerounais."),
                QStringLiteral("Tout litige relatif à leur interprétation ou à leur exécution relève de la "
                               "compétence exclusive ")
                    + tribunaux + QLatin1Char('.'),
                QStringLiteral("Si vous résidez dans un autre pays, vous conservez les droits impératifs que vous "
                               "accorde la loi de votre pays de résidence.") },
            {} },
        { QStringLiteral("Modifications"),
            { QStringLiteral("Ces conditions peuvent évoluer avec le service ou la réglementation. La date de la "
                             "dernière mise à jour figure en haut de ce document.") },
            {} },
        { QStringLiteral("Contact"),
            { ecrivezNous(contacts, QStringLiteral("Pour toute question sur ces conditions")) }, {} },
    };
    return document;
}

// The contacts reach three sentences here: the one ecrivezNous makes in the first section, then
// effacement and exercer. The court seat is not used, so changing it leaves this text as it is.
LegalDocument politiqueConfidentialitePour(const LegalContacts& contacts)
{
    const QString moyens = moyensDeContact(contacts);
    // With an e-mail only, the sentence ends “en nous écrivant par e-mail à …” and the full stop.
    // Without the test, an empty moyens would leave it hanging at “en nous écrivant .”. It closes
    // the section on the merchants' group.
    const QString effacement = moyens.isEmpty()
        ? QStringLiteral("Vous pouvez aussi demander l'effacement complet de ces informations à l'éditeur de Zelvora.")
        : QStringLiteral("Vous pouvez aussi demander l'effacement complet de ces informations en nous écrivant ")
            + moyens + QLatin1Char('.');
    // ecrivezNous cannot make this sentence, because it stops right after the contact, whereas
    // this one goes on with “en précisant votre demande”; the piece after the contact therefore
    // starts with its own space. Both forms promise the same reply, so a change to that promise
    // has to be made twice.
    const QString exercer = moyens.isEmpty()
        ? QStringLiteral("Pour exercer ces droits, adressez votre demande à l'éditeur de Zelvora ; nous vous "
                         "répondrons dans les meilleurs délais.")
        : QStringLiteral("Pour exercer ces droits, écrivez-nous ") + moyens
            + QStringLiteral(" en précisant votre demande ; nous vous répondrons dans les meilleurs délais.");

    LegalDocument document;
    document.title = QStringLiteral("Politique de confidentialité");
    // Independent of the date in the terms of use: only the document whose wording changes needs a
    // new one.
    document.lastUpdated = QStringLiteral("12 octobre 2026");
    // Here the second list is used too: a paragraph ending in a colon introduces it, and sections
    // made only of paragraphs leave it empty. The points on sharing and on rights each form one
    // running sentence, with semicolons and a full stop on the last, so a point added at the end
    // takes over the full stop. The points on collected data and on purposes are separate
    // sentences. Statements such as the 12 months without contact, HTTPS or BCrypt describe
    // behaviour that this code does not enforce, so they must be kept in step with it by hand.
    document.sections = {
        { QStringLiteral("Qui est responsable de vos données"),
            { QStringLiteral("Zelvora (« nous ») est responsable du traitement des données personnelles décrites "
                             "ici, dans le cadre de l'application Zelvora de gestion de boutique (caisse, stock, "
                             "clients, dépenses, tableau de bord)."),
                ecrivezNous(contacts, QStringLiteral("Pour toute question sur vos données")) },
            {} },
        { QStringLiteral("Les données que nous collectons"),
            { QStringLiteral("Nous ne collectons que les données nécessaires au service :") },
            { QStringLiteral("Votre compte : prénom, nom, adresse e-mail ou numéro de téléphone (l'un des deux), "
                             "votre rôle dans l'organisation (propriétaire, gérant, employé). Votre mot de passe "
                             "n'est jamais conservé en clair."),
                QStringLiteral("Votre boutique : nom, devise, fuseau horaire, secteur d'activité, logo, numéro "
                               "d'immatriculation et les informations imprimées sur vos tickets."),
                QStringLiteral("Les clients de votre boutique : nom, téléphone et les champs facultatifs que vous "
                               "remplissez (adresse, note…). Vous les saisissez vous-même et en répondez auprès de "
                               "vos clients."),
                QStringLiteral("Votre activité commerciale : ventes, mouvements de stock, dépenses, crédits clients "
                               "et remboursements, toujours rattachés à votre boutique et jamais partagés entre "
                               "organisations."),
                QStringLiteral("Les photos facultatives (logo de la boutique, produit, justificatif de dépense, "
                               "fiche client), uniquement si vous les ajoutez."),
                QStringLiteral("Le journal d'activité (qui a fait quoi et quand, par exemple le changement de rôle "
                               "d'un employé), visible uniquement par le propriétaire de l'organisation."),
                QStringLiteral("Des données techniques minimales : l'adresse IP au moment d'une requête, utilisée "
                               "seulement pour limiter les tentatives de connexion abusives et jamais conservée "
                               "longtemps, et le jeton de notification de l'appareil lorsque les notifications sont "
                               "activées.") } },
        { QStringLiteral("Pourquoi nous utilisons vos données"),
            { QStringLiteral("Chaque traitement repose sur une base précise :") },
            { QStringLiteral("L'exécution du contrat : faire fonctionner la caisse, le stock, la gestion des "
                             "clients et le tableau de bord."),
                QStringLiteral("L'intérêt légitime : sécuriser les comptes en limitant les tentatives de connexion, "
                               "isoler strictement les données de chaque organisation, établir des statistiques "
                               "d'usage globales et anonymisées, jamais individuelles."),
                QStringLiteral("Le consentement : les rappels de paiement envoyés par WhatsApp aux clients du "
                               "commerçant, uniquement sur son action et jamais automatiquement ; les notifications "
                               "push."),
                QStringLiteral("L'obligation légale : conserver certaines données comptables pendant la durée "
                               "exigée par la réglementation.") } },
        { QStringLiteral("Avec qui vos données sont partagées"),
            { QStringLiteral("Nous ne vendons jamais vos données. Elles ne sont partagées qu'avec :") },
            { QStringLiteral("l'hébergeur technique de nos serveurs et de notre base de données, tenu à la "
                             "confidentialité ;"),
                QStringLiteral("les autorités compétentes, lorsque la loi l'exige.") } },
        { QStringLiteral("Combien de temps nous conservons vos données"),
            { QStringLiteral("Vos données sont conservées tant que votre compte est actif. Après la fermeture du "
                             "compte, elles ne sont gardées que le temps exigé par nos obligations légales "
                             "(notamment comptables), puis supprimées ou anonymisées.") },
            {} },
        { QStringLiteral("Si vous demandez à rejoindre notre groupe de commerçants"),
            { QStringLiteral("Lorsque vous demandez à rejoindre notre groupe WhatsApp de commerçants au moyen d'un "
                             "formulaire, nous recueillons votre prénom, votre numéro WhatsApp, votre type de "
                             "commerce, votre ville et la page ou le support (un prospectus, par exemple) qui vous "
                             "a conduit jusqu'à nous."),
                QStringLiteral("Ces informations servent à vous admettre dans le groupe, à vous aider à installer et "
                               "à prendre en main l'application, et à vous écrire à son sujet sur WhatsApp. Ce "
                               "traitement repose sur le consentement que vous donnez en cochant la case du "
                               "formulaire."),
                QStringLiteral("Votre numéro est visible des autres membres du groupe ; rien d'autre n'est "
                               "partagé."),
                QStringLiteral("Si vous créez ensuite un compte, votre numéro y est rattaché afin de vous proposer "
                               "une aide adaptée. Aucun message ne rapporte jamais ce que vous faites dans "
                               "l'application."),
                QStringLiteral("Ces informations sont conservées dans une base de données chez notre prestataire "
                               "technique. Si vous ne créez pas de compte et que nous n'avons plus eu aucun échange "
                               "avec vous pendant 12 mois, nous supprimons ces informations."),
                QStringLiteral("Répondez STOP à l'un de nos messages : nous ne vous écrirons plus jamais. Nous ne "
                               "gardons alors que votre numéro, pour ne plus vous écrire, et il peut lui aussi être "
                               "effacé sur simple demande."),
                effacement },
            {} },
        { QStringLiteral("Comment nous protégeons vos données"),
            { QStringLiteral("Votre mot de passe n'est jamais stocké en clair : il est haché (BCrypt) avant tout "
                             "enregistrement, y compris pour nous."),
                QStringLiteral("Les échanges entre l'application et nos serveurs sont chiffrés (HTTPS), et "
                               "l'isolation entre organisations est stricte et vérifiée à chaque requête. Le mode "
                               "hors connexion, indispensable à l'application, garde une copie temporaire des "
                               "données sur l'appareil jusqu'à leur synchronisation : protégez donc votre appareil "
                               "(code PIN, empreinte digitale).") },
            {} },
        { QStringLiteral("Vos droits"),
            { QStringLiteral("Conformément aux principes du RGPD et, selon votre pays, aux règles locales de "
                             "protection des données, vous disposez des droits suivants :") },
            { QStringLiteral("droit d'accès : obtenir une copie des données que nous détenons sur vous ;"),
                QStringLiteral("droit de rectification : la plupart de vos données peuvent être corrigées "
                               "directement dans l'application ;"),
                QStringLiteral("droit à l'effacement : supprimer votre compte et vos données, sous réserve des "
                               "obligations légales de conservation ;"),
                QStringLiteral("droit à la portabilité : recevoir vos données dans un format exploitable ;"),
                QStringLiteral("droit d'opposition et de retrait du consentement, à tout moment, pour les traitements "
                               "fondés sur le consentement.") } },
        { QStringLiteral("Exercer vos droits"),
            { exercer,
                QStringLiteral("Si vous êtes commerçant et conservez des données sur vos propres clients, c'est à "
                               "vous de répondre à leurs demandes, avec les outils de l'application (modifier ou "
                               "désactiver une fiche client).") },
            {} },
        { QStringLiteral("Transferts internationaux"),
            { QStringLiteral("Selon l'hébergement retenu, vos données peuvent être stockées dans un autre pays. "
                             "L'hébergeur choisi offre des garanties de sécurité équivalentes, quel que soit le "
                             "pays.") },
            {} },
        { QStringLiteral("Modifications de cette politique"),
            { QStringLiteral("Cette politique peut être mise à jour avec l'évolution du service ou de la "
                             "réglementation. La date de la dernière mise à jour figure en haut du document, et "
                             "toute modification importante vous est signalée dans l'application.") },
            {} },
    };
    return document;
}

const LegalDocument& conditionsUtilisation()
{
    // Built at the first call and kept until the program ends, so callers can hold on to the
    // reference and later calls build nothing. C++ initialises a static local once, even if two
    // threads arrive together. The contacts are read at that moment and not again; a document with
    // other contacts must come from conditionsUtilisationPour.
    static const LegalDocument document = conditionsUtilisationPour(LegalContacts::fromBuild());
    return document;
}

const LegalDocument& politiqueConfidentialite()
{
    // A separate object with its own first call: asking for the terms of use does not build this
    // one, nor the reverse. Both read the contacts through fromBuild, so they name the same e-mail
    // and postal address.
    static const LegalDocument document = politiqueConfidentialitePour(LegalContacts::fromBuild());
    return document;
}
