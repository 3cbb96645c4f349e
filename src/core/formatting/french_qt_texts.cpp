#include "core/formatting/french_qt_texts.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Texts of Qt that its French catalogue does not translate.
class MissingQtTexts : public QTranslator
{
public:
    MissingQtTexts(const QTranslator* catalogue, QObject* parent) : QTranslator(parent), m_catalogue(catalogue) { }

    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        const QByteArray where(context);
        // The file chooser's type column: the catalogue has these words under the file dialog's name only.
        if (where == "QAbstractFileIconProvider")
            return m_catalogue->translate("QFileDialog", sourceText, nullptr, n);
        Q_UNUSED(disambiguation);
        // The print dialog's two-sided printing.
        if (where != "QPrintSettingsOutput")
            return {};
        static const QHash<QByteArray, QString> ownTexts {
            { "Double Sided Printing", QStringLiteral("Impression recto verso") },
            { "Off", QStringLiteral("Désactivée") },
            { "Long side binding", QStringLiteral("Reliure côté long") },
            { "Short side binding", QStringLiteral("Reliure côté court") },
        };
        return ownTexts.value(QByteArray(sourceText));
    }

private:
    const QTranslator* m_catalogue;
};

} // namespace

namespace FrenchQtTexts {

void install(QCoreApplication& application)
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    auto* catalogue = new QTranslator(&application);
    if (catalogue->load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(catalogue);
    // Installed last, asked first: it answers only for the texts the catalogue lacks.
    QCoreApplication::installTranslator(new MissingQtTexts(catalogue, &application));
}

} // namespace FrenchQtTexts
