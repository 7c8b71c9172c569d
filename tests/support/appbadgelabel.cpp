/*
 * Reads the badge label only once the window's badge counter is idle, running the event loop for
 * up to 20 seconds.
 */
#include "appbadgelabel.h"

#include "platform/kyappbadge.h"
#include "shell/mainwindow.h"

#include <QtTest/QtTest>

QString AppBadgeLabel::counted(MainWindow& window)
{
    if (!waitForCount(window))
        return QStringLiteral("(still counting)");
    return window.appBadge()->badgeLabel();
}

bool AppBadgeLabel::waitForCount(MainWindow& window)
{
    return QTest::qWaitFor([&window] { return !window.badgeCounter()->isCounting(); }, 20000);
}
