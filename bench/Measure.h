#pragma once

// Figures every benchmark reports: the median of its runs and the memory it holds.
#include <QFile>
#include <QtGlobal>

#include <algorithm>
#include <unistd.h>
#include <vector>

// Nanoseconds as milliseconds.
inline double ms(qint64 ns) {
    return double(ns) / 1e6;
}

// The median of the runs, or 0 when there were none.
inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The process's resident memory in KiB (0 if /proc cannot say).
inline long rssKiB() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const auto parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}
