#pragma once

#include <QString>

// Standard output is the program's only log; a line goes out at once, flushed.
void printLine(const QString& line);
// Standard error, for reports that are fatal to a subsystem.
void printErrorLine(const QString& line);
