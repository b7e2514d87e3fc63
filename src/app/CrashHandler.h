#pragma once

#include <QString>

// Leaves a report when the process dies of a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGABRT): the signal, the version and a backtrace, written into the log folder with
// async-signal-safe calls only; the signal then takes its default course (core dump, exit status).
// The next start puts the report into the application log and keeps it under a dated name.
namespace CrashHandler {

// "crash-report.txt" in the folder.
QString reportPath(const QString &logDirectory);

// Installs the handlers, writing to the folder. The version text goes into every report.
void install(const QString &logDirectory, const QString &version);

// Logs a report that an earlier run left in the folder and renames it to
// "crash-<yyyy-MM-dd-HHmmss>.txt" (the time of the crash); returns false when there is none.
bool logPreviousReport(const QString &logDirectory);

} // namespace CrashHandler
