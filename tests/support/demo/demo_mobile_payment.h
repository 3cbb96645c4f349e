#pragma once

class DemoApi;

// The receiving accounts of "shop-demo-1": Orange Money with a QR image, MTN MoMo without.
void installDemoMobilePayment(DemoApi& demo);
