#pragma once

#include "features/accounting/data/voucher_repository.h"
#include "features/pos/data/checkout_lookups.h"
#include "features/pos/data/order_service.h"
#include "features/pos/providers/checkout_state.h"
#include "support/await.h"
#include "support/sync_test_context.h"

// A point of sale signed in to the fake tenant server on loopback, over a
// real database file: the order service with the voucher repository and the
// checkout state it places orders through, online while the test's
// connectivity says so. Its sales are dated by a clock held at the second the
// fixture was made.
struct TillFixture {
    SyncTestContext ctx;
    VoucherRepository vouchers{*ctx.db, [this] { return client(); },
                               [this] { return ctx.connectivity->isOnline(); }};
    CheckoutLookups lookups{*ctx.db};
    CheckoutState checkout{lookups};
    QDateTime saleTime = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    OrderService service{*ctx.db, vouchers, [this] { return client(); },
                         [this] { return ctx.connectivity->isOnline(); },
                         Clock([this] { return saleTime; })};

    TillFixture() { ctx.signIn(); }

    std::shared_ptr<HttpClient> client() { return ctx.client; }
};
