#pragma once

#include "features/legal/domain/legal_document.h"

// How to reach the publisher, as the build sets it; any of them may be empty.
struct LegalContacts
{
    QString postalAddress;
    QString contactEmail;
    // The town whose courts hear disputes.
    QString courtSeat;

    static LegalContacts fromBuild();
};

// The two texts, written with the given contacts; a missing contact leaves its words out, never a guess.
LegalDocument conditionsUtilisationPour(const LegalContacts& contacts);
LegalDocument politiqueConfidentialitePour(const LegalContacts& contacts);

// The texts as this build ships them, made once.
const LegalDocument& conditionsUtilisation();
const LegalDocument& politiqueConfidentialite();
