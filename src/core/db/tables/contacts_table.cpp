/*
 * Ties the columns of contacts to the members of Contact and ContactsCompanion. The three role
 * flags default to false, so a contact stored with just an id and a name is neither customer,
 * supplier nor employee until a flag is set. Both created_at and updated_at start at the current
 * time.
 */
#include "core/db/tables/contacts_table.h"

const ContactsTable& Contact::table() {
    using R = Contact;
    using C = ContactsCompanion;
    // The pointers must name the same field in both structs; a wrong one of the same type would
    // still compile and mix up two columns.
    static const ContactsTable table(
        "contacts", "Contact", "ContactsCompanion",
        {
            col("id", &R::id, &C::id),
            col("server_id", &R::serverId, &C::serverId),
            col("name", &R::name, &C::name),
            col("name_ar", &R::nameAr, &C::nameAr),
            col("phone", &R::phone, &C::phone),
            col("email", &R::email, &C::email),
            col("address", &R::address, &C::address),
            col("is_customer", &R::isCustomer, &C::isCustomer, withDefault(false)),
            col("is_supplier", &R::isSupplier, &C::isSupplier, withDefault(false)),
            col("is_employee", &R::isEmployee, &C::isEmployee, withDefault(false)),
            col("balance", &R::balance, &C::balance, withDefault(0.0)),
            col("tax_number", &R::taxNumber, &C::taxNumber),
            col("version", &R::version, &C::version, withDefault(1)),
            col("synced", &R::synced, &C::synced, withDefault(false)),
            col("created_at", &R::createdAt, &C::createdAt, defaultNow()),
            col("updated_at", &R::updatedAt, &C::updatedAt, defaultNow()),
        },
        &C::rowid);
    return table;
}
