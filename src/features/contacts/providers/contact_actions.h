#pragma once

#include "features/contacts/data/contact_repository.h"

// How a delete asked from a screen ended.
struct ContactDeleteOutcome {
    enum class Kind { deleted, beingSynced, failed };
    Kind kind = Kind::deleted;
    // The error's text when failed.
    QString error;
};

// Deletes the contact and tells the screen how it went, without throwing.
QCoro::Task<ContactDeleteOutcome> deleteContact(ContactRepository& repository, QString id);
