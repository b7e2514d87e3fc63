#pragma once

#include <QString>

#include <cstdio>

// Diagnostic lines that are not part of the application log: standard output only. Callers never
// pass tokens, passwords or Authorization values.
inline void debugTrace(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}
