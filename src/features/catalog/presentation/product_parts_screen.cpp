/*
 * Lets a shop split a product into parts, then manage those parts one at a time. The screen reads
 * the parts through the catalogue repository; with none it shows a form that declares them,
 * otherwise a list of cards whose tap opens a sheet of actions. render() picks the view from
 * m_loading and m_parts, so state is changed first and render() called after. An action asks for
 * what it needs in a dialog, calls the repository, reloads and reports in a snack bar.
 * chargementTermine and actionTerminee tell listeners that a load or an action has ended.
 */
#include "features/catalog/presentation/product_parts_screen.h"

#include "core/formatting/money_format.h"
#include "core/network/http_error.h"
#include "core/network/offline_guard.h"
#include "core/validation/nombre_saisi.h"
#include "design/app_icons.h"
#include "design/app_style.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/presentation/product_records_list.h"
#include "features/inventory/data/inventory_providers.h"
#include "platform/errors/app_errors.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/form.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/stock_correction_dialog.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/text_form_field.h"
#include "shared/widgets/tuile_avatar.h"
#include "shared/widgets/verifier_le_droit_de_corriger.h"
#include "shared/widgets/zone_defilante.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

namespace {

QLabel* petit(const QString& text)
{
    auto* label = wrappingLabel(text);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::onSurfaceVariant.name()));
    return label;
}

// The size is relative to the label's own font, so a title follows the application's base size.
QLabel* titreParties(const QString& text)
{
    auto* label = wrappingLabel(text);
    QFont bold = scaledFont(label->font(), 1.1);
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// A refusal the user can act on: the server's words or the repository's sentence; none for the rest.
std::optional<QString> messageDeRefus(const std::exception_ptr& failure, const QString& fallback)
{
    // `failure` must hold an exception, as rethrowing a null pointer is undefined; the callers
    // come here only after a catch has filled it.
    try {
        std::rethrow_exception(failure);
    } catch (const HttpError& error) {
        // Without a response there are no server words to show: control leaves the try block and
        // ends at the empty result.
        if (error.hasResponse())
            return serverMessageOr(failure, fallback);
    } catch (const StateError& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
    }
    // Each caller decides what none means: enregistrer() puts its general sentence in its place,
    // while appeler() and corrigerStock() show nothing.
    return std::nullopt;
}

} // namespace

// Fills the form from `part`, waits for the dialog to close and returns what the save handler put
// aside. The part and the texts are taken by value because the coroutine is still running after
// the caller's expression has ended. Nothing is stored here: modifier() sends the result to the
// repository.
QCoro::Task<std::optional<ChangementDeMorceau>> DialogueModification::show(
    QWidget* context, ProductPart part, QString currency, QString productName)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    auto* dialog = new AppDialog(QStringLiteral("Modifier le morceau"));
    dialog->setObjectName(QStringLiteral("dialogue-morceau"));
    // Appends a filled input to the dialog's content, so the order of the calls below is the order
    // on screen. The quantity's hint is added between two calls for that reason.
    auto field = [dialog](const QString& label, const QString& key, const QString& text) {
        auto* f = new TextFormField(label);
        f->setObjectName(key);
        f->setText(text);
        dialog->content()->addWidget(f);
        return f;
    };
    TextFormField* name = field(QStringLiteral("Nom du morceau"), QStringLiteral("morceau-nom"), part.name);
    TextFormField* price = field(QStringLiteral("Prix seul (") + deviseEcrite(currency) + QLatin1Char(')'),
        QStringLiteral("morceau-prix"), formatAmountForInput(part.salePrice));
    TextFormField* perUnit = field(QStringLiteral("Combien par ") + productName + QStringLiteral(" complet ?"),
        QStringLiteral("morceau-par-unite"), formatQuantity(part.quantityPerUnit));
    dialog->content()->addWidget(petit(QStringLiteral("Un, sauf exception (ex. deux piles).")));
    TextFormField* code = field(
        QStringLiteral("Code-barres — facultatif"), QStringLiteral("morceau-code"), part.barcode.value_or(QString()));
    auto* error = new QLabel;
    error->setObjectName(QStringLiteral("morceau-erreur"));
    setTextColor(error, AppColors::error);
    error->hide();
    dialog->content()->addWidget(error);
    QPushButton* cancel = dialog->addButton(QStringLiteral("Annuler"));
    QPushButton* save = dialog->addButton(QStringLiteral("Enregistrer"), true);
    save->setObjectName(QStringLiteral("morceau-enregistrer"));
    // Closing without a value reads as false after the await, so a cancelled form gives none.
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog); });
    // Shared by the save handler, which fills it, and the coroutine, which reads it once the
    // dialog has closed. The handler captures by copy, so a plain struct would be a separate
    // object and the coroutine would never see the typed values.
    auto change = std::make_shared<ChangementDeMorceau>();
    QObject::connect(save, &QPushButton::clicked, dialog, [=] {
        const QString nom = name->text().trimmed();
        const std::optional<double> prix = lireNombreSaisi(price->text());
        const std::optional<double> parUnite = lireNombreSaisi(perUnit->text());
        // The checks stop at the first refusal, so one message shows at a time, and each number is
        // tested for presence before it is dereferenced.
        QString refus;
        if (nom.isEmpty())
            refus = QStringLiteral("Le nom est obligatoire.");
        else if (!prix || *prix <= 0)
            refus = QStringLiteral("Entrez un prix valide.");
        else if (!parUnite || *parUnite <= 0)
            refus = QStringLiteral("Un ") + productName + QStringLiteral(" complet contient au moins un ")
                + name->text().toLower() + QLatin1Char('.');
        // A refusal leaves the dialog open with everything typed; only input that passes every
        // check reaches the close with true.
        if (!refus.isEmpty()) {
            error->setText(refus);
            error->show();
            return;
        }
        // The braces below fill ChangementDeMorceau in its declared order: code, name, quantity
        // per unit, price. The last two are both doubles, so swapping them would still compile. A
        // blank code becomes none, which is how a barcode is removed in the form.
        const QString barcode = code->text().trimmed();
        *change = { barcode.isEmpty() ? std::nullopt : std::optional(barcode), nom, *parUnite, *prix };
        Navigator::of(dialog)->close(dialog, true);
    });
    auto result = navigator->showDialog(dialog);
    if (!(co_await std::move(result)).toBool())
        co_return std::nullopt;
    co_return *change;
}

ProductPartsScreen::ProductPartsScreen(ProviderContainer& container, Shop shop, Product product, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop)), m_product(std::move(product))
{
    setObjectName(QStringLiteral("product-parts-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBar(m_product.name + QStringLiteral(" en morceaux")));
    m_bodyLayout = new QVBoxLayout;
    layout->addLayout(m_bodyLayout, 1);
    // m_loading starts true, so this first call shows the loading body; it needs m_bodyLayout to
    // be in place.
    render();
    // Puts the reads off until the event loop runs, when the constructor has returned and its
    // caller has had time to connect to the signals. Neither coroutine is awaited: the parts do
    // not wait for the barcodes, which serve only the form's duplicate check.
    QTimer::singleShot(0, this, [this] {
        load();
        lireLesCodesDesAutresMorceaux();
    });
}

// Sets m_parts only after a complete read, so a failure keeps the parts already held. It does not
// draw; load() hands over render() separately for that.
QCoro::Task<> ProductPartsScreen::lireLeCache()
{
    const ScreenGuard guard(this);
    try {
        auto reading = m_container.read(catalogRepositoryProvider).localParts(m_product.id);
        const QList<ProductPart> parts = co_await guard(reading);
        m_parts = parts;
    } catch (const std::exception&) {
    }
}

// Leaves the reading, the loading flag and the drawing to afficherPuisRafraichir. m_loading goes
// by address because no method of this screen sets it directly. One more render follows when a
// refresh is reported, and chargementTermine comes in both cases. It runs again after a successful
// change to a part, so listeners can receive the signal several times.
QCoro::Task<> ProductPartsScreen::load()
{
    const ScreenGuard guard(this);
    auto loading = afficherPuisRafraichir(
        this, m_container.read(catalogRepositoryProvider), m_shop.id, true, [this] { return lireLeCache(); },
        &m_loading, [this] { render(); });
    const bool refreshed = co_await guard(loading);
    if (refreshed)
        render();
    emit chargementTermine();
}

// Maps each trimmed part barcode in the shop's local products to a text naming its holder: code
// "123" on the part Cordon of the product Lampe gives "123" -> "Cordon (Lampe)". When two parts
// carry the same code, the later one replaces the earlier. Only the codes of parts are collected,
// not the products' own.
QCoro::Task<> ProductPartsScreen::lireLesCodesDesAutresMorceaux()
{
    const ScreenGuard guard(this);
    QHash<QString, QString> codes;
    try {
        auto reading = m_container.read(catalogRepositoryProvider).localProducts(m_shop.id, true);
        for (const Product& p : co_await guard(reading))
            for (const ProductPart& part : p.parts)
                if (part.barcode && !part.barcode->trimmed().isEmpty())
                    codes.insert(part.barcode->trimmed(), part.name + QStringLiteral(" (") + p.name + QLatin1Char(')'));
    } catch (const std::exception&) {
        // Drops a half-filled map, so after a failure refusDuCode() compares the form's rows only
        // among themselves.
        codes.clear();
    }
    m_autresCodes = codes;
}

void ProductPartsScreen::snack(const QString& text)
{
    // With no navigator above the screen the message is dropped.
    if (Navigator* navigator = Navigator::of(this))
        navigator->showSnackBar({ text, {}, {}, 4000 });
}

// Returns the error for the barcode of one form row, empty when it is blank or free. `row` is an
// index from 0, while the message counts from 1: with "123" in the first two rows, row 0 answers
// "morceau 2" and row 1 answers "morceau 1". Codes are trimmed on both sides, as are the keys of
// m_autresCodes.
QString ProductPartsScreen::refusDuCode(int row) const
{
    const QString code = m_rows.at(row).barcode->text().trimmed();
    if (code.isEmpty())
        return {};
    for (int other = 0; other < m_rows.size(); ++other)
        if (other != row && m_rows.at(other).barcode->text().trimmed() == code)
            return QStringLiteral("Même code que le morceau ") + QString::number(other + 1);
    if (m_autresCodes.contains(code))
        return QStringLiteral("Déjà utilisé par « ") + m_autresCodes.value(code) + QStringLiteral(" »");
    return {};
}

// Appends one part to the declaration form and records its three inputs in m_rows. The number n
// comes from the size of m_rows and also ends the object names, so the third row has
// "morceau-nom-3".
void ProductPartsScreen::addRow()
{
    const int n = int(m_rows.size()) + 1;
    auto* block = new QWidget;
    auto* l = new QVBoxLayout(block);
    l->setContentsMargins(0, 0, 0, 0);
    auto* line = new QHBoxLayout;
    auto* name = new TextFormField(QStringLiteral("Morceau ") + QString::number(n));
    name->setObjectName(QStringLiteral("morceau-nom-") + QString::number(n));
    name->edit()->setPlaceholderText(n == 1 ? QStringLiteral("Boîtier") : QStringLiteral("Cordon"));
    auto* price = new TextFormField(QStringLiteral("Prix (") + deviseEcrite(m_shop.currency) + QLatin1Char(')'));
    price->setObjectName(QStringLiteral("morceau-prix-") + QString::number(n));
    auto* barcode = new TextFormField(QStringLiteral("Code-barres — facultatif"));
    barcode->setObjectName(QStringLiteral("morceau-code-") + QString::number(n));
    // The name and price validators look at each other's field so that a row left blank in both
    // passes and can be skipped by enregistrer(). A price of 500 without a name gives "Nom
    // manquant."; a name with a price of 0 gives "Prix ?".
    name->setValidator([price](const QString& t) {
        return t.trimmed().isEmpty() && !price->text().trimmed().isEmpty() ? QStringLiteral("Nom manquant.")
                                                                           : QString();
    });
    price->setValidator([name](const QString& t) {
        if (name->text().trimmed().isEmpty() && t.trimmed().isEmpty())
            return QString();
        const std::optional<double> value = lireNombreSaisi(t);
        return !value || *value <= 0 ? QStringLiteral("Prix ?") : QString();
    });
    // The index stays right because rows are only appended, or all cleared together; removing a
    // single row would make the later validators check the wrong one.
    const int index = n - 1;
    barcode->setValidator([this, index](const QString&) { return refusDuCode(index); });
    line->addWidget(name, 2);
    line->addWidget(price, 1);
    l->addLayout(line);
    l->addWidget(barcode);
    m_rowsLayout->addWidget(block);
    m_rows.append({ name, price, barcode });
}

// Builds the form and sets the members through which render() and enregistrer() reach it. The
// widget is returned unplaced; render() puts it in the layout and keeps it in m_declaration.
QWidget* ProductPartsScreen::buildDeclaration()
{
    auto* screen = new QWidget;
    auto* outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    m_form = new Form;
    auto* f = new QVBoxLayout(m_form);
    f->setContentsMargins(16, 16, 16, 16);
    f->addWidget(titreParties(QStringLiteral("De quoi se compose un « ") + m_product.name + QStringLiteral(" » ?")));
    f->addWidget(
        petit(QStringLiteral("Donnez un nom et un prix à chaque morceau. C’est le prix auquel vous le vendez SEUL.")));
    m_rowsLayout = new QVBoxLayout;
    f->addLayout(m_rowsLayout);
    // Must come after m_rowsLayout is set and before addRow(), which numbers from the size of
    // m_rows: entries left from an earlier form would shift the numbers and point to widgets of
    // that form. Two rows are opened because enregistrer() refuses fewer than two parts.
    m_rows.clear();
    addRow();
    addRow();
    auto* more = new QPushButton(QStringLiteral("Ajouter un morceau"));
    more->setObjectName(QStringLiteral("ajouterMorceau"));
    more->setFlat(true);
    connect(more, &QPushButton::clicked, this, [this] { addRow(); });
    f->addWidget(more, 0, Qt::AlignLeft);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    f->addWidget(divider);
    // The count typed below is not added to the present stock: with 5 in stock and 3 typed, each
    // part is sent with 3.
    if (m_product.currentStock > 0) {
        auto* warning
            = new QLabel(QStringLiteral("Ce produit compte aujourd’hui ") + formatQuantity(m_product.currentStock)
                + QStringLiteral(
                    " en stock. Ce nombre sera REMPLACÉ par celui que vous entrez ci-dessous : la marchandise se "
                    "compte désormais dans les morceaux."));
        warning->setWordWrap(true);
        warning->setStyleSheet(QStringLiteral("background: %1; color: #ED6C02; border-radius: 8px; padding: 8px;")
                                   .arg(AppColors::offlineBackground.name()));
        f->addWidget(warning);
    }
    f->addWidget(
        titreParties(QStringLiteral("Combien de « ") + m_product.name + QStringLiteral(" » COMPLETS avez-vous ?")));
    f->addWidget(
        petit(QStringLiteral("Comptez-les comme sur votre étagère. Chaque morceau recevra cette quantité — vous "
                             "pourrez la corriger ensuite. Tout ceci fonctionne sans réseau : l’enregistrement "
                             "partira tout seul au retour de la connexion.")));
    m_complets = new TextFormField(QStringLiteral("Nombre de ") + m_product.name + QStringLiteral(" complets"));
    m_complets->setObjectName(QStringLiteral("nombreComplets"));
    // Zero is accepted here, unlike in a price, as a shop may have no complete product left.
    m_complets->setValidator([](const QString& t) {
        const std::optional<double> value = lireNombreSaisi(t);
        return !value || *value < 0 ? QStringLiteral("Entrez un nombre (0 si vous n’en avez aucun).") : QString();
    });
    f->addWidget(m_complets);
    m_errorLabel = wrappingLabel();
    m_errorLabel->setObjectName(QStringLiteral("erreurMorceaux"));
    setTextColor(m_errorLabel, AppColors::error);
    m_errorLabel->hide();
    f->addWidget(m_errorLabel);
    f->addStretch(1);
    // Only the form scrolls; the save button is placed outside the scroll area and stays in view
    // however many rows are added.
    auto* scroll = zoneDefilante(m_form);
    outer->addWidget(scroll, 1);
    m_save = new LoadingFilledButton(QStringLiteral("Enregistrer les morceaux"), [this] { enregistrer(); });
    m_save->setObjectName(QStringLiteral("enregistrerMorceaux"));
    auto* bottom = new QWidget;
    auto* b = new QVBoxLayout(bottom);
    b->setContentsMargins(16, 8, 16, 16);
    b->addWidget(m_save);
    outer->addWidget(bottom);
    return screen;
}

// Leaves out what says nothing: a quantity of 1 per unit and a blank code. A part with 4 in stock,
// 2 per Lampe and the code 123 reads "4 en stock · 2 par Lampe · code 123". Used by both the cards
// and the action sheet.
QString ProductPartsScreen::sousTitre(const ProductPart& part) const
{
    QString text = formatQuantity(part.currentStock) + QStringLiteral(" en stock");
    if (part.quantityPerUnit != 1)
        text += QStringLiteral(" · ") + formatQuantity(part.quantityPerUnit) + QStringLiteral(" par ") + m_product.name;
    if (part.barcode && !part.barcode->trimmed().isEmpty())
        text += QStringLiteral(" · code ") + *part.barcode;
    return text;
}

// Built afresh from m_parts each time render() shows the list, so none of its widgets is kept in a
// member by this method.
QWidget* ProductPartsScreen::buildExisting()
{
    QList<QWidget*> rows;
    auto* summary = new Carte;
    summary->setObjectName(QStringLiteral("complets"));
    auto* line = new QHBoxLayout;
    line->addWidget(new TuileAvatar(appIcon(AppIcon::inventory, AppColors::primary, 20), 40));
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(formatQuantity(completeStockFromParts(m_parts)) + QLatin1Char(' ') + m_product.name
        + QStringLiteral(" complets"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    texts->addWidget(title);
    texts->addWidget(petit(QStringLiteral("Le plus petit de vos morceaux fixe ce nombre.")));
    line->addLayout(texts, 1);
    summary->body()->addLayout(line);
    rows.append(summary);
    for (const ProductPart& part : m_parts) {
        // The card captures its own copy of the part, since a later read replaces the contents of
        // m_parts. A tap thus acts on the values the card shows.
        auto* card = new CarteATaper([this, part] { actions(part); });
        card->setObjectName(QStringLiteral("morceau-") + part.id);
        auto* row = new QHBoxLayout;
        auto* t = new QVBoxLayout;
        auto* name = new QLabel(part.name);
        QFont font = name->font();
        // A part withdrawn from sale stays in the list, struck out, so that its sheet can put it
        // back.
        font.setStrikeOut(!part.active);
        name->setFont(font);
        t->addWidget(name);
        t->addWidget(petit(sousTitre(part)));
        row->addLayout(t, 1);
        row->addWidget(
            new QLabel(formatAmountExact(part.salePrice) + QLatin1Char(' ') + deviseEcrite(m_shop.currency)));
        card->body()->addLayout(row);
        rows.append(card);
    }
    return scrollingRows(rows, QMargins(16, 8, 16, 16));
}

// Switches between three bodies: the declaration form once loading is over and no part exists, the
// loading body, and the list of parts. The form is built once and then only updated, whereas the
// other two are replaced at each call.
void ProductPartsScreen::render()
{
    if (!m_loading && m_parts.isEmpty()) {
        if (!m_declaration) {
            // Takes away the previous body before the form goes in, so the two never share the
            // layout.
            replaceScreenBody(m_bodyLayout, m_body, nullptr);
            m_declaration = buildDeclaration();
            m_bodyLayout->addWidget(m_declaration);
        }
        // Reached only when the form exists, which m_save and m_errorLabel need; they are set by
        // buildDeclaration().
        m_save->setLoading(m_busy);
        m_errorLabel->setText(m_error.value_or(QString()));
        m_errorLabel->setVisible(m_error.has_value());
        return;
    }
    // Removes the form before another body is shown. deleteLater() leaves the deletion to the
    // event loop, as a handler of one of its widgets may still be running. m_form and m_rows point
    // into the form and are reset with it, and a null m_declaration makes the next call build a
    // new one.
    if (m_declaration) {
        m_bodyLayout->removeWidget(m_declaration);
        m_declaration->deleteLater();
        m_declaration = nullptr;
        m_form = nullptr;
        m_rows.clear();
    }
    replaceScreenBody(m_bodyLayout, m_body, m_loading ? loadingBody() : buildExisting());
}

// Turns the form's rows into part records and declares them in one repository call. Success closes
// the screen with true; a failure leaves the form open with its text and a message under it.
QCoro::Task<> ProductPartsScreen::enregistrer()
{
    // m_busy stops a second tap from declaring the parts twice while the first call is pending.
    if (m_busy || !validerEtMontrer(m_form))
        co_return;
    const double complets = lireNombreSaisi(m_complets->text()).value_or(0);
    QList<QJsonObject> parts;
    for (const LigneMorceau& row : m_rows) {
        const QString name = row.name->text().trimmed();
        if (name.isEmpty())
            continue;
        // Each part counts once per complete product, so its first stock equals the number of
        // complete ones: 3 complete with two named rows sends 3 for both. The quantity can be
        // changed later through modifier().
        QJsonObject part { { QStringLiteral("name"), name },
            { QStringLiteral("salePrice"), lireNombreSaisi(row.price->text()).value_or(0) },
            { QStringLiteral("quantityPerUnit"), 1 }, { QStringLiteral("initialStock"), complets } };
        if (!row.barcode->text().trimmed().isEmpty())
            part.insert(QStringLiteral("barcode"), row.barcode->text().trimmed());
        parts.append(part);
    }
    // Counted after the unnamed rows are skipped, so a form with one filled row and one blank
    // stops here, before m_busy is set or anything is sent.
    if (parts.size() < 2) {
        m_error = QStringLiteral(
            "Un produit composé a au moins deux morceaux. Sinon, enregistrez-le comme un produit ordinaire.");
        render();
        emit actionTerminee();
        co_return;
    }
    const ScreenGuard guard(this);
    // Both are set before render(), which shows the button as loading and hides the message of an
    // earlier attempt.
    m_busy = true;
    m_error.reset();
    render();
    std::exception_ptr failure;
    try {
        auto declaring = m_container.read(catalogRepositoryProvider).declareParts(m_product.id, m_shop.id, parts);
        co_await guard(declaring);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    // The snack bar comes before the close because snack() finds the navigator through this
    // screen. m_busy stays true on this path, so the form cannot be sent again while it closes.
    if (!failure) {
        snack(m_product.name + QStringLiteral(" : ") + QString::number(parts.size())
            + QStringLiteral(" morceaux enregistrés."));
        emit actionTerminee();
        if (Navigator* navigator = Navigator::of(this))
            navigator->close(this, true);
        co_return;
    }
    // Makes the button usable again. Unlike the actions on a part, a failure with no usable
    // wording still shows the general sentence, as the form would otherwise stay open without a
    // reason.
    m_busy = false;
    m_error = messageDeRefus(failure, QStringLiteral("Enregistrement impossible. Réessayez."))
                  .value_or(QStringLiteral("Enregistrement impossible. Réessayez."));
    render();
    emit actionTerminee();
}

// Shows the sheet for one part and starts the coroutine that matches the choice. The part is held
// by value across the wait, during which a reload may replace m_parts.
QCoro::Task<> ProductPartsScreen::actions(ProductPart part)
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const ScreenGuard guard(this);
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("actions-morceau"));
    auto* l = new QVBoxLayout(sheet);
    l->addWidget(titreParties(part.name));
    l->addWidget(petit(sousTitre(part)));
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    l->addWidget(divider);
    // Adds a button that closes the sheet with `value`, the word compared after the await; the two
    // must stay in step. A title without a second line gets no line break.
    auto choice = [sheet, l](const QString& title, const QString& line, const QString& value) {
        auto* b = new QPushButton(literalButtonText(line.isEmpty() ? title : title + QLatin1Char('\n') + line));
        b->setObjectName(QStringLiteral("action-") + value);
        b->setFlat(true);
        b->setStyleSheet(QStringLiteral("text-align: left; padding: 8px;"));
        QObject::connect(
            b, &QPushButton::clicked, sheet, [sheet, value] { Navigator::of(sheet)->close(sheet, value); });
        l->addWidget(b);
    };
    choice(
        QStringLiteral("Corriger le stock"), QStringLiteral("J’en ai compté un autre nombre"), QStringLiteral("stock"));
    choice(QStringLiteral("Modifier le nom ou le prix"), QString(), QStringLiteral("modifier"));
    // Both wordings send the same value, since basculerActivation() reads the direction from
    // part.active.
    if (part.active)
        choice(QStringLiteral("Retirer de la vente"),
            QStringLiteral("Le ") + m_product.name + QStringLiteral(" complet ne sera plus vendable"),
            QStringLiteral("activation"));
    else
        choice(QStringLiteral("Remettre en vente"), QStringLiteral("Son stock n’a pas bougé"),
            QStringLiteral("activation"));
    auto showing = navigator->showBottomSheet(sheet);
    // A sheet closed without a choice gives an empty string, which matches no branch, so nothing
    // happens and no actionTerminee is emitted.
    const QString value = (co_await guard(showing)).toString();
    if (value == QLatin1String("stock"))
        corrigerStock(part);
    else if (value == QLatin1String("modifier"))
        modifier(part);
    else if (value == QLatin1String("activation"))
        basculerActivation(part);
}

// Common ending of basculerActivation() and modifier(): waits for the repository call, then
// reloads and shows `message`, or shows the refusal if there is one. Takes ownership of the task,
// hence the std::move at the callers. actionTerminee is emitted on both paths.
QCoro::Task<> ProductPartsScreen::appeler(QCoro::Task<ProductPart> action, QString message)
{
    const ScreenGuard guard(this);
    std::exception_ptr failure;
    try {
        co_await guard(action);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (failure) {
        if (const std::optional<QString> refus
            = messageDeRefus(failure, QStringLiteral("Opération impossible pour le moment.")))
            snack(*refus);
        emit actionTerminee();
        co_return;
    }
    // Reloads before the message, so that the list has been read again when the user is told of
    // the change. A failed call skips the reload.
    auto reloading = load();
    co_await guard(reloading);
    snack(message);
    emit actionTerminee();
}

// Reverses the part's state of sale. Only withdrawal asks for confirmation, because it also stops
// the sale of the complete product; putting back goes straight to the call.
QCoro::Task<> ProductPartsScreen::basculerActivation(ProductPart part)
{
    const ScreenGuard guard(this);
    if (part.active) {
        auto asking = confirmerDansDialogue(this, QStringLiteral("Retirer « ") + part.name + QStringLiteral(" » ?"),
            QStringLiteral("Vous ne pourrez plus vendre de ") + m_product.name
                + QStringLiteral(" complet tant que ce morceau est retiré — un ") + m_product.name
                + QStringLiteral(" sans ") + part.name.toLower()
                + QStringLiteral(" n’en est pas un.\n\nSon stock est conservé : le remettre en vente le retrouve."),
            QStringLiteral("Annuler"), QStringLiteral("Retirer"), QStringLiteral("confirmerRetrait"));
        if (!co_await guard(asking))
            co_return;
    }
    auto action
        = m_container.read(catalogRepositoryProvider).setPartActive(!part.active, part.id, m_product.id, m_shop.id);
    // part.active is still the state before the change, so true selects the wording for a
    // withdrawal.
    auto calling = appeler(std::move(action),
        part.name + (part.active ? QStringLiteral(" retiré de la vente.") : QStringLiteral(" de nouveau en vente.")));
    co_await guard(calling);
}

// Asks for the new values and sends them all, changed or not. Cancelling ends here, without a call
// or a signal.
QCoro::Task<> ProductPartsScreen::modifier(ProductPart part)
{
    const ScreenGuard guard(this);
    auto asking = DialogueModification::show(this, part, m_shop.currency, m_product.name);
    const std::optional<ChangementDeMorceau> change = co_await guard(asking);
    if (!change)
        co_return;
    // The arguments go by position, and several neighbours are strings of the same type: name,
    // part, product, shop. A swap among them would compile.
    auto action
        = m_container.read(catalogRepositoryProvider)
              .updatePart(change->code, change->nom, part.id, m_product.id, m_shop.id, change->parUnite, change->prix);
    auto calling = appeler(std::move(action),
        change->nom + QStringLiteral(" : ") + formatMoneyForDocument(change->prix, m_shop.currency) + QLatin1Char('.'));
    co_await guard(calling);
}

// Replaces a part's stock with a number counted by hand. The right to correct is checked before
// the dialog opens, so a user without it does not count for nothing; that refusal still emits
// actionTerminee, while a cancelled count does not.
QCoro::Task<> ProductPartsScreen::corrigerStock(ProductPart part)
{
    const ScreenGuard guard(this);
    auto checking = verifierLeDroitDeCorriger(this, refusDeCorriger(m_container));
    if (!co_await guard(checking)) {
        emit actionTerminee();
        co_return;
    }
    auto asking = DialogueComptageMorceau::show(this, part.name, part.currentStock);
    const std::optional<double> counted = co_await guard(asking);
    if (!counted)
        co_return;
    std::exception_ptr failure;
    try {
        // Passes the count itself, not the difference: 7 counted against a stock of 10 sends 7.
        auto adjusting
            = m_container.read(catalogRepositoryProvider).adjustPartStock(part.id, m_product.id, m_shop.id, *counted);
        co_await guard(adjusting);
        auto reloading = load();
        co_await guard(reloading);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    // The confirmation repeats the number counted, not one read back from m_parts.
    if (!failure)
        snack(part.name + QStringLiteral(" : ") + formatQuantity(*counted) + QLatin1Char('.'));
    else if (const std::optional<QString> refus
        = messageDeRefus(failure, QStringLiteral("Correction impossible pour le moment.")))
        snack(*refus);
    emit actionTerminee();
}

#include "moc_product_parts_screen.cpp"
