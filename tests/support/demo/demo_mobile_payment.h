#pragma once

class DemoApi;

// The receiving accounts of "shop-demo-1" (Orange Money with a QR image, MTN MoMo without, both in the owner's
// name), and each day's sales paid by mobile money to check against the operators' messages.
void installDemoMobilePayment(DemoApi& demo);
