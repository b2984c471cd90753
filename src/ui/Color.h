#pragma once

#include <QColor>
#include <QString>

// A colour from a hex text: "#RGB", "#RRGGBB" or "#AARRGGBB" (alpha first). Characters
// that are neither letters nor digits are trimmed from both ends; the digits are read
// as one hexadecimal number (an optional 0x prefix, up to the first non-hex character,
// 0 when none), split by the length of the trimmed text. Any other length gives opaque
// black. Never fails.
QColor colorFromHex(const QString& hex);
