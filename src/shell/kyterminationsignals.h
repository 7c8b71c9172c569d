#ifndef KYTERMINATIONSIGNALS_H
#define KYTERMINATIONSIGNALS_H

#include <QObject>

#include <csignal>

class QSocketNotifier;

// A desktop session or a shutdown ends the programs still running with SIGTERM,
// a terminal that closes sends SIGHUP, Ctrl+C in it SIGINT. Caught here, each
// one ends the program as Quit does, with what the open editors hold saved,
// instead of at once. The handler only writes the signal's number to a pipe;
// the event loop reads it and says so through received().
class KyTerminationSignals : public QObject
{
    Q_OBJECT
public:
    // Catches the three signals while it lives (one at a time in a process). A
    // signal the program was started to ignore (nohup) stays ignored. Made while
    // an application object exists, it listens at once.
    explicit KyTerminationSignals(QObject* parent = nullptr);
    // Puts back what each signal did before.
    ~KyTerminationSignals() override;

    // Starts telling the signals through received(), those caught so far first;
    // needs the application object.
    void listen();
    // Whether the signals are caught (a pipe could be made).
    bool isActive() const { return m_pipe[0] >= 0; }

signals:
    // Once per arrival in the event loop; signals that came together are one.
    void received(int signalNumber);

private:
    void readPipe();

    static constexpr int kSignalCount = 3;
    int m_pipe[2] = { -1, -1 };
    QSocketNotifier* m_notifier = nullptr;
    struct sigaction m_previous[kSignalCount] = {};
    bool m_caught[kSignalCount] = {};
};

#endif // KYTERMINATIONSIGNALS_H
