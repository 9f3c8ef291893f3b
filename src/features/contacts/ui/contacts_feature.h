#pragma once

#include "shared/app/feature.h"

#include <memory>

class AppContext;
class ContactExportService;
class ContactImportService;
class ContactRepository;
class ContactStatementRepository;
class ContactListFilter;
class StatementRangeState;

// Customers, suppliers and employees: their repository, statements, the list
// filter and the statement range that outlive their screens, the CSV export
// and import, and the screens of the contact routes.
class ContactsFeature : public Feature {
public:
    explicit ContactsFeature(AppContext& core);
    ~ContactsFeature() override;

    void registerScreens(Router& router) override;

    ContactRepository& repository() const { return *m_repository; }
    ContactStatementRepository& statements() const { return *m_statements; }
    ContactListFilter& listFilter() const { return *m_filter; }
    StatementRangeState& statementRange() const { return *m_range; }
    // The CSV export (and import template) written into the documents folder,
    // and the CSV import.
    ContactExportService& exporter() const { return *m_exporter; }
    ContactImportService& importer() const { return *m_importer; }

private:
    std::unique_ptr<ContactRepository> m_repository;
    std::unique_ptr<ContactStatementRepository> m_statements;
    std::unique_ptr<ContactListFilter> m_filter;
    std::unique_ptr<StatementRangeState> m_range;
    std::unique_ptr<ContactExportService> m_exporter;
    std::unique_ptr<ContactImportService> m_importer;
};
