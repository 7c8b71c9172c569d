/*
 * Checks printed task lists by writing them to PDF, turning the pages back into images and
 * counting dark pixels in boxes where part of a row should or should not be. Where a row ought to
 * be is worked out here, apart from the print manager: the model is flattened in print order, the
 * row heights are spread over pages, and device pixels are converted to image pixels. A change to
 * indent, row height or page breaks in the printing code therefore needs the same change here.
 * Further tests paint single rows without a printer, or drive the dialog through preview, saving,
 * printing and failure.
 */
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPageLayout>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include "fixturetree.h"
#include "models/actionmodel.h"
#include "output/kyprintchecklistviewdelegate.h"
#include "output/kyprintmanager.h"
#include "output/kyprinttasklistviewdelegate.h"
#include "widgets/kymessagebox.h"
#include "modalanswerer.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"
#include "urlcatcher.h"

namespace {

// Device pixels per inch on the printed page. The pixel numbers in the tests rest on it, and
// printingAfterThePrintDialog checks that the manager's printer uses the same value. Three device
// pixels make one image pixel.
const int kDpi = 300;
const int kImageDpi = 100;   // pages are checked as images of this resolution

// The pages of a PDF file as images, made by poppler's pdftoppm.
QList<QImage> pdfPages(const QString& pdf, QString* error)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    // A missing tool is reported through the error text together with an empty list, so callers
    // should look at the error to tell it from a PDF without pages.
    if (tool.isEmpty()) {
        *error = QStringLiteral("pdftoppm (package poppler-utils) is needed to check printed pages");
        return {};
    }
    QTemporaryDir dir;
    QProcess process;
    process.start(tool, { QStringLiteral("-r"), QString::number(kImageDpi), QStringLiteral("-png"), pdf,
                          dir.filePath(QStringLiteral("page")) });
    // The wait also fails when the tool could not be started, not only after the 60 seconds are
    // over.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        *error = QStringLiteral("pdftoppm failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
        return {};
    }
    QList<QImage> pages;
    // The tool pads the page numbers to equal length, so sorting by name gives the order of the
    // pages.
    const QStringList files = QDir(dir.path()).entryList({ QStringLiteral("page*.png") }, QDir::Files, QDir::Name);
    // The images are loaded in full here, since the folder that holds the files is deleted when
    // the function returns.
    for (const QString& file : files)
        pages << QImage(dir.filePath(file)).convertToFormat(QImage::Format_RGB32);
    return pages;
}

// Where a point of the printable area (300 dpi device pixels) lies on a page image.
QPoint onImage(const QPageLayout& layout, qreal x, qreal y)
{
    // Boxes are given from the corner of the printable area, while the image shows the whole
    // sheet, so the margin is added first. With a left margin of 100 pixels, x = 200 becomes (100
    // + 200) / 3 = 100.
    const QRect paint = layout.paintRectPixels(kDpi);
    const qreal f = qreal(kImageDpi) / kDpi;
    return QPoint(qRound((paint.left() + x) * f), qRound((paint.top() + y) * f));
}

// Pixels in a box of the printable area that are darker than light grey.
int darkPixels(const QImage& page, const QPageLayout& layout, const QRectF& box, int threshold = 160)
{
    const QPoint from = onImage(layout, box.left(), box.top());
    const QPoint to = onImage(layout, box.right(), box.bottom());
    int count = 0;
    // The box is clipped to the page, so one that lies outside counts zero instead of reading
    // pixels that do not exist. A result of zero is therefore only worth something if the box is
    // known to lie on the page.
    for (int y = qMax(0, from.y()); y < qMin(page.height(), to.y()); ++y)
        for (int x = qMax(0, from.x()); x < qMin(page.width(), to.x()); ++x)
            if (qGray(page.pixel(x, y)) < threshold)
                ++count;
    return count;
}

// Pixels that are not white.
int inkedPixels(const QImage& page, const QPageLayout& layout, const QRectF& box)
{
    // 250 instead of 255 leaves room for near-white pixels from smoothing, yet still counts light
    // grey.
    return darkPixels(page, layout, box, 250);
}

// Rows in print order: each task, then its sub-tasks, with its depth.
struct PrintedRow
{
    // A plain index, not a persistent one: it holds only while the model does not change.
    QModelIndex index;
    int depth;
};

QList<PrintedRow> rowsInPrintOrder(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex(),
                                   int depth = 0)
{
    QList<PrintedRow> rows;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        rows << PrintedRow{ index, depth };
        // Sub-tasks follow their parent directly and one level deeper. A task without any has no
        // rows, which ends the recursion.
        rows << rowsInPrintOrder(model, index, depth + 1);
    }
    return rows;
}

// Where each row lands: its page (0 first) and top, for the given row heights.
struct Placement
{
    int page;
    int top;
};

QList<Placement> placeRows(const QList<int>& heights, int pageHeight)
{
    QList<Placement> placements;
    int page = 0;
    int position = 0;
    for (int h : heights) {
        // A row that would reach the page's end exactly already moves on: with rows of 168 on a
        // page of 504, the third row would end at 504 and starts the next page. At position 0 no
        // break is made, so a row taller than a page is placed there instead of leaving an empty
        // page before it.
        if (position > 0 && position + h >= pageHeight) {
            ++page;
            position = 0;
        }
        placements << Placement{ page, position };
        position += h;
    }
    return placements;
}

// The layout the print manager gives a PDF when no print dialog chose another.
QPageLayout defaultLayout()
{
    // The paper size can differ from machine to machine, so the tests take width and height from
    // this layout and not from fixed numbers.
    return QPrinter(QPrinter::HighResolution).pageLayout();
}

// Builds fixture text with 40, or however many, tasks T1, T2 and so on in one project, plus three
// nested rows below T1. The priorities run 1, 2, 3, 0 and repeat. The indentation is part of the
// fixture's format.
QString longList(int tasks)
{
    QString text = QStringLiteral("project Garden  uid=P1\n");
    // The first arg() call fills both places marked %1, the second fills the priority.
    for (int i = 1; i <= tasks; ++i)
        text += QStringLiteral("  task Task number %1  uid=T%1 priority=%2 flagged=0\n").arg(i).arg(i % 4);
    // The first task has a sub-task with a sub-task, the second is completed.
    text += QStringLiteral("    row nuitems  uid=S1 name='Sub-task one' nuprojects_uid=P1 super_uid=T1 priority=1\n");
    text += QStringLiteral("    row nuitems  uid=S2 name='Sub-sub-task' nuprojects_uid=P1 super_uid=S1 priority=1\n");
    text += QStringLiteral("    row nuitems  uid=S3 name='Sub-task two' nuprojects_uid=P1 super_uid=T1 priority=1\n");
    return text;
}

// The caller owns the returned model. Completed tasks are included, so that a finished one is
// printed too, and the sort order is fixed so that the rows come out the same in each run.
ActionModel* projectModel(QSqlDatabase db, const QString& project)
{
    TaskListParams params;
    params.listUID = project;
    params.completedFilter = TaskListParams::AllTasks;
    params.sortOrder = TaskListParams::SortAlphabetically;
    return new ActionModel(db, params);
}

} // namespace

// A model is handed over with setActionModel() before a list is written or previewed; without one
// the manager prints a blank page. The model stays the property of the test.
class TestKyPrintManager : public QObject
{
    Q_OBJECT

private slots:
    void checklistPagesAsImages_data() { TestDatabase::addDriverColumn(); }
    void checklistPagesAsImages()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, longList(40));
        // T2 is completed here, after the fixture has been loaded, to have one check box with a
        // mark in it.
        TestSql::exec(db, QStringLiteral("update nuitems set completed_dt = ? where uid = ?"),
                      { QStringLiteral("2026-01-01 10:00:00 +0000"), QStringLiteral("T2") });
        std::unique_ptr<ActionModel> model(projectModel(db, QStringLiteral("P1")));
        const QList<PrintedRow> rows = rowsInPrintOrder(*model);
        // 40 tasks and 3 nested ones. This shows that the sub-tasks are reached through their
        // parents and none is listed twice.
        QCOMPARE(rows.size(), 43);

        KyPrintManager manager;
        manager.setActionModel(model.get());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("Merivon Task List.pdf"));
        QVERIFY2(manager.writePdf(pdf), qPrintable(manager.errorText()));

        const QPageLayout layout = defaultLayout();
        const int pageHeight = layout.paintRectPixels(kDpi).height();
        // Checklist rows are all 168 device pixels high, whatever their depth or note.
        const QList<Placement> placed = placeRows(QList<int>(rows.size(), 168), pageHeight);
        const int expectedPages = placed.last().page + 1;
        // With a single page the page breaks would not be tested at all.
        QVERIFY(expectedPages >= 2);
        QCOMPARE(manager.renderedPageCount(), expectedPages);

        QString error;
        const QList<QImage> pages = pdfPages(pdf, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The manager's own count was checked above; this one is the number of pages really in the
        // file.
        QCOMPARE(pages.size(), expectedPages);

        // Offsets within a row are multiples of s. At 4 device pixels each, a row of 168 is 42 of
        // them high.
        const int s = 4;
        for (int i = 0; i < rows.size(); ++i) {
            const QImage& page = pages.at(placed.at(i).page);
            // The indent is a fixed 40 device pixels per level and is not multiplied by s.
            const qreal L = rows.at(i).depth * 40;
            // The card's left edge. At depth 0 it is 28 and the title starts at 28 + 124 = 152; at
            // depth 1 both move 40 to the right.
            const qreal cx = L + 7 * s;
            const qreal cy = placed.at(i).top + 3 * s;
            const qreal tx = cx + 31 * s;
            // The uid is read from the model, because alphabetical order need not follow the task
            // numbers.
            const QString uid = model->data(model->index(rows.at(i).index.row(), KyTaskColumns::ColUid,
                                                         rows.at(i).index.parent())).toString();
            // The check box: a square with a darker frame than its middle; a
            // completed task's box holds the dark check mark.
            const QRectF box(cx + 6 * s, cy + 4 * s, 19 * s, 19 * s);
            QVERIFY2(inkedPixels(page, layout, box) > 20, qPrintable(uid));
            // Six units are taken off each side, which leaves 7 of the 19 and keeps the frame out
            // of the count.
            const QRectF middle = box.adjusted(6 * s, 6 * s, -6 * s, -6 * s);
            if (uid == QLatin1String("T2"))
                QVERIFY2(darkPixels(page, layout, middle) > 10, "completed task shows its check mark");
            else
                QVERIFY2(darkPixels(page, layout, middle) == 0, qPrintable(uid));
            // Left of the indented card stays white: sub-tasks move 40 pixels right.
            if (rows.at(i).depth > 0) {
                // Where the unindented check box would stand, between the card's
                // edge and its own check box.
                QCOMPARE(inkedPixels(page, layout, QRectF(cx + 3, cy + 4 * s, 6 * s - 6, 19 * s)), 0);
            } else {
                // The counter-check: for a top-level row the same strip, 71 to 89, cuts through
                // the check box and must show ink. It proves that the empty strip above was looked
                // for in the right place.
                QVERIFY(inkedPixels(page, layout, QRectF(cx + 40 + 3, cy + 4 * s, 6 * s - 6, 19 * s)) > 0);
            }
            // The title is printed in dark ink where the title line stands.
            QVERIFY2(darkPixels(page, layout, QRectF(tx + 2 * s, cy + 11 * s, 120 * s, 14 * s), 120) > 50,
                     qPrintable(uid));
        }
        // Nothing is printed below the last row.
        const Placement last = placed.last();
        // The box keeps 4 device pixels away from the last row and from the end of the printable
        // area, so that rounding to image pixels does not pull in a neighbouring edge.
        QCOMPARE(inkedPixels(pages.last(), layout,
                             QRectF(0, last.top + 168 + 4, layout.paintRectPixels(kDpi).width(),
                                    pageHeight - last.top - 168 - 8)),
                 0);
    }

    void longTitleStaysInItsBox()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        QString fixture = QStringLiteral("project Garden  uid=P1\n  task ");
        // 30 times 15 characters make a title of 450, far wider than its box, so it has to be cut.
        for (int i = 0; i < 30; ++i)
            fixture += QStringLiteral("Wide words WWW ");
        fixture += QStringLiteral(" uid=T1\n");
        MERIVON_FIXTURE(db, fixture);
        std::unique_ptr<ActionModel> model(projectModel(db, QStringLiteral("P1")));
        KyPrintManager manager;
        manager.setActionModel(model.get());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("title.pdf"));
        QVERIFY(manager.writePdf(pdf));
        QString error;
        const QList<QImage> pages = pdfPages(pdf, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(pages.size(), 1);

        const QPageLayout layout = defaultLayout();
        const qreal s = 4;
        const qreal W = layout.paintRectPixels(kDpi).width();
        const qreal tx = 38 * s;
        // The title box starts at 38 s and so ends at W - 156 s. The project column starts at W -
        // 148 s, which leaves a gap of 8 s, or 32 device pixels.
        const qreal tw = W - 194 * s;
        const qreal sx = W - 148 * s;
        const qreal cy = 3 * s;
        // The title reaches the end of its box, and no letter stands in the gap
        // between the title box and the project column.
        QVERIFY(darkPixels(pages.first(), layout, QRectF(tx + tw - 60 * s, cy + 11 * s, 58 * s, 14 * s), 120) > 10);
        // Two device pixels are left out on each side of the gap. The limit of 200 also catches
        // the greyish edge of a letter that runs over.
        QCOMPARE(darkPixels(pages.first(), layout, QRectF(tx + tw + 2, cy, sx - tx - tw - 4, 36 * s), 200), 0);
    }

    void tasksheetPrintsNotesBelowTitles_data()
    {
        QTest::addColumn<int>("noteSize");
        QTest::addColumn<bool>("noteShown");
        // The numbers are the positions in the note size box, from the largest to no notes at all.
        QTest::newRow("large") << 0 << true;
        QTest::newRow("normal") << 1 << true;
        QTest::newRow("small") << 2 << true;
        QTest::newRow("none") << 3 << false;
    }
    void tasksheetPrintsNotesBelowTitles()
    {
        QFETCH(int, noteSize);
        QFETCH(bool, noteShown);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        QString fixture = longList(40);
        // The name sorts before "Task number 1", so the taller row stands near the top and moves
        // the rows after it. A wrong height for it would show in the places of all those rows.
        fixture += QStringLiteral(
            "  task AAA with a note  uid=N1 priority=1 comment='Bring the long ladder and the gloves; "
            "ask the neighbours first whether the van may stand in their drive for an afternoon.'\n");
        MERIVON_FIXTURE(db, fixture);
        std::unique_ptr<ActionModel> model(projectModel(db, QStringLiteral("P1")));
        const QList<PrintedRow> rows = rowsInPrintOrder(*model);

        KyPrintManager manager;
        manager.setActionModel(model.get());
        // The list type comes first, since the note size box is disabled while a checklist is
        // chosen.
        manager.listTypeBox()->setCurrentIndex(KyPrintManager::Tasksheet);
        manager.noteSizeBox()->setCurrentIndex(noteSize);
        QCOMPARE(manager.noteSize(), noteSize);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
        QVERIFY2(manager.writePdf(pdf), qPrintable(manager.errorText()));

        const QPageLayout layout = defaultLayout();
        const QRect paint = layout.paintRectPixels(kDpi);
        // The heights depend on note, width and note size, so they are asked from a second
        // delegate with the same settings. This test thus checks where the rows land; rowHeights
        // checks the heights themselves.
        KyPrintTasklistViewDelegate sheet;
        sheet.setNoteSize(noteSize);
        QList<int> heights;
        QStyleOptionViewItem option;
        for (const PrintedRow& row : rows) {
            // An indented row is narrower by its indent, and its note wraps sooner. Measured at
            // full width, the row could come out too low.
            option.rect = QRect(row.depth * 40, 0, paint.width() - row.depth * 40, 0);
            heights << sheet.sizeHint(option, row.index).height();
        }
        const QList<Placement> placed = placeRows(heights, paint.height());
        QCOMPARE(manager.renderedPageCount(), placed.last().page + 1);

        QString error;
        const QList<QImage> pages = pdfPages(pdf, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(pages.size(), placed.last().page + 1);

        // The task sheet is drawn smaller than the checklist: 42 units of 3 device pixels give its
        // lowest row of 126.
        const qreal s = 3;
        for (int i = 0; i < rows.size(); ++i) {
            const qreal L = rows.at(i).depth * 40;
            const qreal cx = L + 7 * s;
            const qreal cy = placed.at(i).top + 3 * s;
            const QImage& page = pages.at(placed.at(i).page);
            // Title in dark ink; the note, in grey, only below the task that has one.
            QVERIFY(darkPixels(page, layout, QRectF(cx + 33 * s, cy + 8 * s, 100 * s, 16 * s), 120) > 30);
            const bool hasNote = rows.at(i).index.sibling(rows.at(i).index.row(), KyTaskColumns::ColComment)
                                     .data().toString().size() > 0;
            // The note box left of the side column; a row without a shown note
            // ends 7s below the note's top.
            const qreal noteHeight = hasNote && noteShown ? 20 * s : 6 * s;
            const QRectF noteBox(cx + 33 * s, cy + 32 * s, paint.width() - L - 200 * s, noteHeight);
            const int noteInk = inkedPixels(page, layout, noteBox);
            if (hasNote && noteShown)
                QVERIFY2(noteInk > 100, "the note is printed below its title");
            else
                QVERIFY2(noteInk == 0, qPrintable(QStringLiteral("row %1 depth %2 ink %3").arg(i).arg(rows.at(i).depth).arg(noteInk)));
            // With notes switched off, a task that has one must not keep room for it.
            if (hasNote && !noteShown)
                QCOMPARE(heights.at(i), 126);
        }
    }

    void printedTextsStopBeforeTheFlag_data()
    {
        QTest::addColumn<int>("listType");
        QTest::newRow("checklist") << int(KyPrintManager::Checklist);
        QTest::newRow("task sheet") << int(KyPrintManager::Tasksheet);
    }
    void printedTextsStopBeforeTheFlag()
    {
        // The flag is printed over whatever lies under it: the project's name and the
        // review date must end before its first painted pixel in their rows. Rows that
        // differ only in that text look the same in the flag's columns.
        QFETCH(int, listType);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        // T1 and T2 differ in the project's name. T3 and T2 differ in the review date and also in
        // the title, but the title lies left of the columns that are compared.
        MERIVON_FIXTURE(db, R"(
            project Garden project with a long name for its column in print  uid=P1
              task Water the beans  uid=T1 flagged=1
            project G  uid=P2
              task Water the beans  uid=T2 flagged=1
              task Water the peas  uid=T3 flagged=1 review=2026-12-28T22:45
        )");
        std::unique_ptr<ActionModel> longProject(projectModel(db, QStringLiteral("P1")));
        std::unique_ptr<ActionModel> shortProject(projectModel(db, QStringLiteral("P2")));
        // Looks through the top-level rows only and gives an invalid index when the uid is not
        // there.
        const auto rowOf = [](ActionModel* model, const QString& uid) {
            for (int row = 0; row < model->rowCount(); ++row)
                if (model->index(row, KyTaskColumns::ColUid).data().toString() == uid)
                    return model->index(row, 0);
            return QModelIndex();
        };
        KyPrintChecklistViewDelegate checklist;
        KyPrintTasklistViewDelegate sheet;
        // The two delegates are different classes, so one branch is cast to the shared base to
        // give the expression a common type.
        KyPrintRowDelegate* delegate = listType == KyPrintManager::Checklist ? static_cast<KyPrintRowDelegate*>(&checklist)
                                                                             : &sheet;
        const qreal s = listType == KyPrintManager::Checklist ? checklist.scale() : sheet.scale();
        const int width = 2400;
        // Paints one row on a white image without a printer, so that two rows can be compared
        // pixel by pixel.
        const auto printed = [&](const QModelIndex& index) {
            QImage page(width, int(60 * s), QImage::Format_ARGB32_Premultiplied);
            // 300 dots per inch are 11811 per metre. With it, fonts sized in points get as many
            // pixels as on the printed page.
            page.setDotsPerMeterX(qRound(300 / 0.0254));
            page.setDotsPerMeterY(qRound(300 / 0.0254));
            page.fill(Qt::white);
            QPainter painter(&page);
            QStyleOptionViewItem option;
            option.rect = QRect(0, 0, width, int(60 * s));
            delegate->paint(&painter, option, index);
            return page;
        };
        const QImage flag = QImage(QStringLiteral(":icons2/NuDelegate/PreviewFlagOn22px.png")).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!flag.isNull());
        // The side column starts at r - 150 s, which is width - 148 s as on a full page. With s =
        // 4 it begins at 1808 and the flag at 2240.
        const qreal r = width + 2 * s;
        const qreal sx = r - 150 * s;
        const qreal fx = r - 42 * s;
        const qreal cy = 3 * s;

        const struct { QString withText, without, what; } pairs[] = {
            { QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("project") },
            { QStringLiteral("T3"), QStringLiteral("T2"), QStringLiteral("review date") } };
        int checked = 0;
        for (const auto& pair : pairs) {
            const QImage written = printed(rowOf(pair.withText == QLatin1String("T1") ? longProject.get() : shortProject.get(),
                                                 pair.withText));
            const QImage bare = printed(rowOf(shortProject.get(), pair.without));
            // The rows where the text is, right of the folder and clock pictures.
            QList<int> rows;
            // Collects the pixel rows in which the two prints differ left of the flag: these are
            // the rows the text occupies. The loop leaves a row at its first difference, so each
            // is listed once.
            for (int y = 0; y < written.height(); ++y)
                for (int x = int(sx + 17 * s); x < int(fx); ++x)
                    if (written.pixel(x, y) != bare.pixel(x, y)) {
                        rows << y;
                        break;
                    }
            QVERIFY2(!rows.isEmpty(), qPrintable(pair.what + QStringLiteral(" is not printed")));
            // The flag's width stands for "nothing painted in these rows yet"; the loop then
            // lowers it to the leftmost painted column.
            int first = flag.width();
            for (int y : rows) {
                // One pixel of the flag picture covers s device pixels. With s = 4 the flag starts
                // at 12, so text at y = 52 meets its row 10.
                const int flagRow = int((y - cy) / s);
                if (flagRow >= 0 && flagRow < flag.height())
                    for (int x = 0; x < first; ++x)
                        if (qAlpha(flag.pixel(x, flagRow)) > 24)
                            first = x;
            }
            if (first == flag.width())
                continue; // the flag leaves these rows free
            ++checked;
            for (int y : rows)
                for (int x = int(fx + (first - 1) * s); x < width; ++x)
                    QVERIFY2(written.pixel(x, y) == bare.pixel(x, y),
                             qPrintable(QStringLiteral("%1 runs under the flag at %2,%3").arg(pair.what).arg(x).arg(y)));
        }
        // The project's line always shares rows with the flag.
        QVERIFY(checked >= 1);
    }

    void rowHeights()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        QString longNote;
        // 400 characters, enough to go beyond the six lines that the largest note size allows.
        for (int i = 0; i < 80; ++i)
            longNote += QStringLiteral("word ");
        MERIVON_FIXTURE(db, QStringLiteral(
            "project Garden  uid=P1\n"
            "  task A plain  uid=T1\n"
            "  task B blank note  uid=T2 comment='   '\n"
            "  task C short note  uid=T3 comment='Short.'\n"
            "  task D long note  uid=T4 comment='%1'\n").arg(longNote));
        std::unique_ptr<ActionModel> model(projectModel(db, QStringLiteral("P1")));
        QCOMPARE(model->rowCount(), 4);
        QStyleOptionViewItem option;
        // Only the width is given; the height is what the delegates are asked for.
        option.rect = QRect(0, 0, 2000, 0);

        KyPrintChecklistViewDelegate checklist;
        // The checklist prints no notes, so the long one adds nothing to its row.
        for (int row = 0; row < 4; ++row)
            QCOMPARE(checklist.sizeHint(option, model->index(row, 0)).height(), 168);

        KyPrintTasklistViewDelegate sheet;
        QCOMPARE(sheet.sizeHint(option, model->index(0, 0)).height(), 126);
        QCOMPARE(sheet.sizeHint(option, model->index(1, 0)).height(), 126);   // blanks are no note
        const int shortNote = sheet.sizeHint(option, model->index(2, 0)).height();
        QVERIFY(shortNote > 126);
        QList<int> longHeights;
        // From small to large, so the heights gathered must rise from one to the next.
        for (int size : { 2, 1, 0 }) {   // small, normal, large
            sheet.setNoteSize(size);
            longHeights << sheet.sizeHint(option, model->index(3, 0)).height();
        }
        QVERIFY(longHeights.at(0) < longHeights.at(1));
        QVERIFY(longHeights.at(1) < longHeights.at(2));
        // Each is limited to its number of lines of the note font on the page.
        const QFontMetricsF metrics(KyPrintTasklistViewDelegate::fontForArea(4, 1), sheet.metricsDevice());
        // Two lines at most for the small size. The large one must need more than five lines and
        // stop at six, so the limit is really reached.
        QVERIFY(longHeights.at(0) <= 126 + metrics.lineSpacing() * 2);
        QVERIFY(longHeights.at(2) <= 126 + metrics.lineSpacing() * 6);
        QVERIFY(longHeights.at(2) > 126 + metrics.lineSpacing() * 5);
        sheet.setNoteSize(3);
        // Size 3 means no notes: even the long one leaves the row at its lowest height.
        QCOMPARE(sheet.sizeHint(option, model->index(3, 0)).height(), 126);
        // A narrower (indented) row needs at least as much room for its note.
        sheet.setNoteSize(1);
        QStyleOptionViewItem narrow;
        narrow.rect = QRect(40, 0, 500, 0);
        QVERIFY(sheet.sizeHint(narrow, model->index(2, 0)).height() >= shortNote);
    }

    void dialogSettingsAndPreview()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, longList(40));
        std::unique_ptr<ActionModel> model(projectModel(db, QStringLiteral("P1")));
        KyPrintManager manager;
        QCOMPARE(manager.windowTitle(), QStringLiteral("Merivon Print Manager"));
        QCOMPARE(manager.size(), QSize(656, 600));
        QCOMPARE(manager.listType(), 0);
        QCOMPARE(manager.fontSize(), 1);
        QCOMPARE(manager.noteSize(), 1);
        // Font and note size belong to the task sheet, so both boxes stay disabled while the
        // checklist is chosen.
        QVERIFY(!manager.fontSizeBox()->isEnabled());
        QVERIFY(!manager.noteSizeBox()->isEnabled());
        QCOMPARE(manager.noteSizeBox()->count(), 4);

        manager.setActionModel(model.get());
        manager.showPrintPreview();
        QVERIFY(manager.isVisible());
        QPrintPreviewWidget* preview = manager.previewWidget();
        QVERIFY(preview);
        preview->updatePreview();
        // The preview may settle only once events have run; QTRY_VERIFY keeps the event loop going
        // until the count is there.
        QTRY_VERIFY(preview->pageCount() >= 2);
        const int checklistPages = preview->pageCount();

        manager.listTypeBox()->setCurrentIndex(KyPrintManager::Tasksheet);
        QVERIFY(manager.fontSizeBox()->isEnabled());
        QVERIFY(manager.noteSizeBox()->isEnabled());
        manager.fontSizeBox()->setCurrentIndex(2);
        QCOMPARE(manager.fontSize(), 2);
        // The task sheet's rows are lower: the same list takes no more pages.
        QTRY_VERIFY(preview->pageCount() <= checklistPages);

        // Closing also drops the preview widget, so the pointer fetched above must not be used
        // from here on and has to be asked for again after the next showing.
        manager.reject();
        QVERIFY(!manager.isVisible());
        QVERIFY(!manager.previewWidget());

        // A new showing starts as a checklist and keeps the font size.
        manager.showPrintPreview();
        QCOMPARE(manager.listType(), 0);
        QVERIFY(!manager.fontSizeBox()->isEnabled());
        QCOMPARE(manager.fontSize(), 2);
        QVERIFY(manager.previewWidget());
        manager.reject();
    }

    void savedPdfIsOpenedAndFailureReported()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, longList(3));
        std::unique_ptr<ActionModel> model(projectModel(db, QStringLiteral("P1")));
        UrlCatcher catcher;
        // Keeps the saved file from being opened in a viewer on the machine and records the
        // address instead.
        catcher.catchScheme(QStringLiteral("file"));
        KyPrintManager manager;
        manager.setActionModel(model.get());
        QVERIFY(KyPrintManager::defaultPdfPath().endsWith(QStringLiteral("/Merivon Task List.pdf")));

        QTemporaryDir dir;
        manager.showPrintPreview();
        const QString good = dir.filePath(QStringLiteral("Merivon Task List.pdf"));
        // A successful save opens the file and closes the window.
        QVERIFY(manager.saveListAsPdf(good));
        QCOMPARE(catcher.opened, QList<QUrl>{ QUrl::fromLocalFile(good) });
        QVERIFY(!manager.isVisible());
        QFile written(good);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.read(5) == "%PDF-");

        // A folder that does not exist: the user is told, nothing is opened.
        catcher.opened.clear();
        // The successful save closed the window, and it has to be open to show that a failed one
        // leaves it so.
        manager.showPrintPreview();
        ModalAnswerer watcher(KyMessageBox::Confirmed);
        const QString bad = dir.filePath(QStringLiteral("missing/folder/list.pdf"));
        QVERIFY(!manager.saveListAsPdf(bad));
        QCOMPARE(watcher.titles, QStringList{ QStringLiteral("The PDF could not be written") });
        QVERIFY(watcher.texts.first().contains(QStringLiteral("list.pdf")));
        QVERIFY(catcher.opened.isEmpty());
        QVERIFY(!QFile::exists(bad));
        QVERIFY(manager.isVisible());   // the user may choose another place
        manager.reject();
    }

    void printingAfterThePrintDialog()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, longList(40));
        std::unique_ptr<ActionModel> model(projectModel(db, QStringLiteral("P1")));
        KyPrintManager manager;
        manager.setActionModel(model.get());
        manager.showPrintPreview();
        QVERIFY(manager.printer());
        // The boxes and row heights of the image tests are counted in pixels of this resolution.
        QCOMPARE(manager.printer()->resolution(), kDpi);

        // The printer as the print dialog leaves it: here one that prints to a file.
        QTemporaryDir dir;
        const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
        manager.printer()->setOutputFormat(QPrinter::PdfFormat);
        manager.printer()->setOutputFileName(printed);
        // Called directly, as if the user had accepted the print dialog, so no real dialog or
        // printer is needed.
        manager.printDialogConfirmed();
        QVERIFY(!manager.isVisible());
        QVERIFY(!manager.previewWidget());
        QString error;
        QCOMPARE(pdfPages(printed, &error).size(), manager.renderedPageCount());
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(manager.renderedPageCount() >= 2);

        // A printer that cannot be written to: the user is told and the window stays.
        manager.showPrintPreview();
        // The first print ended that showing, so the printer is asked for again and given its file
        // anew.
        manager.printer()->setOutputFormat(QPrinter::PdfFormat);
        manager.printer()->setOutputFileName(dir.filePath(QStringLiteral("missing/printed.pdf")));
        ModalAnswerer watcher(KyMessageBox::Confirmed);
        manager.printDialogConfirmed();
        QCOMPARE(watcher.titles, QStringList{ QStringLiteral("The list could not be printed") });
        QVERIFY(manager.isVisible());
        manager.reject();
    }

    // The print manager is not modal to the main window: while it shows, the
    // user may pick another list, and the task pane then releases the model it
    // handed over. The showing keeps printing the list it was opened with.
    void theShownListOutlivesTheTaskPanesModel()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, longList(40));
        // No smart pointer here: the test gives the model up through deleteLater(), and a second
        // owner would delete it twice.
        ActionModel* model = projectModel(db, QStringLiteral("P1"));
        KyPrintManager manager;
        manager.setActionModel(model);
        manager.showPrintPreview();
        QTemporaryDir dir;
        QVERIFY(manager.writePdf(dir.filePath(QStringLiteral("before.pdf"))));
        const int pages = manager.renderedPageCount();
        // More than one page, so that a list cut short after the model has gone would show in the
        // count.
        QVERIFY(pages >= 2);

        model->deleteLater();
        // The deletion takes place only when the event loop runs, which QTRY_VERIFY provides. The
        // manager must then report no model and not keep a dangling pointer.
        QTRY_VERIFY(!manager.actionModel());
        // Changing the type and back makes the manager handle both changes without the model, and
        // leaves the settings as they were for the first PDF.
        manager.listTypeBox()->setCurrentIndex(KyPrintManager::Tasksheet);
        manager.listTypeBox()->setCurrentIndex(KyPrintManager::Checklist);
        const QString after = dir.filePath(QStringLiteral("after.pdf"));
        QVERIFY(manager.writePdf(after));
        // The same number of pages as before, so the rows have survived the model they came from.
        QCOMPARE(manager.renderedPageCount(), pages);
        QString error;
        QCOMPARE(pdfPages(after, &error).size(), pages);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        manager.reject();
    }

    void emptyListPrintsOneBlankPage()
    {
        // Neither a database nor a model is set up. Writing must still succeed and give a readable
        // file with one page.
        KyPrintManager manager;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("empty.pdf"));
        QVERIFY(manager.writePdf(pdf));
        QString error;
        const QList<QImage> pages = pdfPages(pdf, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(pages.size(), 1);
        const QPageLayout layout = defaultLayout();
        // The rectangle is moved to the origin because onImage() adds the margin itself. Left as
        // it is, the margin would be added twice and part of the page would not be looked at.
        QCOMPARE(inkedPixels(pages.first(), layout, layout.paintRectPixels(kDpi).translated(
                                                        -layout.paintRectPixels(kDpi).topLeft())),
                 0);
    }
};

MERIVON_TEST_MAIN(TestKyPrintManager)
#include "tst_kyprintmanager.moc"
