// TEST_LOCKS: xvfb_screen
// TEST_FONTS: second
// TEST_SCALES: 1.5
// TEST_TIMEOUT: 300
// A real X window on the test display (Xvfb), at its least size, at 760 x 560 and
// at its first-start size: every bar of the review list reads (figures clear of
// their badges, tags whole, labels whole or elided with their text as tool tip,
// nothing on top of anything else), at scale 1 and 1.5 and in a second font family.
#include "datebarbadges.h"
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "xvfbscreen.h"

#include "shell/kydroptargetwindow.h"
#include "shell/mainwindow.h"
#include "storage/kyclock.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/reschedulebar.h"
#include "widgets/kyactionbarbutton.h"
#include "widgets/kydatesegmentcontrol.h"
#include "widgets/kysegmentcontrol.h"

#include <QtGui/qguiapplication_platform.h>
#include <QHelpEvent>
#include <QScreen>
#include <QSettings>
#include <QToolTip>

#include <xcb/xcb.h>

#include <cmath>

namespace {

enum Size { Least, Small, FirstStart };

// An area in window pixels, in the pixels of a screenshot of that window.
QRect inShot(const QRect& area, const QImage& shot)
{
    const qreal ratio = shot.devicePixelRatio() > 1.0 ? shot.devicePixelRatio() : qApp->devicePixelRatio();
    return QRect(QPoint(int(area.left() * ratio), int(area.top() * ratio)),
                 QPoint(int((area.right() + 1) * ratio) - 1, int((area.bottom() + 1) * ratio) - 1));
}

int whitePixels(const QImage& shot, const QRect& area)
{
    const QRect device = inShot(area, shot).intersected(shot.rect());
    int white = 0;
    for (int y = device.top(); y <= device.bottom(); ++y)
        for (int x = device.left(); x <= device.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            white += c.red() > 225 && c.green() > 225 && c.blue() > 225;
        }
    return white;
}

// Whether an elided text shows whole as the tool tip of widget at pos.
bool tipShows(QWidget* widget, const QPoint& pos, const QString& text)
{
    QHelpEvent help(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    QCoreApplication::sendEvent(widget, &help);
    const bool shown = QTest::qWaitFor([&] { return QToolTip::text() == text; }, 2000);
    QToolTip::hideText();
    return shown;
}

QVector<quint32> cardinals(QWidget* window, const char* name)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return {};
    xcb_connection_t* connection = x11->connection();
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(qstrlen(name)), name), nullptr);
    if (!atom)
        return {};
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, xcb_window_t(window->winId()), atom->atom, XCB_ATOM_CARDINAL, 0, 32),
        nullptr);
    free(atom);
    QVector<quint32> values;
    if (reply) {
        const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            values << data[i];
        free(reply);
    }
    return values;
}

// Whether the X server holds the window at the size the window has in Qt: a size asked
// for has then gone through the window manager.
bool sizeApplied(QWidget* window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return false;
    xcb_connection_t* connection = x11->connection();
    xcb_get_geometry_reply_t* reply =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, xcb_drawable_t(window->winId())), nullptr);
    if (!reply)
        return false;
    const QSize native(reply->width, reply->height);
    free(reply);
    // A scaled window's pixels may round a pixel apart.
    const qreal ratio = window->devicePixelRatioF();
    return qAbs(native.width() - window->width() * ratio) <= 1 && qAbs(native.height() - window->height() * ratio) <= 1;
}

} // namespace

class TestLayoutAtAnySize : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    void reviewListReadsAtEverySize_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("least size") << int(Least);
        QTest::newRow("760x560") << int(Small);
        QTest::newRow("first start") << int(FirstStart);
    }
    void reviewListReadsAtEverySize()
    {
        QFETCH(int, size);
        TestEnvironment::clearSettingsPastFirstRun();
        QSettings().setValue(QStringLiteral("dropFramePosition"), 2);
        KyClock::setFixedDateTime(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), R"(
            project Office  uid=pO
              task Call the printer about the quote  review=2026-12-16T08:00 priority=2
              task Draft the meeting agenda  review=2026-12-16T09:30
              task Book the train to Hamburg  review=2026-12-17T09:00
              task Sort the archive  review=2026-12-18T09:00
              task Order paper  review=2026-11-30T09:00
        )");

        MainWindow window;
        NuActionDockWidget* pane = window.actionDock();
        pane->reloadItemsBySelection(QStringLiteral("INTERNAL REVIEW NEXT STEPS"), true, TaskListParams::Kind::ProjectList, 0, 0);
        // The badges, counted beside the window, are part of the bar's least width.
        QVERIFY(DateBarBadges::waitForCounts(pane->dateBar()));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect available = window.screen()->availableGeometry();
        const QSize least = window.minimumSizeHint();
        // A user of this screen can have the whole window at its least size.
        QVERIFY2(least.width() <= available.width() && least.height() <= available.height(),
                 qPrintable(QStringLiteral("least %1x%2, screen %3x%4").arg(least.width()).arg(least.height())
                                .arg(available.width()).arg(available.height())));
        switch (Size(size)) {
        case Least: window.resize(1, 1); break;
        case Small: window.resize(760, 560); break;
        case FirstStart: window.setGeometry(window.firstStartGeometry()); break;
        }
        QTRY_VERIFY2_WITH_TIMEOUT(sizeApplied(&window), "the window manager did not give the window its size", 10000);
        QVERIFY(window.width() >= least.width() && window.height() >= least.height());
        if (size == Small)
            QCOMPARE(window.size(), QSize(760, 560).expandedTo(least));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Painted at that size and as the active window before the screen is read.
        window.repaint();

        const QImage shot = XvfbScreen::grabWindow(&window);
        QVERIFY(!shot.isNull());
        const QString name = QStringLiteral("layout-%1-%2-scale%3.png")
                                 .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')),
                                      QString::fromLocal8Bit(qgetenv("MERIVON_TEST_FONTS")),
                                      QString::number(window.devicePixelRatioF()));
        qInfo("Screenshot: %s", qPrintable(XvfbScreen::saveScreenshot(shot, name)));

        // The bars sit one below the other inside the pane, none on another.
        const QList<QWidget*> bars{ pane->dateSegmentControl()->parentWidget(), pane->scopeRow(),
                                    pane->actionTreeWidget(), pane->reviewBars()->rescheduleBar(), pane->actionBar() };
        QRect previous;
        for (QWidget* bar : bars) {
            QVERIFY(bar->isVisible());
            const QRect rect = XvfbScreen::inWindow(bar, bar->rect(), &window);
            QVERIFY(XvfbScreen::inWindow(pane, pane->rect(), &window).contains(rect));
            QVERIFY2(!previous.intersects(rect), bar->metaObject()->className());
            previous = rect;
        }

        // Date bar: every segment at least its least width, each figure whole, right of
        // its tag and left of its badge, and the words along the left edges painted.
        KyDateSegmentControl* dates = pane->dateSegmentControl();
        QVERIFY(dates->count() >= 8);
        QVERIFY2(dates->width() >= dates->minimumSizeHint().width(),
                 qPrintable(QStringLiteral("%1 < %2").arg(dates->width()).arg(dates->minimumSizeHint().width())));
        int badges = 0;
        for (int i = 0; i < dates->count(); ++i) {
            const QRect rect = dates->segmentRect(i);
            const QString label = QStringLiteral("segment %1 (%2)").arg(i).arg(dates->segmentTag(i));
            QVERIFY2(rect.width() >= dates->segmentMinimumWidth(i), qPrintable(label));
            QVERIFY2(whitePixels(shot, XvfbScreen::inWindow(dates, QRect(rect.left() + 2, 2, 18, rect.height() - 12), &window))
                         > 15,
                     qPrintable(label + QStringLiteral(": no tag")));
            if (dates->segmentText(i).isEmpty() || dates->segmentIcon(i).isNull())
                continue;
            ++badges;
            const QString text = dates->segmentText(i);
            const QSize badgeSize = KyDateSegmentControl::badgeSize(dates->segmentIcon(i));
            const QRect badge(rect.right() - badgeSize.width() - 3, 4, badgeSize.width(), badgeSize.height());
            const QRect room = KyDateSegmentControl::numberRoomBesideBadge(rect);
            const QFontMetrics metrics(KyDateSegmentControl::fittedNumberFont(text, room.width(), true), dates);
            const QRect ink = metrics.tightBoundingRect(text).translated(room.left(), 2 + metrics.ascent());
            QVERIFY2(!ink.intersects(badge) && ink.left() >= rect.left() + 18,
                     qPrintable(label + QStringLiteral(": figure %1..%2, badge from %3")
                                    .arg(ink.left()).arg(ink.right()).arg(badge.left())));
            QVERIFY2(whitePixels(shot, XvfbScreen::inWindow(dates, ink, &window)) > 10, qPrintable(label));
            QCOMPARE(whitePixels(shot, XvfbScreen::inWindow(dates, QRect(QPoint(room.right() + 1, 20),
                                                                          QPoint(rect.right() - 1, rect.height() - 12)),
                                                             &window)),
                     0);
        }
        QVERIFY(badges >= 4);

        // Reschedule bar: each label whole, or elided with its text as tool tip, and
        // left of its menu arrow.
        KySegmentControl* reschedule = pane->reviewBars()->rescheduleBar()->findChild<KySegmentControl*>();
        QVERIFY(reschedule);
        const QFontMetrics labelMetrics(KySegmentControl::segmentFont(false), reschedule);
        for (int i = 0; i < reschedule->count(); ++i) {
            const QRect rect = reschedule->segmentRect(i);
            const QString text = reschedule->segmentText(i);
            const int arrowRoom = reschedule->segmentMenu(i) ? 10 : 0;
            QVERIFY2(rect.right() < reschedule->width(), qPrintable(text));
            const QString shown =
                labelMetrics.elidedText(text, Qt::ElideRight, KySegmentControl::labelRoom(rect.width(), arrowRoom));
            const int inkRight = rect.left() + (rect.width() - arrowRoom + labelMetrics.horizontalAdvance(shown)) / 2;
            if (arrowRoom)
                QVERIFY2(inkRight < rect.right() + 1 - 10, qPrintable(text));
            if (shown != text)
                QVERIFY2(tipShows(reschedule, rect.center(), text), qPrintable(text));
        }

        // Action bar: the buttons side by side, each label whole or elided with its text as tool tip.
        const QList<KyActionBarButton*> buttons = pane->actionBar()->findChildren<KyActionBarButton*>();
        QVERIFY(buttons.size() >= 7);
        for (KyActionBarButton* button : buttons) {
            for (KyActionBarButton* other : buttons)
                QVERIFY(button == other || !button->geometry().intersects(other->geometry()));
            if (button->label().isEmpty())
                continue;
            const int width = QFontMetrics(KyActionBarButton::labelFont(), button).horizontalAdvance(button->label());
            if (width > button->width() - 4)
                QVERIFY2(tipShows(button, button->rect().center(), button->label()), qPrintable(button->label()));
        }
        window.close();
    }

    void dropFrameTellsTheWindowManagerItsStrip()
    {
        TestEnvironment::clearSettingsPastFirstRun();
        QSettings().setValue(QStringLiteral("dropFramePosition"), 0);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        KyDropTargetWindow* frame = window.dropFrame();
        QVERIFY(frame->isVisible());
        const QVector<quint32> strut = cardinals(frame, "_NET_WM_STRUT_PARTIAL");
        QCOMPARE(strut.size(), 12);
        const qreal ratio = frame->devicePixelRatioF();
        const QRect strip = frame->collapsedRect();
        QCOMPARE(strut.at(0), quint32(std::ceil((strip.right() + 1) * ratio)));
        QCOMPARE(strut.at(4), quint32(std::floor(strip.top() * ratio)));
        QCOMPARE(strut.at(5), quint32(std::ceil((strip.bottom() + 1) * ratio)) - 1);
        QCOMPARE(cardinals(frame, "_NET_WM_STRUT").mid(0, 4), strut.mid(0, 4));
    }
};

MERIVON_XVFB_TEST_MAIN(TestLayoutAtAnySize)

#include "tst_layoutatanysize.moc"
