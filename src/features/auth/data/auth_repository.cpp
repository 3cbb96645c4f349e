/*
 * Turns sign-up, sign-in, identity and password actions into server calls, and keeps the session
 * store in step with the answers. Signing in and the single-call sign-up both end in saveSession;
 * the two-call sign-up gets there through login. refreshIdentity writes to the store only when the
 * server's identity differs from the stored one. logout depends on its order: push removal starts,
 * the local copies are purged, the removal is awaited, and the session is cleared last.
 */
#include "features/auth/data/auth_repository.h"

#include "core/local_db/database_error.h"
#include "core/network/api_client.h"
#include "core/network/reponse_serveur.h"
#include "core/push/push_notification_service.h"
#include "core/session/session_store.h"
#include "core/validation/champs_json.h"
#include "core/validation/phone_format.h"
#include "core/validation/record_fields.h"
#include "features/catalog/data/catalog_repository.h"
#include "features/customer/data/customer_repository.h"
#include "features/invoice/data/invoice_settings_repository.h"
#include "features/shop/data/shop_repository.h"
#include "platform/errors/app_errors.h"

#include <QDebug>
#include <QJsonObject>
namespace {

// The copies that belong to the signed-in user: the staff's own figures (attendance, advances, commissions,
// leave, pay) and the figures only owners and managers read (dashboards, trends, evening summaries,
// forecasts, monthly statements), with the note of their last warm-up, so that the next user's are warmed
// again. The money at hand an owner typed for the forecast is theirs, not a copy: it stays, under their id.
const QStringList& prefixesReserves()
{
    // purge hands each entry to removeByPrefix. The closing colon keeps families apart:
    // "monthly_statement:" does not cover "monthly_statements:", so both are listed. "leaves" has
    // no colon and also covers longer names that start with it. A new kind of per-user copy must
    // be added here, or it stays after sign-out.
    static const QStringList prefixes { QStringLiteral("attendance:"), QStringLiteral("salary-advances:"),
        QStringLiteral("commissions:"), QStringLiteral("leaves"), QStringLiteral("payroll:"),
        QStringLiteral("payslips-mine:"), QStringLiteral("payslip:"), QStringLiteral("dashboard:"),
        QStringLiteral("dashboard_consolidated:"), QStringLiteral("sales_trend:"), QStringLiteral("evening_summary:"),
        QStringLiteral("evening_summary_latest:"), QStringLiteral("cash-forecast:"),
        QStringLiteral("monthly_statements:"), QStringLiteral("monthly_statement:"), QStringLiteral("cache-warm:") };
    return prefixes;
}
// An absent value leaves its key out of the body, so the server never sees a null for it; a
// present but empty text is still sent.
void ajouterSiPresent(QJsonObject& body, const QString& key, const std::optional<QString>& value)
{
    if (value)
        body.insert(key, *value);
}

// The identity of the signed-in user as the server or the session holds it.
struct Identite
{
    std::optional<QString> email, phone, firstName, lastName, role;
    std::optional<bool> mayAdjustStock;
    bool droitNul = false; // "mayAdjustStock" sent as null: not granted
};

// An answer that names neither an e-mail nor a phone (every account has one) is not an identity, for
// example a maintenance notice answered with 200: it must not erase the stored one.
Identite identiteDe(const QJsonObject& json)
{
    // One of the two being a string is enough; a null or a number counts as missing.
    // refreshIdentity turns this exception into false, so the stored identity stays as it was.
    if (!json.value(QStringLiteral("email")).isString() && !json.value(QStringLiteral("phone")).isString())
        throw ArgumentError(QStringLiteral("Réponse inattendue du serveur : l'identité de l'utilisateur manque."));
    using namespace champs_json;
    using R = Identite;
    // mayAdjustStock is read twice, because an optional alone cannot tell a key sent as null from
    // a key left out; droitNul keeps that difference for refreshIdentity.
    static const QList<Champ<R>> champs { champ("email", &R::email), champ("phone", &R::phone),
        champ("firstName", &R::firstName), champ("lastName", &R::lastName), champ("role", &R::role),
        champ("mayAdjustStock", &R::mayAdjustStock),
        luPar("mayAdjustStock", &R::droitNul, [](const QJsonValue& v, const QString&) { return v.isNull(); }) };
    return lire(json, champs);
}

// A session as the server opens it.
struct OpenedSession
{
    QString accessToken, refreshToken, organizationId;
    std::optional<QString> userId, role, email, phone, firstName, lastName;
};

OpenedSession sessionFrom(const QJsonObject& json)
{
    using namespace champs_json;
    using R = OpenedSession;
    // The two tokens and the organisation are required, while the details about the user may be
    // missing from the answer.
    static const QList<Champ<R>> champs { requis("accessToken", &R::accessToken),
        requis("refreshToken", &R::refreshToken), requis("organizationId", &R::organizationId),
        champ("userId", &R::userId), champ("role", &R::role), champ("email", &R::email), champ("phone", &R::phone),
        champ("firstName", &R::firstName), champ("lastName", &R::lastName) };
    return lire(json, champs);
}

// Compared in the server's order of importance; the role and the right only when the answer carries them.
bool differe(const Identite& server, const Identite& stored)
{
    // The contact details and names are compared even when the answer lacks them: a stored phone
    // against an answer without one counts as a difference. A missing role does not.
    return server.email != stored.email || server.phone != stored.phone || server.firstName != stored.firstName
        || server.lastName != stored.lastName || (server.role && server.role != stored.role)
        || (server.mayAdjustStock && server.mayAdjustStock != stored.mayAdjustStock);
}

bool routeInconnue(const std::exception_ptr& failure)
{
    // An exception_ptr cannot be inspected directly, so it is rethrown and sorted by type. A 404
    // or 405 gives true; a 500, a request that got no response or any other exception gives false.
    try {
        std::rethrow_exception(failure);
    } catch (const HttpError& error) {
        return error.hasResponse() && (error.status() == 404 || error.status() == 405);
    } catch (...) {
        return false;
    }
}

} // namespace

// A repository is made here only when the caller lent none, and the reference binds to whichever
// exists. m_ownShops and m_ownCatalog must stay declared before m_shops and m_catalog: members are
// initialised in declaration order, and the references dereference the owned pointers. Whatever is
// lent, push included, must outlive this object.
AuthRepository::AuthRepository(ApiClient& api, SessionStore& session, ShopRepository* shops, CatalogRepository* catalog,
    PushNotificationService* push, DatabaseHelper& database, Clock& clock)
    : m_api(api),
      m_session(session),
      m_ownShops(shops ? nullptr : std::make_unique<ShopRepository>(api, session, database, clock)),
      m_ownCatalog(catalog ? nullptr : std::make_unique<CatalogRepository>(api, database)),
      m_shops(shops ? *shops : *m_ownShops),
      m_catalog(catalog ? *catalog : *m_ownCatalog),
      m_customers(std::make_unique<CustomerRepository>(api, database)),
      m_snapshots(database, clock),
      m_push(push)
{
}

// Defined here because unique_ptr needs the complete repository types to delete them, and the
// header only forward-declares them.
AuthRepository::~AuthRepository() = default;

// The parameters are taken by value so that they live in the coroutine's frame; a reference could
// dangle once the call suspends. If the request throws, the session store is not touched.
QCoro::Task<> AuthRepository::login(QString identifier, QString password)
{
    const QJsonObject body { { QStringLiteral("identifier"), identifier }, { QStringLiteral("password"), password } };
    auto sending = m_api.post(QStringLiteral("/api/auth/login"), QJsonValue(body));
    const ApiResponse response = co_await std::move(sending);
    auto saving = saveSession(response.data);
    co_await std::move(saving);
}

QCoro::Task<> AuthRepository::saveSession(QJsonValue answer)
{
    // Every key is read before anything is stored: a malformed answer leaves no partial session.
    const OpenedSession s = sessionFrom(objetDe(answer));
    // Most arguments share a type, so two swapped ones would still compile and be stored under the
    // wrong name.
    auto saving = m_session.saveSession(
        s.accessToken, s.refreshToken, s.organizationId, s.userId, s.role, s.email, s.phone, s.firstName, s.lastName);
    co_await std::move(saving);
}

QCoro::Task<> AuthRepository::registerAccount(RegistrationForm form)
{
    // Stripped in the form itself, so the single call, the two-call route and the sign-in that
    // ends it all use the same number.
    if (form.phone)
        form.phone = phoneSansSeparateurs(*form.phone);
    QJsonObject body {
        { QStringLiteral("organizationName"), form.organizationName },
        { QStringLiteral("shopName"), form.shopName },
        { QStringLiteral("currency"), form.currency },
        { QStringLiteral("timeZone"), form.timeZone },
        { QStringLiteral("firstName"), form.firstName },
        { QStringLiteral("lastName"), form.lastName },
        { QStringLiteral("password"), form.password },
    };
    ajouterSiPresent(body, QStringLiteral("businessSector"), form.businessSector);
    ajouterSiPresent(body, QStringLiteral("email"), form.email);
    ajouterSiPresent(body, QStringLiteral("phone"), form.phone);

    // co_await is not allowed inside a catch handler, so the failure is kept here and the fallback
    // runs after the handler has ended.
    std::exception_ptr failure;
    try {
        auto sending = m_api.post(QStringLiteral("/api/auth/register"), QJsonValue(body));
        const ApiResponse response = co_await std::move(sending);
        auto saving = saveSession(response.data);
        co_await std::move(saving);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // Only an unknown route leads to the second attempt. After a 500 or a lost connection the
    // server may already have created the account, and trying again could create a second
    // organisation.
    if (!routeInconnue(failure))
        std::rethrow_exception(failure);
    auto fallback = registerEnDeuxAppels(std::move(form));
    co_await std::move(fallback);
}

QCoro::Task<> AuthRepository::registerEnDeuxAppels(RegistrationForm form)
{
    QJsonObject organization {
        { QStringLiteral("organizationName"), form.organizationName },
        { QStringLiteral("shopName"), form.shopName },
        { QStringLiteral("currency"), form.currency },
        { QStringLiteral("timeZone"), form.timeZone },
    };
    ajouterSiPresent(organization, QStringLiteral("businessSector"), form.businessSector);
    auto creating = m_api.post(QStringLiteral("/api/organizations"), QJsonValue(organization));
    const ApiResponse created = co_await std::move(creating);
    const QString organizationId
        = champs::texte(objetDe(objetDe(created.data).value(QStringLiteral("organization"))), QStringLiteral("id"));

    QJsonObject owner {
        { QStringLiteral("organizationId"), organizationId },
        { QStringLiteral("firstName"), form.firstName },
        { QStringLiteral("lastName"), form.lastName },
        { QStringLiteral("password"), form.password },
    };
    ajouterSiPresent(owner, QStringLiteral("email"), form.email);
    ajouterSiPresent(owner, QStringLiteral("phone"), form.phone);
    auto registering = m_api.post(QStringLiteral("/api/auth/register-owner"), QJsonValue(owner));
    co_await std::move(registering);

    // The e-mail is preferred when both are given; a form with only a phone signs in with the
    // stripped number.
    auto signingIn = login(form.email ? *form.email : form.phone.value_or(QString()), form.password);
    co_await std::move(signingIn);
}

// False means either that nothing changed or that something failed: errors from the request, the
// parsing and the session store all end in the catch below.
QCoro::Task<bool> AuthRepository::refreshIdentity()
{
    try {
        auto reading = m_api.get(QStringLiteral("/api/me"));
        const ApiResponse response = co_await std::move(reading);
        Identite server = identiteDe(objetDe(response.data));
        Identite stored;
        auto email = m_session.email();
        stored.email = co_await std::move(email);
        auto phone = m_session.phone();
        stored.phone = co_await std::move(phone);
        auto firstName = m_session.firstName();
        stored.firstName = co_await std::move(firstName);
        auto lastName = m_session.lastName();
        stored.lastName = co_await std::move(lastName);
        auto role = m_session.role();
        stored.role = co_await std::move(role);
        auto mayAdjustStock = m_session.mayAdjustStock();
        stored.mayAdjustStock = co_await std::move(mayAdjustStock);
        // A right the device holds ends when the server no longer grants it.
        if (server.droitNul && stored.mayAdjustStock == true)
            server.mayAdjustStock = false;
        // With a stored right of true, a null from the server has just become false, and false
        // against true is a difference to save. With a stored false or nothing stored, the null
        // stays an empty optional and the right is not compared.
        if (!differe(server, stored))
            co_return false;
        auto updating = m_session.updateIdentity(
            server.email, server.firstName, server.lastName, server.mayAdjustStock, server.phone, server.role);
        co_await std::move(updating);
        co_return true;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<> AuthRepository::purge()
{
    auto shops = m_shops.clearLocalCache();
    co_await std::move(shops);
    auto productPhotos = m_catalog.clearPhotoCache();
    co_await std::move(productPhotos);
    m_catalog.oublierLesRelectures();
    auto customerPhotos = m_customers->clearPhotoCache();
    co_await std::move(customerPhotos);
    // Called on the class with this object's snapshot cache, so no InvoiceSettingsRepository has
    // to be built for the purge.
    auto invoices = InvoiceSettingsRepository::oublierSurCeTelephone(m_snapshots);
    co_await std::move(invoices);
    // Never outlive the session.
    for (const QString& prefixe : prefixesReserves()) {
        auto removing = m_snapshots.removeByPrefix(prefixe);
        co_await std::move(removing);
    }
}

QCoro::Task<> AuthRepository::logout()
{
    // Started first and awaited last: the removal request still carries the session's token.
    std::optional<QCoro::Task<>> unregistering;
    // A QCoro task starts running when it is created, so the removal is under way before the purge
    // begins; the optional only holds it until it is awaited. Without a push service it stays
    // empty.
    if (m_push)
        unregistering.emplace(m_push->desinscrireCetAppareil());

    // A failed purge must not keep the user signed in: the exception is kept, logged, and the
    // sign-out goes on.
    std::exception_ptr failure;
    try {
        auto purging = purge();
        co_await std::move(purging);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        qDebug().noquote() << QStringLiteral("Purge locale incomplète à la déconnexion : ") + texteDeJournal(failure);

    if (unregistering)
        co_await std::move(*unregistering);
    // Comes after the push removal has ended, since that request needs the token. It stands
    // outside the try, so a failure of the store reaches the caller.
    auto clearing = m_session.clear();
    co_await std::move(clearing);
}

// Only asks the server: this device's session and local copies are not touched here.
QCoro::Task<> AuthRepository::logoutAllDevices()
{
    auto sending = m_api.post(QStringLiteral("/api/me/logout-all-devices"));
    co_await std::move(sending);
}

// The answer's content is not read; returning without an exception is the only sign of success.
QCoro::Task<> AuthRepository::requestPasswordReset(QString identifier)
{
    const QJsonObject body { { QStringLiteral("identifier"), identifier } };
    auto sending = m_api.post(QStringLiteral("/api/auth/forgot-password"), QJsonValue(body));
    co_await std::move(sending);
}

// No session is stored from the answer, so signing in with the new password takes a separate
// login.
QCoro::Task<> AuthRepository::resetPasswordWithCode(QString code, QString identifier, QString newPassword)
{
    const QJsonObject body { { QStringLiteral("identifier"), identifier }, { QStringLiteral("code"), code },
        { QStringLiteral("newPassword"), newPassword } };
    auto sending = m_api.post(QStringLiteral("/api/auth/reset-password"), QJsonValue(body));
    co_await std::move(sending);
}

// The stored session is left as it is, and a failed request reaches the caller as an exception.
QCoro::Task<> AuthRepository::changePassword(QString currentPassword, QString newPassword)
{
    const QJsonObject body { { QStringLiteral("currentPassword"), currentPassword },
        { QStringLiteral("newPassword"), newPassword } };
    auto sending = m_api.post(QStringLiteral("/api/me/password"), QJsonValue(body));
    co_await std::move(sending);
}
