#ifndef TESTMOUNTS_H
#define TESTMOUNTS_H

#include <QString>

// Small and read-only file systems for tests, mounted in a mount namespace of
// this test process alone: nothing is seen outside it, and every mount goes
// away when the process ends. Needs root (as under scripts/test).
//     int main(...) { TestMounts::enterPrivateNamespace(); ... }   // before any thread
//     QVERIFY2(TestMounts::available(), qPrintable(TestMounts::unavailableReason()));
class TestMounts
{
public:
    // Call first thing in main(), while the process has one thread.
    static void enterPrivateNamespace();
    static bool available();
    // Why mounts cannot be made here (names what is missing).
    static QString unavailableReason();

    // A tmpfs of sizeKiB at folder (which must exist).
    static bool mountTmpfs(const QString& folder, int sizeKiB, QString* error);
    // Makes the file system mounted at target read-only.
    static bool remountReadOnly(const QString& target, QString* error);
    // Lays a read-only view of path (file or folder) over itself.
    static bool bindReadOnly(const QString& path, QString* error);
    static bool unmount(const QString& target, QString* error);

    // The immutable attribute (chattr +i): not even root may change the file,
    // or create and remove entries in the folder.
    static bool setImmutable(const QString& path, bool immutable, QString* error);
};

#endif // TESTMOUNTS_H
