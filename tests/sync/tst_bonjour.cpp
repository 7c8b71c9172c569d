// TEST_TIMEOUT: 120
#include "avahibrowse.h"
#include "testenvironment.h"

#include "sync/nubonjourbrowser.h"
#include "sync/nubonjourregistrar.h"
#include "sync/nubonjourresolver.h"
#include "sync/syncserver.h"

#include <QHostInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

// Feeds browse replies as dns_sd would hand them over.
class NuBonjourBrowserTestAccess
{
public:
    // Passes a fixed success code, so tests using this cover the list handling and not the error
    // path.
    static void reply(NuBonjourBrowser& browser, DNSServiceFlags flags, const NuBonjourRecord& record)
    {
        browser.handleReply(flags, kDNSServiceErr_NoError, record);
    }
};

namespace {

const QString kType = QStringLiteral("_tessaflume1._tcp");

// The daemon must be there, or every dns_sd request fails at once.
bool avahiRunning(QString* why)
{
    // Checked straight after the call with no event loop in between, so this catches an error
    // emitted during browseForServiceType() and not one that would come later.
    NuBonjourBrowser probe;
    QSignalSpy failed(&probe, &NuBonjourBrowser::error);
    probe.browseForServiceType(kType);
    if (failed.isEmpty())
        return true;
    *why = QStringLiteral("avahi-daemon is not reachable (dns_sd error %1); scripts/test starts it")
               .arg(failed.first().first().toInt());
    return false;
}

} // namespace

// The first test feeds replies by hand and needs no daemon. The other two go through the running
// avahi-daemon and fail with the reason when it cannot be reached.
class TestBonjour : public QObject
{
    Q_OBJECT
private slots:
    // Pins down two rules: the change signal waits for a reply without the MoreComing flag, and a
    // record is identified by its domain as well as its name.
    void browseListFollowsAddAndRemoveReplies()
    {
        NuBonjourBrowser browser;
        QSignalSpy changed(&browser, &NuBonjourBrowser::currentBonjourRecordsChanged);
        const NuBonjourRecord a("A", kType, "local.");
        const NuBonjourRecord b("B", kType, "local.");
        const NuBonjourRecord otherDomain("A", kType, "example.");
        NuBonjourBrowserTestAccess::reply(browser, kDNSServiceFlagsAdd | kDNSServiceFlagsMoreComing, a);
        NuBonjourBrowserTestAccess::reply(browser, kDNSServiceFlagsAdd | kDNSServiceFlagsMoreComing, b);
        NuBonjourBrowserTestAccess::reply(browser, kDNSServiceFlagsAdd, otherDomain);
        // Three additions but one signal, because the first two announced that more was coming.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(browser.currentRecords(), (QList<NuBonjourRecord> { a, b, otherDomain }));
        // Adding a known record signals again but must not list it twice.
        NuBonjourBrowserTestAccess::reply(browser, kDNSServiceFlagsAdd, a);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(browser.currentRecords().size(), 3);
        // Flags without Add mean removal. Removing an unknown record signals too and leaves the
        // three entries alone.
        NuBonjourBrowserTestAccess::reply(browser, 0, NuBonjourRecord("missing", kType, "local."));
        QCOMPARE(changed.count(), 3);
        QCOMPARE(browser.currentRecords().size(), 3);
        NuBonjourBrowserTestAccess::reply(browser, 0, a);
        // The record of the same name in the other domain has to survive the removal of a.
        QCOMPARE(browser.currentRecords(), (QList<NuBonjourRecord> { b, otherDomain }));
    }

    // Takes one announcement the whole way: registered, found by browsing, resolved to its port,
    // and finally seen by avahi-browse, which does not depend on the program's own browser and
    // resolver.
    void announcedServiceIsFoundResolvedAndSeenByAvahiBrowse()
    {
        QString why;
        QVERIFY2(avahiRunning(&why), qPrintable(why));

        QTcpServer listener;
        // Port 0 lets the system pick a free one, so parallel tests do not collide. The later
        // checks compare against the port it chose.
        QVERIFY(listener.listen(QHostAddress::AnyIPv4, 0));
        // A name of its own: other tests announce the program's name at the same time.
        const QString name = QStringLiteral("Merivon:Mac %1 test %2").arg(QHostInfo::localHostName()).arg(QCoreApplication::applicationPid());

        NuBonjourBrowser browser;
        QSignalSpy changed(&browser, &NuBonjourBrowser::currentBonjourRecordsChanged);
        browser.browseForServiceType(SyncServer::serviceType());

        NuBonjourRegistrar registrar;
        QSignalSpy registered(&registrar, &NuBonjourRegistrar::serviceRegistered);
        QSignalSpy failed(&registrar, &NuBonjourRegistrar::error);
        registrar.registerService(NuBonjourRecord(name, kType, QString()), listener.serverPort());
        // Catches a refusal during the call itself at once, rather than after the 20 second wait
        // for the confirmation.
        QVERIFY2(failed.isEmpty(), "registration refused");
        QTRY_COMPARE_WITH_TIMEOUT(registered.count(), 1, 20000);
        QCOMPARE(registrar.registeredRecord().serviceName, name);

        // The expected warning has to be declared before the call that prints it. The second
        // registration must leave the first name in place.
        QTest::ignoreMessage(QtWarningMsg, "Already registered a service");
        registrar.registerService(NuBonjourRecord("other", kType, QString()), listener.serverPort());
        QCOMPARE(registrar.registeredRecord().serviceName, name);

        NuBonjourRecord found;
        // The lambda is run again on each try while events are processed, so it looks at a fresh
        // list every time. It also copies the match, since the resolver needs the record as the
        // browser reported it.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const NuBonjourRecord& r : browser.currentRecords())
                    if (r.serviceName == name) {
                        found = r;
                        return true;
                    }
                return false;
            }(),
            20000);
        // The type was registered without a final dot and comes back from browsing with one.
        QCOMPARE(found.serviceType, kType + QLatin1Char('.'));

        // The port went out in network order: resolving gives the listening port.
        NuBonjourResolver resolver;
        QSignalSpy resolved(&resolver, &NuBonjourResolver::recordResolved);
        resolver.resolveBonjourRecord(found);
        QTRY_COMPARE_WITH_TIMEOUT(resolved.count(), 1, 20000);
        QCOMPARE(resolved.first().at(1).toInt(), int(listener.serverPort()));

        QList<AvahiBrowse::Service> services;
        why.clear();
        QVERIFY2(AvahiBrowse::resolved(SyncServer::serviceType(), &services, &why), qPrintable(why));
        bool seen = false;
        for (const AvahiBrowse::Service& service : services) {
            // Name, type and port must match together, as other tests may be announcing the same
            // type at this moment.
            if (service.name == name && service.type == SyncServer::serviceType() && service.port == int(listener.serverPort()))
                seen = true;
        }
        QVERIFY2(seen, qPrintable(why));
    }

    // Registers one name twice and expects the daemon to rename the later one: "x" stays "x" for
    // the first and becomes "x #2" for the second. The process id in the name keeps parallel runs
    // from taking it.
    void aTakenNameGetsTheNextOne()
    {
        QString why;
        QVERIFY2(avahiRunning(&why), qPrintable(why));
        const QString name = QStringLiteral("Merivon:Mac taken %1").arg(QCoreApplication::applicationPid());
        NuBonjourRegistrar first;
        NuBonjourRegistrar second;
        QSignalSpy firstDone(&first, &NuBonjourRegistrar::serviceRegistered);
        QSignalSpy secondDone(&second, &NuBonjourRegistrar::serviceRegistered);
        QSignalSpy secondFailed(&second, &NuBonjourRegistrar::error);
        first.registerService(NuBonjourRecord(name, kType, QString()), 4001);
        // The first must be confirmed before the second asks, otherwise it would be open which of
        // them gets the plain name.
        QTRY_COMPARE_WITH_TIMEOUT(firstDone.count(), 1, 20000);
        second.registerService(NuBonjourRecord(name, kType, QString()), 4002);
        // A name conflict is to be settled by renaming, so it must not show up as an error.
        QVERIFY(secondFailed.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(secondDone.count(), 1, 20000);
        QCOMPARE(first.registeredRecord().serviceName, name);
        QCOMPARE(second.registeredRecord().serviceName, name + QStringLiteral(" #2"));
    }
};

MERIVON_TEST_MAIN(TestBonjour)
#include "tst_bonjour.moc"
