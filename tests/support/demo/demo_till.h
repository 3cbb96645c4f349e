#pragma once

class DemoApi;

// The till sessions of the demo shops: an open till with its report in "shop-demo-1", closed ones before.
void installDemoTill(DemoApi& demo);
