#pragma once

#include <QByteArray>
#include <QString>

// Small helpers shared by the test executables.
namespace TestSupport {

// The whole content of a file, or an empty array when it cannot be read.
QByteArray readFile(const QString &path);

// Writes the bytes to the file, creating or truncating it; false when that fails.
bool writeFile(const QString &path, const QByteArray &content);

} // namespace TestSupport
