/*
 * Formats byte counts in SI units with one decimal, using the default locale.
 */
#include "platform/ByteCountFormatter.h"

#include <QLocale>

namespace ByteCountFormatter {

QString fileSize(qint64 bytes) {
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

} // namespace ByteCountFormatter
