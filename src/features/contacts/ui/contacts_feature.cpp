/*
 * Builds the long-lived objects of the contacts area and registers a factory for each contact
 * route. The constructor creates the repositories, the filter, the range and the CSV services from
 * the application context. registerScreens() then hands references to them to the factories, so
 * screens come and go while the state stays with the feature. The feature must therefore outlive
 * the screens and any use of the registered factories.
 */
#include "features/contacts/ui/contacts_feature.h"

#include "core/api/tenant_client_provider.h"
#include "core/api/tenant_http_client.h"
#include "core/utils/csv_files.h"
#include "features/accounting/providers/statement_range_state.h"
#include "features/contacts/data/contact_export_service.h"
#include "features/contacts/data/contact_import_service.h"
#include "features/contacts/data/contact_repository.h"
#include "features/contacts/data/contact_statement_repository.h"
#include "features/contacts/providers/contact_list_filter.h"
#include "features/contacts/ui/screens/add_edit_contact_screen.h"
#include "features/contacts/ui/screens/contact_detail_screen.h"
#include "features/contacts/ui/screens/contact_export_screen.h"
#include "features/contacts/ui/screens/contact_import_screen.h"
#include "features/contacts/ui/screens/contact_list_screen.h"
#include "shared/app/app_context.h"
#include "shared/router/router.h"

ContactsFeature::ContactsFeature(AppContext& core)
    : m_repository(std::make_unique<ContactRepository>(core.database(), core.syncQueue()))
    , m_statements(std::make_unique<ContactStatementRepository>(
          core.database(),
          // The client of the current sign-in, taken when a request is sent.
          [&clients = core.tenantClients()]() -> std::shared_ptr<HttpClient> {
              // The lambda holds a reference to the tenant clients, not a client, so the object
              // behind core.tenantClients() has to outlive m_statements.
              return clients.client();
          }))
    , m_filter(std::make_unique<ContactListFilter>())
    , m_range(std::make_unique<StatementRangeState>())
    , m_exporter(std::make_unique<ContactExportService>(core.database(), csv::documentsFolder()))
    , m_importer(std::make_unique<ContactImportService>(core.database())) {}

// Defaulted here because the header only forward-declares the owned classes, and unique_ptr needs
// the complete types to delete them.
ContactsFeature::~ContactsFeature() = default;

void ContactsFeature::registerScreens(Router& router) {
    // The factories capture these local references instead of this. Capturing a reference by
    // reference binds to the object it names, so the lambdas stay valid after this method returns,
    // for as long as the feature owns the objects.
    ContactRepository& repository = *m_repository;
    ContactListFilter& filter = *m_filter;
    router.registerScreen(QStringLiteral("contacts"),
                          [&repository, &filter, &router](const RouteMatch&) {
                              // Each call makes a new screen around the same filter, which is how
                              // the search and kind survive a closed list.
                              return new ContactListScreen({repository, filter, router});
                          });
    ContactStatementRepository& statements = *m_statements;
    StatementRangeState& range = *m_range;
    // One StatementRangeState serves the detail screens of all contacts, so a range set on it is
    // not tied to a single contact.
    router.registerScreen(QStringLiteral("contact-detail"), [&repository, &statements, &range,
                                                             &router](const RouteMatch& match) {
        return new ContactDetailScreen({repository, statements, range, router},
                                       match.params.value(QStringLiteral("id")));
    });
    router.registerScreen(QStringLiteral("contact-add"), [&repository, &router](const RouteMatch&) {
        // Without an id the form works in its add mode: it loads nothing and saves through
        // create().
        return new AddEditContactScreen({repository, router}, std::nullopt);
    });
    router.registerScreen(QStringLiteral("contact-edit"),
                          [&repository, &router](const RouteMatch& match) {
                              // With an id the same form shows the edit title and reads the
                              // contact before it lets the user save.
                              return new AddEditContactScreen(
                                  {repository, router}, match.params.value(QStringLiteral("id")));
                          });
    ContactImportService& importer = *m_importer;
    ContactExportService& exporter = *m_exporter;
    // The import screen receives the exporter as well, since that service also writes the import
    // template.
    router.registerScreen(QStringLiteral("contact-import"),
                          [&importer, &exporter](const RouteMatch&) {
                              return new ContactImportScreen({importer, exporter});
                          });
    router.registerScreen(QStringLiteral("contact-export"), [&exporter](const RouteMatch&) {
        return new ContactExportScreen({exporter});
    });
}
