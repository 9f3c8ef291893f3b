#pragma once

#include "shared/app/feature.h"

#include <memory>

class AppContext;
class SearchText;
class UserRepository;

// The users and roles of the business: the one repository (its roles read
// again whenever a full sync hands over the signed-in profile), the kept
// search of the users list, and the screen of the "users" route.
class UsersFeature : public Feature {
public:
    explicit UsersFeature(AppContext& core);
    ~UsersFeature() override;

    void registerScreens(Router& router) override;

    UserRepository& repository() const { return *m_repository; }
    SearchText& userSearch() const { return *m_userSearch; }

private:
    std::unique_ptr<UserRepository> m_repository;
    std::unique_ptr<SearchText> m_userSearch;
};
