#include "programonscreen.h"

#include "testenvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

bool ProgramOnScreen::start(QProcess& program, const QProcessEnvironment& extra, QString* why)
{
    QProcessEnvironment env = TestEnvironment::programEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("MERIVON_REPORT_FIRST_PAINT"), QStringLiteral("1"));
    env.insert(extra);
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/merivon"), {});
    QByteArray output;
    QElapsedTimer timer;
    timer.start();
    while (!output.contains("first paint\n") && timer.elapsed() < 60000 && program.state() != QProcess::NotRunning) {
        program.waitForReadyRead(200);
        output += program.readAll();
    }
    if (!output.contains("first paint\n")) {
        *why = QStringLiteral("the program did not paint its window: ") + QString::fromLocal8Bit(output);
        program.kill();
        program.waitForFinished(5000);
        return false;
    }
    // The panels are made after the first paint.
    QTest::qWait(1500);
    return true;
}
