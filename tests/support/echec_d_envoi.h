#pragma once

#include "fake_api_server.h"

#include <QJsonObject>
#include <QTest>

// One row of a table of failed sends: online or not, what the server answers, the text the screen shows.
struct EchecDEnvoi
{
    bool online;
    FakeResponse answer;
    QString message;

    // Declares the table's columns, with the rows online where the answer gives no words to show, so that
    // the screen shows its own `repli`: a blank message, no body, no answer.
    static void table(const QString& repli)
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank message") << true << FakeResponse::json(QJsonObject { { "message", "  " } }, 400) << repli;
        QTest::newRow("no body") << true << FakeResponse::empty(500) << repli;
        QTest::newRow("no answer") << true << FakeResponse::dropped() << repli;
    }

    // The row under test.
    static EchecDEnvoi ligne()
    {
        QFETCH(bool, online);
        QFETCH(FakeResponse, answer);
        QFETCH(QString, message);
        return { online, answer, message };
    }
};
