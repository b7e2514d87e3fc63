#pragma once

class QString;

// Writes the text and a line break to standard output and flushes it at once, so a wrapper reading
// the output (a test, a demo) sees each line as it happens.
void consoleEcho(const QString &text);
