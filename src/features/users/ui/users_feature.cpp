/*
 * Ties one users repository and one search text to the program: the roles are reloaded at the
 * profile hand-over, and the route's factory hands both to a new screen by reference, so the
 * feature must outlive its screens.
 */
#include "features/users/ui/users_feature.h"

#include "core/utils/bound_task.h"
#include "features/users/data/user_repository.h"
#include "features/users/ui/screens/users_screen.h"
#include "shared/app/app_context.h"
#include "shared/app/search_text.h"
#include "shared/router/router.h"

UsersFeature::UsersFeature(AppContext& core)
    : m_repository(std::make_unique<UserRepository>(core.database()))
    , m_userSearch(std::make_unique<SearchText>()) {
    // The repository is also the connection's context, so Qt drops the connection when it is
    // destroyed.
    UserRepository* repository = m_repository.get();
    // Not awaited: the sync goes on with its pulls meanwhile.
    QObject::connect(&core, &AppContext::profileHandedOver, repository, [repository] {
        bindTask(
            repository, repository->reloadRoles(), [] {},
            [](const QString& error) {
                qCWarning(lcSync).noquote()
                    << "DataSync: profile callback error (non-fatal): " + error;
            });
    });
}

// Defined here because the unique_ptr members need complete types to delete.
UsersFeature::~UsersFeature() = default;

void UsersFeature::registerScreens(Router& router) {
    UserRepository& repository = *m_repository;
    SearchText& search = *m_userSearch;
    router.registerScreen(QStringLiteral("users"), [&repository, &search](const RouteMatch&) {
        return new UsersScreen({repository, search});
    });
}
