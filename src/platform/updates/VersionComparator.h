#pragma once

#include <QString>

// Orders version texts the way people read them: "1.10" after "1.9", "1.0" equal to
// "1.0.0", and a pre-release such as "2.0b1" before "2.0".
// Negative when `a` is older than `b`, zero when equal, positive when newer.
int compareVersions(const QString& a, const QString& b);
