#pragma once

#include "features/returns/data/return_status.h"
#include "shared/app/feature.h"

#include <QString>

#include <memory>

class AppContext;
class AppDatabase;
class Clock;
class ContactsFeature;
class CreateReturnScreen;
class ReturnDetailScreen;
class ReturnListScreen;
class OrdersFeature;
class ProductsFeature;
class ReturnDraft;
class ReturnRepository;
enum class ReturnKind;
class Router;

// Sales and purchase returns: their repository, the two lists' filters and
// the two returns being entered (which outlast their screens), and the
// screens of the list, create and detail routes of both kinds. The lines
// being entered are the holder OrdersFeature owns, which the order list fills
// before it opens the sales return form.
class ReturnsFeature : public Feature {
public:
    ReturnsFeature(AppContext& core, OrdersFeature& orders, ContactsFeature& contacts,
                   ProductsFeature& products);
    ~ReturnsFeature() override;

    void registerScreens(Router& router) override;

    ReturnRepository& repository() const { return *m_repository; }
    ReturnFilter& salesFilter() const { return *m_salesFilter; }
    ReturnFilter& purchaseFilter() const { return *m_purchaseFilter; }
    // What the create form of `kind` enters.
    ReturnDraft& draft(ReturnKind kind) const;
    // Tests set the moment new returns are numbered and dated from.
    Clock& clock() const { return *m_clock; }

    CreateReturnScreen* makeCreateScreen(ReturnKind kind);
    ReturnDetailScreen* makeDetailScreen(ReturnKind kind, const QString& id);
    ReturnListScreen* makeListScreen(ReturnKind kind);

private:
    AppDatabase& m_db;
    Router& m_router;
    OrdersFeature& m_orders;
    ContactsFeature& m_contacts;
    ProductsFeature& m_products;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<ReturnRepository> m_repository;
    std::unique_ptr<ReturnFilter> m_salesFilter;
    std::unique_ptr<ReturnFilter> m_purchaseFilter;
    std::unique_ptr<ReturnDraft> m_salesDraft;
    std::unique_ptr<ReturnDraft> m_purchaseDraft;
};
