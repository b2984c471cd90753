#pragma once

#include <QString>

// A failure reported to the caller: a domain, a code and a readable description.
struct Error {
    QString domain;
    int code = 0;
    QString description;

    QString localizedDescription() const { return description; }
    // The full textual form, as the favourites' messages print it.
    QString fullDescription() const {
        return QStringLiteral("Error Domain=%1 Code=%2 \"%3\"")
            .arg(domain)
            .arg(code)
            .arg(description);
    }
};
