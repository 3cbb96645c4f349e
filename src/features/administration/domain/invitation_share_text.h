#pragma once

#include <QString>
#include <QStringList>

// The message the owner sends to a newly invited person: greeting, shops and role, where to install
// the application, the sign-in details and what to do with the temporary password.
// `shopNames` is empty for an owner.
QString invitationShareText(const QString& firstName, const QString& identifier, const QString& temporaryPassword,
    const QString& role, const QStringList& shopNames);
