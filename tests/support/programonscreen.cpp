/*
 * Launches the built program and follows its printed text to learn how far it has come. QProcess
 * hands out each byte once, so what was read is gathered in a property of the process object,
 * which start, waitForLine and output share. A line read during one call can thus still be found
 * by a later one.
 */
#include "programonscreen.h"

#include "testenvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace {
// What the program printed, kept on the process object: reading it takes it away.
const char* const kOutput = "programOnScreenOutput";

QByteArray readOutput(QProcess& program)
{
    QByteArray output = program.property(kOutput).toByteArray() + program.readAll();
    program.setProperty(kOutput, output);
    return output;
}
} // namespace

bool ProgramOnScreen::start(QProcess& program, const QProcessEnvironment& extra, QString* why)
{
    QProcessEnvironment env = TestEnvironment::programEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("MERIVON_REPORT_FIRST_PAINT"), QStringLiteral("1"));
    // Inserted last, so that a caller's variable replaces one of the same name set above.
    env.insert(extra);
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    // Text left from an earlier run of the same process object could otherwise pass for this run's
    // first paint.
    program.setProperty(kOutput, QByteArray());
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/merivon"), {});
    if (waitForLine(program, "first paint", why))
        return true;
    *why = QStringLiteral("the program did not paint its window: ") + *why;
    program.kill();
    program.waitForFinished(5000);
    return false;
}

bool ProgramOnScreen::waitForLine(QProcess& program, const QByteArray& line, QString* why, int timeoutMs)
{
    // With the line end included, a half-printed line does not match yet.
    const QByteArray wanted = line + '\n';
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray output = readOutput(program);
    while (!output.contains(wanted) && !deadline.hasExpired() && program.state() != QProcess::NotRunning) {
        // Waits in slices of 1 to 200 ms, so the deadline and the program's state are looked at
        // again even when nothing is printed.
        program.waitForReadyRead(qMax(qint64(1), qMin(deadline.remainingTime(), qint64(200))));
        output = readOutput(program);
    }
    if (output.contains(wanted))
        return true;
    *why = QStringLiteral("no \"%1\" (%2): %3")
               .arg(QString::fromLatin1(line),
                    program.state() == QProcess::NotRunning ? QStringLiteral("it ended") : QStringLiteral("in time"),
                    QString::fromLocal8Bit(output));
    return false;
}

QByteArray ProgramOnScreen::output(QProcess& program)
{
    return readOutput(program);
}
