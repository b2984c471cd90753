#pragma once

#include <QString>

// Byte counts as the program shows them everywhere: decimal units ("10.0 kB", "3.0 MB"),
// as file managers show file sizes, so one pane never mixes two unit systems.
namespace ByteCountFormatter {
QString fileSize(qint64 bytes);
} // namespace ByteCountFormatter
