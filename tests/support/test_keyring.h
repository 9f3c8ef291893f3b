#pragma once

#include <QByteArray>
#include <QString>

// A session bus and a keyring daemon of the test's own, the keyring's files in
// a folder the test gives, as scripts/run provides on a machine without a
// desktop session. Both end with the application, after the keyring's client:
// that client ends the whole process when its bus goes away while it listens,
// and it listens as long as the application runs.
namespace test_keyring {

// Starts both and waits until the keyring owns the secrets service; empty
// when it did, else why not. Call once, before this process first uses the
// bus: the bus's address is set in its environment.
QString start(const QString& folder, const QByteArray& password);

// The address of the bus started, for the programs a test runs.
QString busAddress();

} // namespace test_keyring
