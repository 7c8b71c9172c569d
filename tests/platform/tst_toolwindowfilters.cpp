// The tool window filters and the window-glass helpers: the first keeps a
// frameless tool window above others only while the application is active.
#include "testenvironment.h"

#include "platform/kytoolwindoweventfilter.h"
#include "platform/kywin32toolwindoweventfilter.h"
#include "platform/qtwin.h"
#include "storage/kydebug.h"

#include <QApplication>
#include <QPalette>
#include <QRegularExpression>
#include <QWidget>

namespace {
const int kOnTopFlags = 264195;  // dialog, frameless, stays on top
const int kPlainFlags = 2051;    // dialog, frameless

void sendToApplication(QEvent::Type type)
{
    QEvent event(type);
    QCoreApplication::sendEvent(qApp, &event);
}

int flagsOf(QWidget* widget)
{
    return int(widget->windowFlags() & (Qt::WindowType_Mask | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint));
}
} // namespace

class TestToolWindowFilters : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { KyDebug::setGloballyEnabled(false); }

    void flagsFollowTheApplication_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("tool window shown") << true;
        QTest::newRow("tool window hidden") << false;
    }

    // Leaving the application drops stays-on-top; coming back restores it, shows
    // the tool window again only when it was shown, and activates the target.
    void flagsFollowTheApplication()
    {
        QFETCH(bool, shown);
        KyDebug::setGloballyEnabled(true);
        QWidget target;
        auto* tool = new QWidget(nullptr, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        QWidget* toolGuard = tool;
        auto* filter = new KyToolWindowEventFilter(tool, &target);
        QCOMPARE(filter->parent(), static_cast<QObject*>(tool));
        qApp->installEventFilter(filter);
        target.show();
        QVERIFY(QTest::qWaitForWindowExposed(&target));
        tool->setVisible(shown);

        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
                                             "bool KyToolWindowEventFilter --> QEvent::ApplicationDeactivate")));
        sendToApplication(QEvent::ApplicationDeactivate);
        QCOMPARE(flagsOf(tool), kPlainFlags);

        QVERIFY(!tool->isVisible()); // new flags hide a window; only the filter shows it again
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
                                             "bool KyToolWindowEventFilter --> QEvent::ApplicationActivate")));
        sendToApplication(QEvent::ApplicationActivate);
        QCOMPARE(flagsOf(tool), kOnTopFlags);
        QCOMPARE(tool->isVisible(), shown);
        QTRY_VERIFY(target.isActiveWindow());

        // The filter consumes nothing.
        QEvent other(QEvent::ApplicationActivate);
        QVERIFY(!filter->eventFilter(qApp, &other));
        delete toolGuard;
    }

    // Without a target window the return still restores the tool window.
    void noTargetWindow()
    {
        auto* tool = new QWidget(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
        auto* filter = new KyToolWindowEventFilter(tool, nullptr);
        qApp->installEventFilter(filter);
        tool->show();
        sendToApplication(QEvent::ApplicationDeactivate);
        sendToApplication(QEvent::ApplicationActivate);
        QCOMPARE(flagsOf(tool), kOnTopFlags);
        QVERIFY(tool->isVisible());
        delete tool;
    }

    // The other desktop's filter passes every event on and changes nothing.
    void otherDesktopFilterPassesEverything()
    {
        QWidget target;
        auto* tool = new QWidget(nullptr, Qt::Tool);
        auto* filter = new KyWin32ToolWindowEventFilter(tool, &target);
        QCOMPARE(filter->parent(), static_cast<QObject*>(tool));
        qApp->installEventFilter(filter);
        tool->show();
        const Qt::WindowFlags before = tool->windowFlags();
        for (QEvent::Type type : { QEvent::ApplicationDeactivate, QEvent::ApplicationActivate }) {
            QEvent event(type);
            QVERIFY(!filter->eventFilter(qApp, &event));
            sendToApplication(type);
        }
        QCOMPARE(tool->windowFlags(), before);
        QVERIFY(tool->isVisible());
        delete tool;
    }

    void glassHelpers()
    {
        QWidget widget;
        QVERIFY(!QtWin::isCompositionEnabled());
        QVERIFY(!QtWin::extendFrameIntoClientArea(&widget, 1, 2, 3, 4));
        QVERIFY(!QtWin::extendFrameIntoClientArea(&widget));
        QVERIFY(!QtWin::enableBlurBehindWindow(&widget, true));
        QVERIFY(!QtWin::enableBlurBehindWindow(&widget, false));

        QPalette palette = QApplication::palette();
        const QPalette saved = palette;
        palette.setColor(QPalette::Active, QPalette::Window, QColor(12, 34, 56));
        palette.setColor(QPalette::Inactive, QPalette::Window, QColor(12, 34, 56));
        palette.setColor(QPalette::Disabled, QPalette::Window, QColor(200, 0, 0));
        QApplication::setPalette(palette);
        QCOMPARE(QtWin::colorizatinColor(), QColor(12, 34, 56));
        QApplication::setPalette(saved);
    }
};

MERIVON_TEST_MAIN(TestToolWindowFilters)
#include "tst_toolwindowfilters.moc"
