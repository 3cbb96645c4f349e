#pragma once

#include "core/network/api_client.h"
#include "core/session/session_store.h"
#include "fake_api_server.h"
#include "in_memory_secure_store.h"

// The fake server and an API client that talks to it, under a session kept in memory (signed out until a
// test saves one).
struct ClientDuFauxServeur
{
    FakeApiServer server;
    InMemorySecureStore storage;
    SessionStore session { storage };
    ApiClient api { server.baseUrl(), session, [] {} };
};
