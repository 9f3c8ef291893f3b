#pragma once

#include <QString>

#include <stdexcept>

// A write named a record that the local database does not hold.
class NotFoundError : public std::runtime_error {
public:
    explicit NotFoundError(const QString& what)
        : std::runtime_error(what.toStdString()) {}
};
