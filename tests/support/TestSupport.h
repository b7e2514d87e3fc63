#pragma once

#include <QByteArray>
#include <QString>

class UserDataManager;

// Small helpers shared by the test executables.
namespace TestSupport {

// The whole content of a file, or an empty array when it cannot be read.
QByteArray readFile(const QString &path);

// Writes the bytes to the file, creating or truncating it; false when that fails.
bool writeFile(const QString &path, const QByteArray &content);

// Locks the default collection of the session's Secret Service, as the user or a screen lock would;
// false when there is no service or it refused.
bool lockDefaultKeyring();

// Runs the event loop until the store has read the stored session (or given up on the keyring);
// false when that takes longer than the store's own bound allows.
bool waitUntilLoaded(UserDataManager &session);

// Whether any line of the client's log so far contains the text.
bool logsContain(const QString &text);

} // namespace TestSupport
