#ifndef KYCLOUDOWED_H
#define KYCLOUDOWED_H

#include <QString>

// What this device owes the cloud of an account, and the cloud owes it, kept in
// the settings under the cloud's partner name, so that it outlasts the program
// and another account does not inherit it. The cloud sync controller alone
// decides when a debt begins and ends; this only keeps it.
class KyCloudOwed
{
public:
    enum Debt {
        FullPush,     // the cloud was (or may have been) emptied: every run is a full push
        Redelivery    // the cloud is to send all it holds again
    };

    // Owed to the cloud of the account logged in.
    static bool owed(Debt debt);
    // Written through to the disk at once, since it must outlast a crash or a
    // power cut; false when the settings could not keep it.
    static bool owe(Debt debt, const QString& partner);
    // Ends the debt, when it is owed to that partner.
    static void settle(Debt debt, const QString& partner);
};

#endif // KYCLOUDOWED_H
