#pragma once

#include "temporary_database.h"
#include "test_container.h"

// A fresh database, open, and a container signed in as `role`: where most repository and screen tests start.
// A test's own fixture derives from it and adds its repository, screen or answers of the fake server.
struct SignedInFixture
{
    TemporaryDatabase database;
    TestContainer t;

    explicit SignedInFixture(bool online = true, const QString& role = QStringLiteral("OWNER")) : t(online)
    {
        database.open();
        t.signIn(role);
    }
};
