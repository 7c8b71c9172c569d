// TEST_LOCKS: xvfb_screen
// TEST_SCALES: 1.5
// TEST_GTK_THEMES: Adwaita:dark
// The main window and the row editor on a real X display under a dark palette: one the
// test sets, or the desktop's dark GTK theme. Every text and picture the program paints on
// a ground of its own (the reschedule bar's segments, the row editor's card and note, the
// library's selection band, the dashboard tiles' headers) and the status bar's pictures on
// the theme's dark bar read, judged from the pixels of their glyphs; the attachment preview
// takes the theme's dark grounds, and its texts read on them.
#include "fixturetree.h"
#include "glyphcontrast.h"
#include "quickitems.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"
#include "windowfocus.h"
#include "xvfbscreen.h"

#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "panels/nuattachmentspreview.h"
#include "shell/kywindowcommands.h"
#include "shell/mainwindow.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/nuprojectdashboardtile.h"
#include "tasklist/nuprojectdashboardwidget.h"
#include "tasklist/nutaskreviewbars.h"
#include "widgets/kysegmentcontrol.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QQuickItem>
#include <QQuickWidget>
#include <QScreen>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

namespace {
// What text needs against its ground, and a picture or a field's hint (drawn at half the
// strength of its text, as the toolkit draws hints).
constexpr double kText = 4.5;
constexpr double kPicture = 3.0;
constexpr double kHint = 3.0;

const char* const kFixture = R"(
project Garden  uid=pG
  task Cut the hedge  uid=T1 comment='Borrow the long shears from the neighbours first'
  task Order seeds  uid=T2
)";

bool underGtkTheme()
{
    return qgetenv("QT_QPA_PLATFORMTHEME") == "gtk3";
}

// A dark palette as a user's own setting gives it: light text on dark grounds.
QPalette darkPalette()
{
    QPalette dark;
    const QColor window(53, 53, 53);
    const QColor base(36, 36, 36);
    const QColor text(238, 238, 236);
    const QColor greyed(127, 127, 127);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::Highlight, QColor(53, 132, 228));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    dark.setColor(QPalette::ToolTipBase, base);
    dark.setColor(QPalette::ToolTipText, text);
    for (QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        dark.setColor(QPalette::Disabled, role, greyed);
    return dark;
}

QString describe(const QString& what, const GlyphContrast::Reading& reading)
{
    return what + QStringLiteral(": ") + reading.describe();
}

bool reads(const GlyphContrast::Reading& reading, double needed)
{
    return reading.glyphPixels > 0 && reading.ratio >= needed;
}

// A window as large as the screen allows at this scale, up to the first-start size.
void placeWindow(MainWindow* window)
{
    const QRect room = window->screen()->availableGeometry();
    window->setGeometry(room.x() + 10, room.y() + 30, qMin(1100, room.width() - 20), qMin(650, room.height() - 60));
}

QImage shotOf(MainWindow* window, const QString& name)
{
    QTest::qWait(300);
    const QImage shot = XvfbScreen::grabWindow(window);
    const QString path = XvfbScreen::saveScreenshot(shot, name + QStringLiteral(".png"));
    if (!path.isEmpty())
        qInfo("screenshot: %s", qPrintable(path));
    return shot;
}

// The window on the project, its first task chosen by a click, the task list focused.
bool showGarden(MainWindow* window)
{
    placeWindow(window);
    window->listNavigator()->goToProject(QStringLiteral("pG"));
    NuActionTreeWidget* tree = window->actionDock()->actionTreeWidget();
    if (!giveFocus(window, tree))
        return false;
    const QRect row = tree->visualRect(tree->model()->index(0, 0));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(row.center().x(), row.top() + 8));
    return QTest::qWaitFor([tree] { return tree->currentIndex().row() == 0; });
}

QRect inWindow(QWidget* widget, const QRect& rect, QWidget* window)
{
    return XvfbScreen::inWindow(widget, rect, window);
}

// Slack in device pixels for a distance in logical ones.
QPoint slack(int x, int y)
{
    const qreal ratio = qApp->devicePixelRatio();
    return QPoint(qCeil(x * ratio), qCeil(y * ratio));
}

// The first line of a text edit's text, as it lies in the window.
GlyphContrast::Reading firstLine(const QImage& shot, QTextEdit* edit, QWidget* window)
{
    const QTextBlock block = edit->document()->firstBlock();
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return GlyphContrast::Reading();
    const QTextLine line = layout->lineAt(0);
    const QPointF inDocument = layout->position() + QPointF(line.x(), line.y() + line.ascent());
    const QPoint scroll = edit->viewport()->mapTo(window, QPoint(0, 0));
    const QPointF origin = inDocument + QPointF(scroll);
    const QRect area = inWindow(edit->viewport(), edit->viewport()->rect(), window);
    return GlyphContrast::ofLine(shot, area, origin, edit->document()->defaultFont(),
                                 block.text().mid(line.textStart(), line.textLength()));
}

// The placeholder of an empty field, where the field starts its text.
GlyphContrast::Reading placeholder(const QImage& shot, QLineEdit* field, QWidget* window)
{
    const QRect cursor = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QRect line(cursor.center().x(), cursor.top(), field->width() - cursor.center().x(), cursor.height());
    return GlyphContrast::ofText(shot, inWindow(field, line, window), field->font(), Qt::AlignLeft | Qt::AlignVCenter,
                                 field->placeholderText(), slack(3, 2));
}
} // namespace

class TestDarkThemeScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        if (underGtkTheme()) {
            QVERIFY2(GlyphContrast::luminance(QApplication::palette().color(QPalette::Window)) < 0.1,
                     "the desktop's dark GTK theme gave no dark palette: Qt's GTK platform theme comes with the "
                     "package qt6-gtk-platformtheme");
        } else {
            QApplication::setPalette(darkPalette());
        }
        // The theme's text is light: what the program paints on grounds of its own must not take it.
        QVERIFY(GlyphContrast::luminance(QApplication::palette().color(QPalette::WindowText)) > 0.5);
    }
    void init() { TestEnvironment::clearSettingsPastFirstRun(); }

    // With a task chosen the reschedule bar takes clicks: its labels on their light segments.
    void rescheduleBarLabelsRead()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        MainWindow window;
        QVERIFY(showGarden(&window));
        KySegmentControl* bar = window.actionDock()->reviewBars()->rescheduleControl();
        QTRY_VERIFY(bar->segmentEnabled(0));
        const QImage shot = shotOf(&window, QStringLiteral("dark-main-window"));
        int measured = 0;
        for (int i = 0; i < bar->count(); ++i) {
            // A label squeezed to an ellipsis is not the text the mask would draw.
            if (bar->isSegmentTextElided(i))
                continue;
            ++measured;
            // Centred in the room left of a menu arrow, where a segment has one.
            const GlyphContrast::Reading reading =
                GlyphContrast::ofText(shot, inWindow(bar, bar->segmentRect(i), &window), KySegmentControl::segmentFont(false),
                                      Qt::AlignCenter, bar->segmentText(i), slack(6, 2));
            QVERIFY2(reads(reading, kText), qPrintable(describe(bar->segmentText(i), reading)));
        }
        QVERIFY2(measured >= bar->count() / 2, qPrintable(QString::number(measured)));
    }

    // The status bar follows the theme: its pictures, drawn dark, read on its dark ground.
    void statusBarPicturesRead()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        MainWindow window;
        QVERIFY(showGarden(&window));
        const QImage shot = shotOf(&window, QStringLiteral("dark-status-bar"));
        const QList<QPushButton*> buttons = window.statusBarButtons();
        QVERIFY(!buttons.isEmpty());
        for (QPushButton* button : buttons) {
            QVERIFY(button->isEnabled());
            const QSize size = button->iconSize();
            const QRect picture(button->rect().center() - QPoint(size.width() / 2, size.height() / 2), size);
            const GlyphContrast::Reading reading = GlyphContrast::ofPicture(
                shot, inWindow(button, picture, &window), button->icon().pixmap(size), slack(3, 3));
            QVERIFY2(reads(reading, kPicture), qPrintable(describe(QStringLiteral("status bar picture"), reading)));
        }
    }

    // The library shows the project chosen, banded grey-blue without the keyboard and blue
    // with it; its name reads on both.
    void librarySelectionReads_data()
    {
        QTest::addColumn<bool>("focused");
        QTest::newRow("band without the keyboard") << false;
        QTest::newRow("band with the keyboard") << true;
    }
    void librarySelectionReads()
    {
        QFETCH(bool, focused);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        MainWindow window;
        QVERIFY(showGarden(&window));
        NuProjectTreeWidget* library = window.projectDock()->projectTreeWidget();
        if (focused)
            QVERIFY(giveFocus(&window, library));
        const QModelIndex project = library->currentIndex();
        QCOMPARE(project.data().toString(), QStringLiteral("Garden"));
        const QImage shot = shotOf(&window, focused ? QStringLiteral("dark-library-focused") : QStringLiteral("dark-library"));
        // The name follows the row's picture.
        const QRect name = inWindow(library->viewport(), library->visualRect(project).adjusted(40, 0, 0, 0), &window);
        const GlyphContrast::Reading reading =
            GlyphContrast::ofText(shot, name, project.data(Qt::FontRole).value<QFont>(), Qt::AlignLeft | Qt::AlignVCenter,
                                  project.data().toString(), slack(16, 2));
        QVERIFY2(reads(reading, kText), qPrintable(describe(project.data().toString(), reading)));
    }

    // The row editor on its near-white card: the note on its pale yellow ground, the level's
    // label, and the hints of the empty fields.
    void editorTextsRead()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        MainWindow window;
        placeWindow(&window);
        window.listNavigator()->goToProject(QStringLiteral("pG"));
        NuActionTreeWidget* tree = window.actionDock()->actionTreeWidget();
        QVERIFY(giveFocus(&window, tree));
        tree->setCurrentIndex(tree->model()->index(0, 0));
        QTest::keyClick(tree, Qt::Key_Return);
        QWidget* editor = nullptr;
        QTRY_VERIFY((editor = tree->viewport()->findChild<QWidget*>(QStringLiteral("editorframe"))));
        auto* note = editor->findChild<QTextEdit*>(QStringLiteral("commentTextEdit"));
        QVERIFY(note);
        QCOMPARE(note->toPlainText(), QStringLiteral("Borrow the long shears from the neighbours first"));
        // Out of the title, so that the fields show as they do while the user looks at them.
        note->setFocus(Qt::OtherFocusReason);
        const QImage shot = shotOf(&window, QStringLiteral("dark-row-editor"));

        const GlyphContrast::Reading noteLine = firstLine(shot, note, &window);
        QVERIFY2(reads(noteLine, kText), qPrintable(describe(QStringLiteral("note"), noteLine)));

        auto* level = editor->findChild<QLabel*>(QStringLiteral("protectionLevelHRLabel"));
        QVERIFY(level && !level->text().isEmpty());
        const GlyphContrast::Reading levelText =
            GlyphContrast::ofText(shot, inWindow(level, level->contentsRect(), &window), level->font(),
                                  int(level->alignment()), level->text());
        QVERIFY2(reads(levelText, kText), qPrintable(describe(level->text(), levelText)));

        for (const char* name : { "dateLineEdit", "durationLineEdit", "locationLineEdit", "progressLineEdit" }) {
            auto* field = editor->findChild<QLineEdit*>(QLatin1String(name));
            QVERIFY2(field && field->text().isEmpty() && !field->placeholderText().isEmpty(), name);
            const GlyphContrast::Reading hint = placeholder(shot, field, &window);
            QVERIFY2(reads(hint, kHint), qPrintable(describe(field->placeholderText(), hint)));
        }
    }

    // The attachment preview follows the theme as the other windows do: its title, the
    // name of an attachment in its list (also chosen), the hint where the preview goes and
    // its buttons stand on the theme's grounds, and read.
    void previewFollowsTheTheme()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        QVERIFY(TestSql::insertRow(tdb.db(), "nuattachments",
                                   { { "uid", "A1" }, { "itemuid", "T1" }, { "link", "file:///home/me/hedge%20plan.txt" },
                                     { "att_type", "FILE" }, { "attachment", QByteArray("the plan").toBase64() } }));
        MainWindow window;
        QVERIFY(showGarden(&window));
        window.windowCommands()->togglePropsWindow();
        NuAttachmentsPreview* preview = window.attachmentsPreview();
        QVERIFY(QTest::qWaitForWindowExposed(preview));
        QQuickWidget* view = preview->view();
        QQuickItem* name = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(view->rootObject()
                                     && (name = QuickItems::find(view->rootObject(), QStringLiteral("attachmentName")))
                                     && !name->property("text").toString().isEmpty(),
                                 20000);
        struct Shown
        {
            const char* objectName;
            int flags;
            double needed;
            // The theme's colour its ground has; any of the theme's grounds when none is named.
            QPalette::ColorRole ground = QPalette::NoRole;
        };
        const Shown hints[] = { { "title", Qt::AlignCenter, kText },
                                { "attachmentName", Qt::AlignLeft | Qt::AlignVCenter, kText },
                                // "Select an attachment", a hint.
                                { "previewName", Qt::AlignHCenter | Qt::AlignTop, kHint } };
        // The attachment chosen: its row in the theme's selection colours, which read as well
        // as the theme makes them (Adwaita's dark selection is under 4.5 for small text: its
        // text is taken for the theme's selected text, not measured against a ratio), the
        // buttons on.
        const Shown chosen[] = { { "attachmentName", Qt::AlignLeft | Qt::AlignVCenter, 0, QPalette::Highlight },
                                 { "openButton", Qt::AlignCenter, kText },
                                 { "deleteButton", Qt::AlignCenter, kText } };
        // Each text where the panel draws it, read from the screen until the panel has drawn it.
        const auto readText = [&](const QImage& shot, const Shown& shown) {
            QQuickItem* item = QuickItems::find(view->rootObject(), QLatin1String(shown.objectName));
            if (!item)
                return GlyphContrast::Reading();
            const QRect inView = item->mapRectToScene(item->boundingRect()).toAlignedRect();
            const QRect rect(view->mapTo(preview, inView.topLeft()), inView.size());
            return GlyphContrast::ofText(shot, rect, item->property("font").value<QFont>(), shown.flags,
                                         item->property("text").toString(), slack(4, 3));
        };
        // The ground is one of the theme's: its window, a field's, a button's or the selection's.
        const auto themesGround = [](const QColor& ground, QPalette::ColorRole named) {
            const QPalette theme = QApplication::palette();
            const QList<QPalette::ColorRole> roles = named != QPalette::NoRole
                ? QList<QPalette::ColorRole> { named }
                : QList<QPalette::ColorRole> { QPalette::Window, QPalette::Base, QPalette::Button, QPalette::Highlight };
            for (QPalette::ColorRole role : roles) {
                const QColor colour = theme.color(QPalette::Active, role);
                if (qMax(qAbs(colour.red() - ground.red()), qMax(qAbs(colour.green() - ground.green()),
                                                                 qAbs(colour.blue() - ground.blue())))
                    <= 24)
                    return true;
            }
            return false;
        };
        // On the selection, the glyphs are of the theme's selected text rather than its ground.
        const auto selectedInk = [](const GlyphContrast::Reading& reading) {
            const double ink = GlyphContrast::luminance(reading.ink);
            const double text = GlyphContrast::luminance(QApplication::palette().color(QPalette::Active, QPalette::HighlightedText));
            return qAbs(ink - text) < qAbs(ink - GlyphContrast::luminance(reading.ground));
        };
        const auto followsTheTheme = [&](const QImage& shot, const Shown& shown) {
            const GlyphContrast::Reading reading = readText(shot, shown);
            return reads(reading, shown.needed) && themesGround(reading.ground, shown.ground)
                && (shown.ground != QPalette::Highlight || selectedInk(reading));
        };
        const auto checkAll = [&](const auto& texts, const QString& screenshot) {
            // Until the panel has drawn what it shows; a reading that never passes is named below.
            QImage shot;
            static_cast<void>(QTest::qWaitFor(
                [&] {
                    shot = XvfbScreen::grabWindow(preview);
                    for (const Shown& shown : texts)
                        if (!followsTheTheme(shot, shown))
                            return false;
                    return true;
                },
                20000));
            const QString path = XvfbScreen::saveScreenshot(shot, screenshot);
            if (!path.isEmpty())
                qInfo("screenshot: %s", qPrintable(path));
            for (const Shown& shown : texts) {
                const GlyphContrast::Reading reading = readText(shot, shown);
                QVERIFY2(followsTheTheme(shot, shown),
                         qPrintable(describe(QLatin1String(shown.objectName), reading) + QStringLiteral(", ground ")
                                    + reading.ground.name()));
            }
        };
        checkAll(hints, QStringLiteral("dark-preview.png"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(QMetaObject::invokeMethod(view->rootObject(), "select", Q_ARG(QVariant, 0)));
        QQuickItem* open = QuickItems::find(view->rootObject(), QStringLiteral("openButton"));
        QVERIFY(open);
        QTRY_VERIFY(open->isEnabled());
        checkAll(chosen, QStringLiteral("dark-preview-chosen.png"));
    }

    // The dashboard's tiles have white headers; their buttons' captions read on them.
    void dashboardCaptionsRead()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        MainWindow window;
        placeWindow(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.action("goProjectDashboard")->trigger();
        NuProjectDashboardWidget* dashboard = window.actionDock()->projectDashboard();
        QTRY_VERIFY(dashboard->isVisible() && !dashboard->tiles().isEmpty());
        NuProjectDashboardTile* tile = dashboard->tiles().first();
        const QImage shot = shotOf(&window, QStringLiteral("dark-dashboard"));
        for (QPushButton* button : { tile->closeButton(), tile->toggleButton() }) {
            const GlyphContrast::Reading reading = GlyphContrast::ofText(
                shot, inWindow(button, button->rect(), &window), button->font(), Qt::AlignCenter, button->text());
            QVERIFY2(reads(reading, kText), qPrintable(describe(button->text(), reading)));
        }
    }
};

MERIVON_XVFB_TEST_MAIN(TestDarkThemeScreen)
#include "tst_darkthemescreen.moc"
