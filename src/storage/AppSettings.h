#pragma once

#include <QSettings>
#include <QString>

#include <memory>

// The application's per-user settings (INI under $XDG_CONFIG_HOME, the same file as a default
// QSettings in the running client), or a settings file of its own for tests. QSettings objects are
// cheap and each thread opens its own, so callers open one per operation.
class AppSettings final
{
public:
    AppSettings() = delete;

    // The given file in INI format, or the application's settings when the path is empty.
    static std::unique_ptr<QSettings> open(const QString &filePath);
};
