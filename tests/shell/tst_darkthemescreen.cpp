// TEST_LOCKS: xvfb_screen
// TEST_SCALES: 1.5
// TEST_GTK_THEMES: Adwaita:dark
// The main window and the row editor on a real X display under a dark palette: one the
// test sets, or the desktop's dark GTK theme. Every text and picture the program paints on
// a ground of its own (the reschedule bar's segments, the row editor's card and note, the
// library's selection band, the dashboard tiles' headers) and the status bar's pictures on
// the theme's dark bar read, judged from the pixels of their glyphs; the panels (the
// attachment preview, the inspector, the row editor's pickers, the alert) and the help pages
// take the theme's dark grounds, and their texts read on them.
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
#include "models/projectmodel.h"
#include "panels/kyhelpviewer.h"
#include "panels/nualertviewer.h"
#include "panels/nuattachmentspreview.h"
#include "panels/nucollectiondetailsinspector.h"
#include "panels/nupickerpopover.h"
#include "shell/kywindowcommands.h"
#include "shell/mainwindow.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/nuprojectdashboardtile.h"
#include "tasklist/nuprojectdashboardwidget.h"
#include "tasklist/nutaskreviewbars.h"
#include "storage/kyink.h"
#include "widgets/kyactionbarbutton.h"
#include "widgets/kysegmentcontrol.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QQuickItem>
#include <QQuickWidget>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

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

// The project yellow ("Yellow" taken in its own colour), and a context for the lists.
const char* const kPanelFixture = R"(
project Garden  uid=pG  status=1
  task Cut the hedge  uid=T1  level=0
  task Order seeds  uid=T2
context Neighbours  uid=cN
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
// Where a text of a panel stands, and so the ink it must take.
enum class Ground {
    // One of the theme's grounds (its window, a field's, a button's): it reads there.
    Theme,
    // The theme's selection, in the theme's selected text, which reads as well as the theme
    // makes it (Adwaita's dark selection is under 4.5 for small text).
    Selection,
    // A colour of the panel's own: black or white, by that colour's luminance.
    Own,
};

// A text of a QML panel, by its item's object name.
struct PanelText
{
    const char* objectName;
    int flags;
    Ground ground = Ground::Theme;
    double needed = kText;
};

// The text of the panel's item where the panel draws it, in a shot of window.
GlyphContrast::Reading readPanelText(const QImage& shot, QWidget* window, QQuickWidget* view, const PanelText& text)
{
    QQuickItem* item = view->rootObject() ? QuickItems::find(view->rootObject(), QLatin1String(text.objectName)) : nullptr;
    if (!item || !item->isVisible())
        return GlyphContrast::Reading();
    QRectF area = item->boundingRect();
    // A control lays its text out inside its padding: across, between its sides' paddings;
    // down, centred between its top and bottom ones, on a band as high as the control, so
    // that a line taller than the padded band (a field's bold text) is measured whole.
    if (item->property("leftPadding").isValid()) {
        const qreal down = (item->property("topPadding").toReal() - item->property("bottomPadding").toReal()) / 2;
        area.adjust(item->property("leftPadding").toReal(), down, -item->property("rightPadding").toReal(), down);
    }
    const QRect inView = item->mapRectToScene(area).toAlignedRect();
    const QRect rect(view->mapTo(window, inView.topLeft()), inView.size());
    return GlyphContrast::ofText(shot, rect, item->property("font").value<QFont>(), text.flags,
                                 item->property("text").toString(), slack(4, 3));
}

// The ground is one of these colours of the theme, in a window with the keyboard or without.
bool themesGround(const QColor& ground, std::initializer_list<QPalette::ColorRole> roles)
{
    const QPalette theme = QApplication::palette();
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
        for (QPalette::ColorRole role : roles) {
            const QColor colour = theme.color(group, role);
            if (qMax(qAbs(colour.red() - ground.red()), qMax(qAbs(colour.green() - ground.green()),
                                                             qAbs(colour.blue() - ground.blue())))
                <= 24)
                return true;
        }
    }
    return false;
}

// The glyphs are of that ink rather than of their ground.
bool inkIs(const GlyphContrast::Reading& reading, const QColor& ink)
{
    const double glyphs = GlyphContrast::luminance(reading.ink);
    return qAbs(glyphs - GlyphContrast::luminance(ink))
        < qAbs(glyphs - GlyphContrast::luminance(reading.ground));
}

// Empty when the text stands as its ground asks; otherwise what is wrong.
QString misread(const GlyphContrast::Reading& reading, const PanelText& text)
{
    if (reading.glyphPixels == 0)
        return QStringLiteral("not drawn");
    switch (text.ground) {
    case Ground::Theme:
        if (!themesGround(reading.ground, { QPalette::Window, QPalette::Base, QPalette::Button }))
            return QStringLiteral("not on a ground of the theme");
        return reads(reading, text.needed) ? QString() : QStringLiteral("does not read");
    case Ground::Selection:
        if (!themesGround(reading.ground, { QPalette::Highlight }))
            return QStringLiteral("not on the theme's selection");
        return inkIs(reading, QApplication::palette().color(QPalette::Active, QPalette::HighlightedText))
            ? QString()
            : QStringLiteral("not in the theme's selected text");
    case Ground::Own:
        if (!inkIs(reading, KyInk::on(reading.ground)))
            return QStringLiteral("not black or white by its ground's luminance");
        return reads(reading, text.needed) ? QString() : QStringLiteral("does not read");
    }
    return QStringLiteral("no such ground");
}

// Waits until every text of the panel in window stands as its ground asks, and saves the
// screenshot; empty then, otherwise the texts that never did, each with its reading.
QString panelTextsMisread(QWidget* window, QQuickWidget* view, const QList<PanelText>& texts, const QString& screenshot)
{
    QImage shot;
    QStringList wrong;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            shot = XvfbScreen::grabWindow(window);
            wrong.clear();
            for (const PanelText& text : texts) {
                const GlyphContrast::Reading reading = readPanelText(shot, window, view, text);
                const QString why = misread(reading, text);
                if (!why.isEmpty())
                    wrong << describe(QLatin1String(text.objectName), reading) + QStringLiteral(", ground ")
                            + reading.ground.name() + QStringLiteral(": ") + why;
            }
            return wrong.isEmpty();
        },
        20000));
    const QString path = XvfbScreen::saveScreenshot(shot, screenshot);
    if (!path.isEmpty())
        qInfo("screenshot: %s", qPrintable(path));
    return wrong.join(QStringLiteral("; "));
}

// A picker of the row editor, by the editor's button that opens it.
struct PickerCase
{
    const char* button;
    QList<PanelText> texts;
};

const PickerCase& pickerCase(const QString& name)
{
    static const QHash<QString, PickerCase> cases {
        { QStringLiteral("date"),
          { "dateLineCalendarButton",
            { // The review date's field, chosen; the start's, with its "None".
              { "fieldLabel0", Qt::AlignLeft | Qt::AlignTop, Ground::Selection },
              { "fieldLabel1", Qt::AlignLeft | Qt::AlignTop },
              { "fieldDate1", Qt::AlignLeft | Qt::AlignTop },
              { "month", Qt::AlignCenter },
              { "weekday1", Qt::AlignHCenter | Qt::AlignTop },
              { "quick0", Qt::AlignCenter },
              { "done", Qt::AlignCenter } } } },
        { QStringLiteral("repeat"),
          { "repeatPopUpButton",
            { { "caption", Qt::AlignLeft | Qt::AlignTop },
              // "Never", the task's rule.
              { "unitCaption0", Qt::AlignLeft | Qt::AlignTop, Ground::Selection },
              { "unitCaption1", Qt::AlignLeft | Qt::AlignTop },
              { "done", Qt::AlignCenter } } } },
        { QStringLiteral("protection level"),
          { "protectionLevelPopUpButton",
            { { "caption", Qt::AlignLeft | Qt::AlignTop },
              // L0, the task's level.
              { "levelCaption0", Qt::AlignCenter, Ground::Selection },
              { "levelCaption1", Qt::AlignCenter },
              { "levelName", Qt::AlignCenter } } } },
        { QStringLiteral("contexts"),
          { "contextButton",
            { // Plain contexts, the role chosen; role R beside it.
              { "roleCaption0", Qt::AlignCenter, Ground::Selection },
              { "roleCaption1", Qt::AlignCenter },
              { "roleName", Qt::AlignLeft | Qt::AlignTop },
              { "contextName0", Qt::AlignLeft | Qt::AlignVCenter } } } },
    };
    return cases.find(name).value();
}

// The one picker shown, when there is one.
NuPickerPopOver* shownPicker()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* picker = qobject_cast<NuPickerPopOver*>(widget);
        if (picker && picker->isVisible())
            return picker;
    }
    return nullptr;
}

// The colours a help page gives its ground and its texts, as the page computes them.
QVariantMap helpPageColours(QWebEnginePage* page)
{
    QVariantMap colours;
    bool answered = false;
    page->runJavaScript(QStringLiteral("(function() {"
                                       "  const colours = { ground: getComputedStyle(document.body).backgroundColor };"
                                       "  for (const selector of ['body', 'h1', 'h2', 'td', 'td.key', 'a', 'p.nav']) {"
                                       "    const element = document.querySelector(selector);"
                                       "    colours[selector] = element ? getComputedStyle(element).color : '';"
                                       "  }"
                                       "  return colours;"
                                       "})()"),
                        [&](const QVariant& result) {
                            colours = result.toMap();
                            answered = true;
                        });
    static_cast<void>(QTest::qWaitFor([&] { return answered; }, 20000));
    return colours;
}

// A CSS colour, "rgb(r, g, b)" or "rgba(r, g, b, a)", laid over the ground.
QColor cssColourOn(const QString& css, const QColor& ground)
{
    static const QRegularExpression form(
        QStringLiteral("^rgba?\\(\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)(?:,\\s*([0-9.]+))?\\s*\\)$"));
    const QRegularExpressionMatch match = form.match(css.trimmed());
    if (!match.hasMatch())
        return QColor();
    const double alpha = match.captured(4).isEmpty() ? 1 : match.captured(4).toDouble();
    const auto channel = [&](int index, int under) {
        return qRound(match.captured(index).toInt() * alpha + under * (1 - alpha));
    };
    return QColor(channel(1, ground.red()), channel(2, ground.green()), channel(3, ground.blue()));
}

// The most common colour of the area of the shot.
QColor commonColour(const QImage& shot, const QRect& area)
{
    QHash<QRgb, int> counts;
    const QRect inside = area.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[shot.pixel(x, y)];
    QRgb common = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            common = it.key();
        }
    }
    return most > 0 ? QColor::fromRgb(common) : QColor();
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
        const QList<PanelText> hints { { "title", Qt::AlignCenter },
                                       { "attachmentName", Qt::AlignLeft | Qt::AlignVCenter },
                                       // "Select an attachment", a hint.
                                       { "previewName", Qt::AlignHCenter | Qt::AlignTop, Ground::Theme, kHint } };
        QString wrong = panelTextsMisread(preview, view, hints, QStringLiteral("dark-preview.png"));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QVERIFY(QMetaObject::invokeMethod(view->rootObject(), "select", Q_ARG(QVariant, 0)));
        QQuickItem* open = QuickItems::find(view->rootObject(), QStringLiteral("openButton"));
        QVERIFY(open);
        QTRY_VERIFY(open->isEnabled());
        // The attachment chosen: its row in the theme's selection colours, the buttons on;
        // its type on the badge's own grey.
        const QList<PanelText> chosen { { "attachmentName", Qt::AlignLeft | Qt::AlignVCenter, Ground::Selection },
                                        { "openButton", Qt::AlignCenter },
                                        { "deleteButton", Qt::AlignCenter },
                                        { "attachmentBadge", Qt::AlignCenter, Ground::Own } };
        wrong = panelTextsMisread(preview, view, chosen, QStringLiteral("dark-preview-chosen.png"));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // The inspector follows the theme: its title, a label, the title's field, the kinds
    // (the one taken in the theme's selection), the status taken in its own yellow (with
    // black or white text by the yellow's luminance) and one not taken, a role box and
    // the list of contexts.
    void inspectorFollowsTheTheme()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kPanelFixture);
        MainWindow window;
        placeWindow(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ProjectModel* library = window.projectDock()->projectModel();
        emit window.projectDock()->projectTreeWidget()->clicked(library->indexForUID(QStringLiteral("pG")));
        window.windowCommands()->toggleCollectionDetailsEditor();
        NuCollectionDetailsInspector* inspector = window.inspector();
        QVERIFY(QTest::qWaitForWindowExposed(inspector));
        QQuickWidget* view = inspector->view();
        QTRY_VERIFY_WITH_TIMEOUT(view->rootObject() && view->rootObject()->property("isProject").toBool()
                                     && QuickItems::find(view->rootObject(), QStringLiteral("contextName0")),
                                 20000);
        const QList<PanelText> texts { { "title", Qt::AlignCenter },
                                       { "kindLabel", Qt::AlignLeft | Qt::AlignVCenter },
                                       { "titleField", Qt::AlignLeft | Qt::AlignVCenter },
                                       { "category0Caption", Qt::AlignCenter, Ground::Selection },
                                       { "category1Caption", Qt::AlignCenter },
                                       { "status0Caption", Qt::AlignCenter },
                                       { "status1Caption", Qt::AlignCenter, Ground::Own },
                                       { "roleLabel1", Qt::AlignLeft | Qt::AlignTop },
                                       { "contextName0", Qt::AlignLeft | Qt::AlignVCenter } };
        const QString wrong = panelTextsMisread(inspector, view, texts, QStringLiteral("dark-inspector.png"));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // Each picker of the row editor, opened by its button, follows the theme: its captions,
    // the choice taken in the theme's selection, one not taken, its buttons and lists.
    void pickersFollowTheTheme_data()
    {
        QTest::addColumn<QString>("picker");
        for (const char* picker : { "date", "repeat", "protection level", "contexts" })
            QTest::newRow(picker) << QString::fromLatin1(picker);
    }
    void pickersFollowTheTheme()
    {
        QFETCH(QString, picker);
        const PickerCase& shown = pickerCase(picker);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kPanelFixture);
        MainWindow window;
        placeWindow(&window);
        window.listNavigator()->goToProject(QStringLiteral("pG"));
        NuActionTreeWidget* tree = window.actionDock()->actionTreeWidget();
        QVERIFY(giveFocus(&window, tree));
        tree->setCurrentIndex(tree->model()->index(0, 0));
        QTest::keyClick(tree, Qt::Key_Return);
        QWidget* editor = nullptr;
        QTRY_VERIFY((editor = tree->viewport()->findChild<QWidget*>(QStringLiteral("editorframe"))));
        auto* button = editor->findChild<KyActionBarButton*>(QLatin1String(shown.button));
        QVERIFY2(button, shown.button);
        QTest::mouseClick(button, Qt::LeftButton);
        NuPickerPopOver* popOver = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((popOver = shownPicker()), 20000);
        QVERIFY(QTest::qWaitForWindowExposed(popOver));
        QQuickWidget* view = popOver->view();
        QTRY_VERIFY_WITH_TIMEOUT(view->rootObject()
                                     && QuickItems::find(view->rootObject(), QLatin1String(shown.texts.last().objectName)),
                                 20000);
        const QString wrong = panelTextsMisread(popOver, view, shown.texts,
                                                QStringLiteral("dark-picker-%1.png").arg(picker).replace(QLatin1Char(' '), QLatin1Char('-')));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // The alert the WiFi sync shows follows the theme: its title, message and button.
    void alertFollowsTheTheme()
    {
        NuAlertViewer alert;
        alert.move(200, 200);
        alert.showAlertWithMessage(QStringLiteral("Pairing"), QStringLiteral("Type 4711 on the phone."));
        QVERIFY(QTest::qWaitForWindowExposed(&alert));
        QTRY_VERIFY_WITH_TIMEOUT(alert.view()->rootObject(), 20000);
        const QList<PanelText> texts { { "alertTitle", Qt::AlignLeft | Qt::AlignTop },
                                       { "alertMessage", Qt::AlignLeft | Qt::AlignTop },
                                       { "alertOk", Qt::AlignCenter } };
        const QString wrong = panelTextsMisread(&alert, alert.view(), texts, QStringLiteral("dark-alert.png"));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // The help pages follow the theme: the page shows the theme's field ground, and its
    // texts (body, headings, the keys, the links, and the hint under them) read on it.
    void helpFollowsTheTheme()
    {
        KyHelpViewer viewer;
        QSignalSpy finished(viewer.webView(), &QWebEngineView::loadFinished);
        viewer.openViewerWithFile(QStringLiteral("shortcutsmac.html"));
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty() && viewer.isVisible(), 60000);
        QVERIFY(finished.first().first().toBool());
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        const QColor base = QApplication::palette().color(QPalette::Active, QPalette::Base);
        const QVariantMap colours = helpPageColours(viewer.webView()->page());
        const QColor ground = cssColourOn(colours.value(QStringLiteral("ground")).toString(), Qt::black);
        QVERIFY2(themesGround(ground, { QPalette::Base }), qPrintable(colours.value(QStringLiteral("ground")).toString()));
        // The page's margin, left of its heading, as the screen shows it once the page has
        // painted its own ground there.
        QImage shot;
        QColor shown;
        const QRect margin = XvfbScreen::inWindow(viewer.webView(), QRect(2, 2, 12, 12), &viewer);
        const QRect inShot(margin.topLeft() * viewer.devicePixelRatioF(), margin.size() * viewer.devicePixelRatioF());
        const auto near = [](const QColor& a, const QColor& b) {
            return qMax(qAbs(a.red() - b.red()), qMax(qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue()))) <= 8;
        };
        static_cast<void>(QTest::qWaitFor(
            [&] {
                shot = XvfbScreen::grabWindow(&viewer);
                shown = commonColour(shot, inShot);
                return near(shown, ground);
            },
            20000));
        const QString path = XvfbScreen::saveScreenshot(shot, QStringLiteral("dark-help.png"));
        if (!path.isEmpty())
            qInfo("screenshot: %s", qPrintable(path));
        QVERIFY2(near(shown, ground) && themesGround(shown, { QPalette::Base }),
                 qPrintable(QStringLiteral("page ground %1, the theme's field %2").arg(shown.name(), base.name())));

        const QList<QPair<const char*, double>> texts { { "body", kText }, { "h1", kText }, { "h2", kText },
                                                        { "td", kText }, { "td.key", kText }, { "a", kText },
                                                        { "p.nav", kHint } };
        for (const auto& [selector, needed] : texts) {
            const QString css = colours.value(QLatin1String(selector)).toString();
            const QColor ink = cssColourOn(css, ground);
            QVERIFY2(ink.isValid(), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(selector), css)));
            QVERIFY2(GlyphContrast::contrast(ink, ground) >= needed,
                     qPrintable(QStringLiteral("%1: %2 on %3, %4").arg(QLatin1String(selector), ink.name(), ground.name())
                                    .arg(GlyphContrast::contrast(ink, ground))));
        }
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
