#pragma once

#include <QString>
#include <QTemporaryDir>

// A home folder of its own for a test class's run, so that downloads and settings land there and never in
// the real one. The test class keeps it and calls `enter()` in its initTestCase.
class TemporaryHome
{
public:
    // Points HOME and XDG_CONFIG_HOME at the folder; false when the folder could not be made.
    bool enter();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};
