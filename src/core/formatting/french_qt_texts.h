#pragma once

class QCoreApplication;

// Qt's own components in French whatever the machine's locale: the French default locale, Qt's French
// catalogue, and the few texts that catalogue lacks.
namespace FrenchQtTexts {

// Done once, before the first window opens.
void install(QCoreApplication& application);

} // namespace FrenchQtTexts
