#pragma once

#include <QString>

#include <stdexcept>

// A failed database operation. Database routines do not handle errors themselves: they throw
// this, and the caller decides what the user sees. The message names what failed and why.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message);
    QString message() const;
};
