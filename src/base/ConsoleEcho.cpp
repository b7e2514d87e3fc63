/*
 * Prints one line to standard output, adding the line break itself.
 */
#include "base/ConsoleEcho.h"

#include <QString>

#include <cstdio>

void consoleEcho(const QString &text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}
