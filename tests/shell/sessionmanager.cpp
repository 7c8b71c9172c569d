// A small X session manager beside the shell tests, speaking XSMP through libSM as a
// desktop's session manager does. Its first line on standard output is the address
// for SESSION_MANAGER. Then it takes commands on standard input, one a line, for the
// client that has registered:
//   save  asks it to save for a shutdown (SaveYourself, both kinds, no interaction);
//         answered "saved" once the client reports it has done so
//   die   tells it to end (Die); answered "closed" when it has let go of the connection
// It ends when its standard input closes.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Set by newClient as soon as a client has set up the protocol, before it registers, and cleared
// by closeConnection. A second client takes the place of the first, so commands go to the newest
// one.
SmsConn g_client = nullptr;
// Connections accepted in main and not yet closed. The poll set is rebuilt from this list each
// round, so a closed connection has to be erased before the next one.
std::vector<IceConn> g_connections;

void say(const char* line)
{
    std::printf("%s\n", line);
    // A pipe makes stdout fully buffered; without the flush, whoever reads the answers would wait
    // for a line still held here.
    std::fflush(stdout);
}

// Any client on this machine may connect; libICE keeps the host name.
Bool anyHost(char*)
{
    return True;
}

Status registerClient(SmsConn conn, SmPointer, char* previousId)
{
    // libSM hands over ownership of this string. It is null for a client that names no earlier
    // session, which free accepts; either way the client gets the same fixed id.
    std::free(previousId);
    static char id[] = "1merivontestclient";
    return SmsRegisterClientReply(conn, id);
}

void interactRequest(SmsConn conn, SmPointer, int)
{
    // Granted at once, with no queue between clients.
    SmsInteract(conn);
}

void interactDone(SmsConn, SmPointer, Bool) {}

// Ignored: a save starts only from the "save" command.
void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}

void saveYourselfPhase2Request(SmsConn conn, SmPointer)
{
    // Phase 2 normally waits until the other clients have finished phase 1; here it is granted
    // straight away.
    SmsSaveYourselfPhase2(conn);
}

void saveYourselfDone(SmsConn, SmPointer, Bool)
{
    say("saved");
}

void closeConnection(SmsConn conn, SmPointer, int count, char** reasons)
{
    SmFreeReasons(count, reasons);
    if (conn == g_client)
        g_client = nullptr;
    // Fetched first because SmsCleanUp frees conn, and the ICE connection beneath it still has to
    // be closed.
    IceConn ice = SmsGetIceConnection(conn);
    SmsCleanUp(conn);
    // With negotiation on, IceCloseConnection could ask the other side first and leave the
    // connection open for now.
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
    for (auto it = g_connections.begin(); it != g_connections.end(); ++it) {
        if (*it == ice) {
            g_connections.erase(it);
            break;
        }
    }
    say("closed");
}

void setProperties(SmsConn, SmPointer, int count, SmProp** props)
{
    for (int i = 0; i < count; ++i)
        SmFreeProperty(props[i]);
    // The array belongs to the callback as well as each property in it.
    std::free(props);
}

void deleteProperties(SmsConn, SmPointer, int count, char** names)
{
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}

void getProperties(SmsConn conn, SmPointer)
{
    // setProperties keeps nothing, so the answer is an empty list.
    SmsReturnProperties(conn, 0, nullptr);
}

Status newClient(SmsConn conn, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char**)
{
    g_client = conn;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask
        | SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask
        | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask
        | SmsGetPropertiesProcMask;
    // Also leaves every manager_data null, which is why the callbacks work from conn and the
    // globals.
    std::memset(callbacks, 0, sizeof(*callbacks));
    callbacks->register_client.callback = registerClient;
    callbacks->interact_request.callback = interactRequest;
    callbacks->interact_done.callback = interactDone;
    callbacks->save_yourself_request.callback = saveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = saveYourselfPhase2Request;
    callbacks->save_yourself_done.callback = saveYourselfDone;
    callbacks->close_connection.callback = closeConnection;
    callbacks->set_properties.callback = setProperties;
    callbacks->delete_properties.callback = deleteProperties;
    callbacks->get_properties.callback = getProperties;
    // Nonzero accepts the client; zero would refuse it.
    return 1;
}

void command(const std::string& line)
{
    if (!g_client) {
        say("no client");
        return;
    }
    if (line == "save")
        SmsSaveYourself(g_client, SmSaveBoth, True, SmInteractStyleNone, False);
    else if (line == "die")
        SmsDie(g_client);
    else
        say("unknown command");
    // Pushes out whatever ICE still buffers before main goes back to waiting in poll.
    IceFlush(SmsGetIceConnection(g_client));
}

} // namespace

int main()
{
    char error[256] = {};
    if (!SmsInitialize("merivon-tests", "1.0", newClient, nullptr, anyHost, sizeof error, error)) {
        std::fprintf(stderr, "session manager: %s\n", error);
        return 1;
    }
    int count = 0;
    IceListenObj* listeners = nullptr;
    if (!IceListenForConnections(&count, &listeners, sizeof error, error) || count == 0) {
        std::fprintf(stderr, "session manager: cannot listen: %s\n", error);
        return 1;
    }
    // SmsInitialize took anyHost for the session protocol; the ICE connection beneath it is
    // authorised separately, per listener.
    for (int i = 0; i < count; ++i)
        IceSetHostBasedAuthProc(listeners[i], anyHost);
    // One malloc'd string joining the addresses of all listeners, printed only once they are
    // listening.
    char* address = IceComposeNetworkIdList(count, listeners);
    say(address);
    std::free(address);

    // Holds an unfinished line between reads: "sa" followed by "ve\ndie\n" runs "save" and then
    // "die".
    std::string pending;
    for (;;) {
        // Slot 0 is standard input, then come the listeners, then the connections: with two
        // listeners the first connection is slot 3.
        std::vector<pollfd> fds;
        fds.push_back({ STDIN_FILENO, POLLIN, 0 });
        for (int i = 0; i < count; ++i)
            fds.push_back({ IceGetListenConnectionNumber(listeners[i]), POLLIN, 0 });
        for (IceConn conn : g_connections)
            fds.push_back({ IceConnectionNumber(conn), POLLIN, 0 });
        // A signal can interrupt poll; revents mean nothing then, so the round starts over.
        if (poll(fds.data(), fds.size(), -1) < 0)
            continue;
        if (fds[0].revents) {
            char buffer[256];
            const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
            // Zero is end of input, negative a read error; both end the program.
            if (got <= 0)
                break;
            pending.append(buffer, size_t(got));
            for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
                command(pending.substr(0, end));
                pending.erase(0, end + 1);
            }
        }
        for (int i = 0; i < count; ++i) {
            if (!fds[size_t(1 + i)].revents)
                continue;
            IceAcceptStatus status;
            if (IceConn conn = IceAcceptConnection(listeners[i], &status))
                g_connections.push_back(conn);
        }
        // Messages may close connections: walk a copy.
        const std::vector<IceConn> open = g_connections;
        for (size_t i = 0; i < open.size(); ++i) {
            if (!fds[size_t(1 + count) + i].revents)
                continue;
            // Only a broken connection is closed here. After an orderly goodbye, closeConnection
            // has already closed and erased it during this call.
            if (IceProcessMessages(open[i], nullptr, nullptr) == IceProcessMessagesIOError) {
                IceSetShutdownNegotiation(open[i], False);
                IceCloseConnection(open[i]);
                for (auto it = g_connections.begin(); it != g_connections.end(); ++it) {
                    if (*it == open[i]) {
                        g_connections.erase(it);
                        break;
                    }
                }
            }
        }
    }
    IceFreeListenObjs(count, listeners);
    return 0;
}
