#pragma once

class DemoApi;

// The usual products of each business sector, proposed to a new shop.
void installDemoSuggestions(DemoApi& demo);
