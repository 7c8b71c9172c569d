#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

#include "testenvironment.h"
#include "storage/kypainthelper.h"
#include "widgets/nuactiondetailsviewdelegate.h"
#include "widgets/nutaskrowfonts.h"

namespace {
enum { ColName = 0, ColUID = 2, ColProject = 3, ColPriority = 4, ColCompleted = 7, ColFlagged = 8, ColType = 10,
       ColComment = 14, ColReview = 15, ColumnCount = 25 };

// Supplies what the task model would answer for a row, and counts relayouts.
class RowDelegate : public NuActionDetailsViewDelegate
{
public:
    QList<QStringList> tokens;
    int attachments = 0;
    QString projectName;
    mutable int relayouts = 0;

protected:
    QList<QStringList> contextTokensForTask(const QModelIndex&, const QString&) const override { return tokens; }
    int attachmentCountForTask(const QModelIndex&, const QString&) const override { return attachments; }
    QString projectNameForProject(const QModelIndex&, const QString&) const override { return projectName; }
    void relayoutModel(const QModelIndex&) const override { ++relayouts; }
};

QList<QStandardItem*> taskRow(const QString& name)
{
    QList<QStandardItem*> row;
    for (int c = 0; c < ColumnCount; ++c)
        row << new QStandardItem();
    row[ColName]->setText(name);
    row[ColUID]->setText(QStringLiteral("uid-") + name);
    row[ColPriority]->setText(QStringLiteral("1"));
    row[ColFlagged]->setText(QStringLiteral("0"));
    row[ColType]->setText(QStringLiteral("0"));
    return row;
}

const int kWidth = 600;

struct Geometry
{
    int L = 0, T = 0, W = kWidth;
    int X0() const { return L + 7; }
    int Y0(int mode) const { return mode == 3 ? T : T + 3; }
    int TL() const { return L + 38; }
    int RR() const { return L + W + 2; }
    int PX() const { return RR() - 150; }
    int FX() const { return RR() - 42; }
    int TW(int mode) const { return mode == 3 ? RR() - TL() - 8 : PX() - TL() - 8; }
    int S(int mode) const { return mode == 3 ? T + 19 : Y0(mode) + 17; }
};

QStyleOptionViewItem optionFor(const QRect& rect, QStyle::State state = QStyle::State_Enabled)
{
    QStyleOptionViewItem option;
    option.rect = rect;
    option.state = state;
    return option;
}

QImage paintRow(NuActionDetailsViewDelegate& delegate, const QModelIndex& index, int height = 42,
                QStyle::State state = QStyle::State_Enabled)
{
    QImage image(kWidth, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    delegate.paint(&painter, optionFor(QRect(0, 0, kWidth, height), state), index);
    painter.end();
    return image;
}

bool close(QRgb pixel, const QColor& expected, int tolerance = 6)
{
    const QColor c = QColor::fromRgba(pixel);
    return qAbs(c.red() - expected.red()) <= tolerance && qAbs(c.green() - expected.green()) <= tolerance
        && qAbs(c.blue() - expected.blue()) <= tolerance && qAbs(c.alpha() - expected.alpha()) <= tolerance;
}

QString describe(QRgb pixel)
{
    const QColor c = QColor::fromRgba(pixel);
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Pixels of a region whose colour is clearly saturated (the coloured parts of marks and dots).
int colouredPixels(const QImage& image, const QRect& area)
{
    const QRect region = area.intersected(image.rect());
    int n = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            if (c.alpha() > 0 && c.hsvSaturation() > 90 && c.value() > 60)
                ++n;
        }
    return n;
}

// Pixels darker than the card (text, mono marks, lines).
int darkPixels(const QImage& image, const QRect& area, int below = 170)
{
    const QRect region = area.intersected(image.rect());
    int n = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            if (c.alpha() > 200 && c.value() < below)
                ++n;
        }
    return n;
}
} // namespace

class TestNuActionDetailsViewDelegate : public QObject
{
    Q_OBJECT
private:
    QStandardItemModel* m_model = nullptr;

    QModelIndex top(int row) const { return m_model->index(row, 0); }
    void set(int row, int col, const QString& value) { m_model->setData(m_model->index(row, col), value); }
    QString longComment() const { return QString(QStringLiteral("A long line of comment text. ")).repeated(200); }

private slots:
    void init()
    {
        m_model = new QStandardItemModel(this);
        m_model->setColumnCount(ColumnCount);
        for (int i = 0; i < 3; ++i)
            m_model->appendRow(taskRow(QStringLiteral("Task %1").arg(i)));
        QStandardItem* parent = m_model->item(0);
        parent->appendRow(taskRow(QStringLiteral("Child")));
        parent->child(0)->appendRow(taskRow(QStringLiteral("Grandchild")));
    }
    void cleanup()
    {
        delete m_model;
        m_model = nullptr;
    }

    void fontsByArea_data()
    {
        QTest::addColumn<int>("area");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("bold");
        QTest::newRow("title") << 1 << "Helvetica Neue" << 12 << true;
        QTest::newRow("unused") << 2 << "Helvetica Neue" << 10 << false;
        QTest::newRow("pills") << 3 << "Helvetica Neue" << 11 << false;
        QTest::newRow("comment") << 4 << "Helvetica Neue" << 11 << false;
        QTest::newRow("labels") << 5 << "Helvetica Neue" << 10 << false;
        QTest::newRow("other") << 9 << "Helvetica" << 10 << false;
        QTest::newRow("zero") << 0 << "Helvetica" << 10 << false;
    }
    void fontsByArea()
    {
        QFETCH(int, area);
        QFETCH(QString, family);
        QFETCH(int, points);
        QFETCH(bool, bold);
        const QFont font = NuTaskRowFonts::fontForArea(area);
        QCOMPARE(font.families().value(0), family);
        QVERIFY2(font.families().size() > 1, "installed families follow the named one");
        // One point of the layout is one pixel.
        QCOMPARE(font.pixelSize(), points);
        QCOMPARE(font.bold(), bold);
    }

    void rowSize_data()
    {
        QTest::addColumn<int>("optionWidth");
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<int>("expectedWidth");
        QTest::addColumn<int>("expectedHeight"); // -1: two lines of the comment font + 55
        QTest::newRow("laid out") << 600 << 0 << 0 << false << "" << 600 << 42;
        QTest::newRow("not laid out, top level") << 0 << 0 << 0 << false << "" << 700 << 42;
        QTest::newRow("not laid out, depth 1") << 0 << 1 << 0 << false << "" << 686 << 42;
        QTest::newRow("not laid out, depth 2") << 0 << 2 << 0 << false << "" << 672 << 42;
        QTest::newRow("negative width, depth 2") << -5 << 2 << 0 << false << "" << 672 << 42;
        QTest::newRow("edited, empty comment") << 600 << 0 << 0 << true << "" << 600 << -1;
        QTest::newRow("edited, long comment capped") << 600 << 0 << 0 << true << "long" << 600 << 280;
        QTest::newRow("edited, mode 1") << 600 << 0 << 1 << true << "" << 600 << -1;
        QTest::newRow("edited in dashboard style") << 600 << 0 << 3 << true << "long" << 600 << 42;
    }
    void rowSize()
    {
        QFETCH(int, optionWidth);
        QFETCH(int, depth);
        QFETCH(int, mode);
        QFETCH(bool, edited);
        QFETCH(QString, comment);
        QFETCH(int, expectedWidth);
        QFETCH(int, expectedHeight);

        QModelIndex index = top(0);
        for (int i = 0; i < depth; ++i)
            index = m_model->index(0, 0, index);
        QVERIFY(index.isValid());
        m_model->setData(index.sibling(index.row(), ColComment), comment == QLatin1String("long") ? longComment() : comment);

        RowDelegate delegate;
        delegate.setDelegateViewMode(mode);
        delegate.setCurrentWidthForOptionRectWorkaround(700);
        if (edited) {
            QWidget host;
            delete delegate.createEditor(&host, QStyleOptionViewItem(), index);
        }
        if (expectedHeight == -1) {
            const QFontMetrics metrics(NuTaskRowFonts::fontForArea(4));
            expectedHeight = qMin(280, metrics.boundingRect(QRect(0, 0, 600 - 231, 380),
                                                            Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                                                            QStringLiteral("\nxxx"))
                                               .height()
                                           + 55);
            QVERIFY(expectedHeight > 55 + metrics.height());
        }
        const QSize size = delegate.sizeHint(optionFor(QRect(0, 0, optionWidth, 0)), index);
        QCOMPARE(size, QSize(expectedWidth, expectedHeight));
    }

    void stateZeroForgetsRows()
    {
        RowDelegate delegate;
        QWidget host;
        delete delegate.createEditor(&host, QStyleOptionViewItem(), top(1));
        paintRow(delegate, top(1), 42, QStyle::State_Enabled | QStyle::State_Selected);
        QVERIFY(delegate.isExpandedRow(top(1)));
        QVERIFY(delegate.isExpandedRow(m_model->index(1, 5)));
        QVERIFY(!delegate.isExpandedRow(top(2)));
        QCOMPARE(delegate.selectedRow(), top(1));

        delegate.setState(1);
        QVERIFY(delegate.isExpandedRow(top(1)));
        delegate.setState(0);
        QVERIFY(!delegate.isExpandedRow(top(1)));
        QVERIFY(!delegate.selectedRow().isValid());
        QCOMPARE(delegate.sizeHint(optionFor(QRect(0, 0, 600, 0)), top(1)).height(), 42);
    }

    void selectingAnotherRowRelayoutsOnce()
    {
        RowDelegate delegate;
        const QStyle::State selected = QStyle::State_Enabled | QStyle::State_Selected;
        paintRow(delegate, top(0));
        QCOMPARE(delegate.relayouts, 0);
        paintRow(delegate, top(1), 42, selected);
        QCOMPARE(delegate.relayouts, 1);
        paintRow(delegate, top(1), 42, selected);
        paintRow(delegate, m_model->index(1, 3), 42, selected);
        QCOMPARE(delegate.relayouts, 1);
        paintRow(delegate, top(2), 42, selected);
        QCOMPARE(delegate.relayouts, 2);
        // Same row number under another parent is another row.
        paintRow(delegate, m_model->index(0, 0, top(0)), 42, selected);
        paintRow(delegate, top(0), 42, selected);
        QCOMPARE(delegate.relayouts, 4);
    }

    void cardByCompletionAndMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<QColor>("middle"); // card colour halfway down, clear of text
        QTest::newRow("mode 0") << 0 << false << QColor(252, 252, 252);
        QTest::newRow("mode 1") << 1 << false << QColor(224, 228, 239);
        QTest::newRow("mode 2") << 2 << false << QColor(245, 245, 245);
        QTest::newRow("mode 3") << 3 << false << QColor(255, 255, 255);
        QTest::newRow("mode 0 completed") << 0 << true << QColor(200, 200, 200, 200);
        QTest::newRow("mode 1 completed") << 1 << true << QColor(200, 200, 200, 200);
        QTest::newRow("mode 3 completed") << 3 << true << QColor(200, 200, 200, 200);
    }
    void cardByCompletionAndMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, completed);
        QFETCH(QColor, middle);
        set(0, ColCompleted, completed ? QStringLiteral("2026-01-01 10:00:00 +0000") : QString());
        RowDelegate delegate;
        delegate.setDelegateViewMode(mode);
        const QImage image = paintRow(delegate, top(0));
        const Geometry g;
        const QRgb pixel = image.pixel(g.PX() - 4, g.Y0(mode) + 19);
        if (completed)
            QVERIFY2(qAbs(qAlpha(pixel) - 200) <= 2, qPrintable(describe(pixel)));
        else
            QVERIFY2(close(pixel, middle, 4), qPrintable(describe(pixel)));
        // Outside the card (left of X0) nothing is painted.
        QCOMPARE(qAlpha(image.pixel(g.X0() - 3, g.Y0(mode) + 19)), 0);

        // Checkbox: the tick only on a completed task.
        const QRect box(g.X0() + 6, g.T + 7, 19, 19);
        if (completed)
            QVERIFY(colouredPixels(image, box) > 5);
        else
            QCOMPARE(colouredPixels(image, box), 0);
    }

    void selectionFrame_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("masterFocus");
        QTest::addColumn<QColor>("frame"); // invalid: no frame
        const int sel = QStyle::State_Enabled | QStyle::State_Selected;
        const int act = sel | QStyle::State_Active;
        const int foc = act | QStyle::State_HasFocus;
        QTest::newRow("unselected") << 0 << int(QStyle::State_Enabled | QStyle::State_Active) << true << QColor();
        QTest::newRow("selected, focus") << 0 << act << true << QColor(90, 145, 228);
        QTest::newRow("selected, view without focus") << 0 << act << false << QColor(0xb6, 0xbb, 0xce);
        QTest::newRow("selected, window inactive") << 2 << sel << true << QColor(0xb6, 0xbb, 0xce);
        QTest::newRow("dashboard selected without focus flag") << 3 << act << true << QColor();
        QTest::newRow("dashboard selected and focused") << 3 << foc << true << QColor(90, 145, 228);
    }
    void selectionFrame()
    {
        QFETCH(int, mode);
        QFETCH(int, state);
        QFETCH(bool, masterFocus);
        QFETCH(QColor, frame);
        RowDelegate delegate;
        delegate.setDelegateViewMode(mode);
        delegate.setMasterFocus(masterFocus);
        const QImage image = paintRow(delegate, top(0), 42, QStyle::State(state));
        const Geometry g;
        // Left edge of the frame: x = X0 - 1 (list styles) or L (dashboard), 3 pixels wide.
        const int x = mode == 3 ? g.L : g.X0() - 1;
        const QRgb pixel = image.pixel(x, 20);
        if (frame.isValid())
            QVERIFY2(close(pixel, frame, 3), qPrintable(describe(pixel)));
        else if (mode == 3)
            QVERIFY2(qAlpha(pixel) == 0, qPrintable(describe(pixel)));
        else
            QVERIFY2(qAlpha(pixel) == 0 || !close(pixel, QColor(90, 145, 228), 40), qPrintable(describe(pixel)));
    }

    void priorityDots_data()
    {
        QTest::addColumn<QString>("priority");
        QTest::addColumn<bool>("dots");
        QTest::newRow("low") << "0" << true;
        QTest::newRow("normal") << "1" << true;
        QTest::newRow("medium") << "2" << true;
        QTest::newRow("high") << "3" << true;
        QTest::newRow("out of range") << "4" << false;
        QTest::newRow("negative") << "-1" << false;
    }
    void priorityDots()
    {
        QFETCH(QString, priority);
        QFETCH(bool, dots);
        set(0, ColPriority, priority);
        RowDelegate delegate;
        const QImage image = paintRow(delegate, top(0));
        const Geometry g;
        const int n = colouredPixels(image, QRect(g.X0() + 7, g.S(0) + 4, 16, 16));
        QVERIFY2(dots ? n > 10 : n == 0, qPrintable(QString::number(n)));
    }

    void flagImage_data()
    {
        QTest::addColumn<QString>("flagged");
        QTest::addColumn<bool>("on");
        QTest::newRow("flagged") << "1" << true;
        QTest::newRow("other non-zero") << "5" << true;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("empty") << "" << false;
    }
    void flagImage()
    {
        QFETCH(QString, flagged);
        QFETCH(bool, on);
        RowDelegate delegate;
        for (int mode : { 0, 3 }) {
            set(0, ColFlagged, flagged);
            delegate.setDelegateViewMode(mode);
            const Geometry g;
            const QImage image = paintRow(delegate, top(0));
            const int red = colouredPixels(image, QRect(g.FX(), g.Y0(mode), 22, 22));
            QVERIFY2(on ? red > 20 : red == 0, qPrintable(QString::number(red)));
            // The off flag is 12 high: nothing of it below.
            if (!on)
                QCOMPARE(darkPixels(image, QRect(g.FX(), g.Y0(mode) + 12, 22, 10), 200), 0);
        }
    }

    void titleHeightFollowsContexts_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("withTokens");
        QTest::addColumn<int>("titleTop");
        QTest::newRow("list with contexts") << 0 << true << 3 + 2;
        QTest::newRow("list without contexts") << 0 << false << 3 + 11;
        QTest::newRow("dashboard with contexts") << 3 << true << 4;
        QTest::newRow("dashboard without contexts") << 3 << false << 13;
    }
    void titleHeightFollowsContexts()
    {
        QFETCH(int, mode);
        QFETCH(bool, withTokens);
        QFETCH(int, titleTop);
        set(0, ColName, QStringLiteral("HHHHHHHH"));
        RowDelegate delegate;
        delegate.setDelegateViewMode(mode);
        if (withTokens)
            delegate.tokens = { { QStringLiteral("c1"), QString(), QStringLiteral("Home") } };
        const QImage image = paintRow(delegate, top(0));
        const Geometry g;
        // The first text row of the title lies within a few pixels below its top.
        int firstInk = -1;
        for (int y = 0; y < 42 && firstInk < 0; ++y)
            if (darkPixels(image, QRect(g.TL() + 2, y, 60, 1), 120) > 0)
                firstInk = y;
        QVERIFY2(firstInk >= titleTop && firstInk <= titleTop + 6,
                 qPrintable(QStringLiteral("ink at %1, title top %2").arg(firstInk).arg(titleTop)));
    }

    void attachmentAndNoteMarks_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("attachments");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<bool>("attachmentMark");
        QTest::addColumn<int>("noteOffset"); // 0: no note mark
        QTest::newRow("neither") << 0 << 0 << "" << false << 0;
        QTest::newRow("attachment only") << 0 << 2 << "" << true << 0;
        QTest::newRow("note only") << 0 << 0 << "note" << false << 14;
        QTest::newRow("both") << 0 << 1 << "note" << true << 28;
        QTest::newRow("dashboard never shows the note") << 3 << 1 << "note" << true << 0;
    }
    void attachmentAndNoteMarks()
    {
        QFETCH(int, mode);
        QFETCH(int, attachments);
        QFETCH(QString, comment);
        QFETCH(bool, attachmentMark);
        QFETCH(int, noteOffset);
        set(0, ColName, QStringLiteral("T"));
        set(0, ColComment, comment);
        RowDelegate delegate;
        delegate.setDelegateViewMode(mode);
        delegate.attachments = attachments;
        const QImage image = paintRow(delegate, top(0));
        const Geometry g;
        const int markTop = g.Y0(mode) + (mode == 3 ? 13 : 11);
        const int tw = g.TW(mode);
        const QRect attachmentRect(g.TL() + tw - 14 + 4, markTop, 14, 14);
        const int inAttachment = darkPixels(image, attachmentRect);
        // Without an attachment the note takes the attachment mark's place.
        const bool occupied = attachmentMark || noteOffset == 14;
        QVERIFY2(occupied ? inAttachment > 5 : inAttachment == 0, qPrintable(QString::number(inAttachment)));
        if (noteOffset > 0) {
            const QRect noteRect(g.TL() + tw - noteOffset + 4, markTop, 14, 14);
            QVERIFY(darkPixels(image, noteRect) > 5);
            if (noteOffset == 28)
                QCOMPARE(noteRect.left(), attachmentRect.left() - 14);
        } else if (!attachmentMark) {
            QCOMPARE(darkPixels(image, QRect(g.TL() + tw - 40, markTop, 40, 14)), 0);
        } else {
            QCOMPARE(darkPixels(image, QRect(attachmentRect.left() - 14, markTop, 14, 14)), 0);
        }
    }

    void titleIsElidedBeforeTheMarks()
    {
        set(0, ColName, QString(QStringLiteral("W")).repeated(200));
        set(0, ColComment, QStringLiteral("note"));
        RowDelegate delegate;
        delegate.attachments = 3;
        const QImage image = paintRow(delegate, top(0));
        const Geometry g;
        // Title width is TW - 30: no ink between its end and the note mark.
        const int titleEnd = g.TL() + 2 + g.TW(0) - 30;
        QCOMPARE(darkPixels(image, QRect(titleEnd + 1, 14, g.TL() + g.TW(0) - 28 + 4 - titleEnd - 2, 16), 120), 0);
        QVERIFY(darkPixels(image, QRect(titleEnd - 40, 14, 40, 16), 120) > 0);
    }

    void projectColumn()
    {
        set(0, ColName, QStringLiteral("T"));
        RowDelegate delegate;
        delegate.projectName = QStringLiteral("Garden Project With A Long Name That Is Cut");
        const Geometry g;
        for (int mode : { 0, 3 }) {
            delegate.setDelegateViewMode(mode);
            const QImage image = paintRow(delegate, top(0));
            const int folder = darkPixels(image, QRect(g.PX(), g.Y0(mode) + 2, 14, 14));
            const int name = darkPixels(image, QRect(g.PX() + 17, g.Y0(mode) + 3, 128, 14), 120);
            const int clock = darkPixels(image, QRect(g.PX() - 1, g.S(mode) + 1, 15, 14));
            if (mode == 3) {
                QCOMPARE(folder + name + clock, 0);
            } else {
                QVERIFY(folder > 5);
                QVERIFY(name > 20);
                QVERIFY(clock > 5);
                // Elided to 128 pixels: no text beyond the name box.
                QCOMPARE(darkPixels(image, QRect(g.PX() + 17 + 129, g.Y0(mode) + 3, 40, 14), 120), 0);
            }
        }
    }

    void textsStopBeforeTheFlag_data()
    {
        QTest::addColumn<QString>("flagged");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("review");
        const QString longName = QStringLiteral("Garden Project With A Long Name That Is Cut");
        QTest::newRow("flagged, long project") << "1" << longName << QString();
        QTest::newRow("flagged, late date") << "1" << QStringLiteral("G") << QStringLiteral("2026-12-28 22:45:00 +0000");
        QTest::newRow("flag off, both") << "0" << longName << QStringLiteral("2026-12-28 22:45:00 +0000");
    }
    void textsStopBeforeTheFlag()
    {
        // The flag is drawn over whatever lies under it; the project's name and the review
        // date must end before its first painted pixel in their rows, so that nothing is
        // hidden under the pole. Painted with and without the texts, the flag's columns
        // in those rows look the same.
        QFETCH(QString, flagged);
        QFETCH(QString, project);
        QFETCH(QString, review);
        const QImage flag = QImage(flagged == QLatin1String("1") ? QStringLiteral(":icons2/NuDelegate/PreviewFlagOn22px.png")
                                                                 : QStringLiteral(":icons2/NuDelegate/PreviewFlagOff22px.png"))
                                .convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!flag.isNull());
        set(0, ColName, QStringLiteral("T"));
        set(0, ColFlagged, flagged);
        RowDelegate delegate;
        delegate.setDelegateViewMode(0);
        const Geometry g;
        const int flagTop = g.Y0(0);

        set(0, ColReview, QString());
        delegate.projectName.clear();
        const QImage bare = paintRow(delegate, top(0));
        set(0, ColReview, review);
        delegate.projectName = project;
        const QImage written = paintRow(delegate, top(0));

        const struct { int top; const char* what; bool present; } lines[] = {
            { g.Y0(0) + 3, "project", !project.isEmpty() }, { g.S(0) + 2, "date", !review.isEmpty() } };
        for (const auto& line : lines) {
            if (!line.present)
                continue;
            // Something is written on the line.
            QVERIFY2(darkPixels(written, QRect(g.PX() + 17, line.top, 60, 14), 120) > 10, line.what);
            // The rows the letters take, and the flag's leftmost painted column in them.
            QList<int> rows;
            for (int y = line.top; y < line.top + 14; ++y)
                for (int x = g.PX() + 17; x < g.FX(); ++x)
                    if (written.pixel(x, y) != bare.pixel(x, y)) {
                        rows << y;
                        break;
                    }
            QVERIFY(!rows.isEmpty());
            int first = flag.width();
            for (int y : rows)
                if (y >= flagTop && y < flagTop + flag.height())
                    for (int x = 0; x < first; ++x)
                        if (qAlpha(flag.pixel(x, y - flagTop)) > 24)
                            first = x;
            if (first == flag.width())
                continue; // the flag leaves these rows free
            for (int y : rows)
                for (int x = g.FX() + first - 1; x < kWidth; ++x)
                    QVERIFY2(written.pixel(x, y) == bare.pixel(x, y),
                             qPrintable(QStringLiteral("%1 reaches under the flag at %2,%3").arg(line.what).arg(x).arg(y)));
        }
    }

    void separators()
    {
        RowDelegate delegate;
        const Geometry g;
        QImage image = paintRow(delegate, top(0));
        QVERIFY2(close(image.pixel(g.TL() - 1, g.Y0(0) + 10), QColor(176, 180, 191), 0),
                 qPrintable(describe(image.pixel(g.TL() - 1, g.Y0(0) + 10))));
        QVERIFY2(!close(image.pixel(g.TL() - 1, g.Y0(0) + 38 - 1), QColor(176, 180, 191), 0), "ends at Y0 + H - 3");

        delegate.setDelegateViewMode(3);
        image = paintRow(delegate, top(0));
        const QColor grey(Qt::lightGray);
        QVERIFY2(close(image.pixel(g.TL(), 10), grey, 0), qPrintable(describe(image.pixel(g.TL(), 10))));
        QVERIFY2(close(image.pixel(300, 41), grey, 0), qPrintable(describe(image.pixel(300, 41))));
        QVERIFY(close(image.pixel(1, 41), grey, 0));
        QCOMPARE(qAlpha(image.pixel(0, 41)), 0);
    }

    void expandedRow_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("attachments");
        QTest::newRow("long comment, action") << "long" << 0 << 1;
        QTest::newRow("short comment, decision") << "A short note" << 2 << 4;
        QTest::newRow("empty comment, unknown type") << "" << 7 << 0;
    }
    void expandedRow()
    {
        QFETCH(QString, comment);
        QFETCH(int, type);
        QFETCH(int, attachments);
        const QString text = comment == QLatin1String("long") ? longComment() : comment;
        set(0, ColComment, text);
        set(0, ColType, QString::number(type));
        RowDelegate delegate;
        delegate.attachments = attachments;
        QWidget host;
        delete delegate.createEditor(&host, QStyleOptionViewItem(), top(0));
        const int height = delegate.sizeHint(optionFor(QRect(0, 0, kWidth, 0)), top(0)).height();
        const QImage image = paintRow(delegate, top(0), 300);

        const Geometry g;
        const int tw = qRound(double(g.TW(0)));
        const int measured = QFontMetrics(NuTaskRowFonts::fontForArea(4))
                                 .boundingRect(QRect(g.TL() + 2, g.S(0) + 15, tw, 380),
                                               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text + "\nxxx")
                                 .height();
        const int capped = qMin(measured, 225);
        const int cb = g.S(0) + 15 + capped;
        const int cardHeight = cb + 19 - g.Y0(0);
        if (comment == QLatin1String("long"))
            QCOMPARE(cb, 3 + 17 + 15 + 225);
        QVERIFY(height >= cardHeight);

        // Card bottom: Y0 + H - 2.
        QCOMPARE(qAlpha(image.pixel(g.PX() - 4, g.Y0(0) + cardHeight - 4)), 255);
        QCOMPARE(qAlpha(image.pixel(g.PX() - 4, g.Y0(0) + cardHeight + 1)), 0);
        // Horizontal separator at CB.
        QVERIFY2(close(image.pixel(g.RR() - 20, cb), QColor(176, 180, 191), 0), qPrintable(describe(image.pixel(g.RR() - 20, cb))));
        // Type box at (X0 + 3, CB - 4).
        const int boxInk = colouredPixels(image, QRect(g.X0() + 3, cb - 4, 24, 24));
        QVERIFY2(type <= 2 ? boxInk > 50 : boxInk == 0, qPrintable(QString::number(boxInk)));
        // No review clock; the attachment icon and count text in the project column instead.
        QVERIFY(darkPixels(image, QRect(g.PX(), g.S(0) + 1, 14, 14)) > 5);
        const int countInk = darkPixels(image, QRect(g.PX() + 17, g.S(0) + 3, 154, 14), 120);
        QVERIFY2(attachments > 0 ? countInk > 10 : countInk == 0, qPrintable(QString::number(countInk)));
        // The comment is written below the title line.
        if (!text.isEmpty())
            QVERIFY(darkPixels(image, QRect(g.TL() + 2, g.S(0) + 16, 100, 14), 200) > 0);
    }

    // The edited row's title and contexts lie under the editor's fields, which let the card
    // show through: the stored ones are not drawn there, or they would show through what
    // is typed over them. The same row closed shows both.
    void underTheEditorsFields_data()
    {
        QTest::addColumn<bool>("tokens");
        QTest::newRow("with contexts") << true;
        QTest::newRow("without contexts") << false;
    }
    void underTheEditorsFields()
    {
        QFETCH(bool, tokens);
        set(0, ColName, QStringLiteral("A stored title written wide across the row"));
        RowDelegate delegate;
        if (tokens)
            delegate.tokens = { { QStringLiteral("c1"), QString(), QStringLiteral("Office") },
                                { QStringLiteral("c2"), QStringLiteral("R"), QStringLiteral("Anna") } };
        const Geometry g;
        const int tw = g.TW(0);
        // Where the editor's title and contexts fields lie over the card.
        const QRect titleField(g.TL() + 1, g.Y0(0) + 2, tw, 15);
        const QRect contextsField(g.TL(), g.S(0) + 2, tw, 13);
        const auto ink = [](const QImage& image, const QRect& area) {
            // Anything but the card's light ground: text, pills.
            return darkPixels(image, area, 215) + colouredPixels(image, area);
        };

        const QImage closed = paintRow(delegate, top(0), 42);
        QVERIFY(ink(closed, titleField) > 20);
        if (tokens)
            QVERIFY(ink(closed, contextsField) > 20);

        QWidget host;
        delete delegate.createEditor(&host, QStyleOptionViewItem(), top(0));
        QVERIFY(delegate.isExpandedRow(top(0)));
        const QImage edited = paintRow(delegate, top(0), 300);
        QCOMPARE(ink(edited, titleField), 0);
        QCOMPARE(ink(edited, contextsField), 0);
        // The rest of the row is drawn as before: the project column beside them.
        QVERIFY(darkPixels(edited, QRect(g.PX(), g.Y0(0) + 2, 14, 14)) > 5);
    }

    void contextBar_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("selected");
        // Whether a pill crosses the right edge: 1 yes, 0 no, -1 as the metrics have it.
        QTest::addColumn<int>("crosses");
        QStringList many;
        for (int i = 0; i < 30; ++i)
            many << QStringLiteral("Context %1").arg(i);
        QTest::newRow("one plain pill") << QStringList{ "Context 0" } << false << 0;
        QTest::newRow("one pill, selected row") << QStringList{ "Context 0" } << true << 0;
        QTest::newRow("more pills than fit") << many << false << -1;
        QTest::newRow("one pill wider than the bar")
            << QStringList{ QStringLiteral("A context whose name is longer than the whole bar") } << false << 1;
    }
    void contextBar()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, selected);
        QFETCH(int, crosses);
        QList<QStringList> list;
        list << QStringList{ QStringLiteral("short") }; // fewer than three entries: skipped
        for (int i = 0; i < names.size(); ++i)
            list << QStringList{ QStringLiteral("c%1").arg(i), i % 2 ? QStringLiteral("R") : QString(), names.at(i) };
        QImage image(300, 30, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        const QRect bar(20, 8, 200, 13);
        QPainter painter(&image);
        NuActionDetailsViewDelegate::paintFullContextBar(&painter, bar, list, selected);
        painter.end();

        // Where the pills lie, from the bar font's own metrics: each as wide as its
        // name with padding (and role letter), 4 pixels apart.
        const QFont font = NuTaskRowFonts::fontForArea(3);
        QList<QPair<int, int>> pills; // first and last column
        for (int x = bar.left() + 4, i = 1; i < list.size() && x < bar.right(); ++i) {
            const int width = KyPaintHelper::pillSizeHint(font, bar, list[i][1], list[i][2], 1).width();
            pills.append({ x, x + width - 1 });
            x += width + 4;
        }

        // Clipped to the bar.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (!bar.contains(x, y))
                    QVERIFY2(qAlpha(image.pixel(x, y)) == 0, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        // The first pill starts 4 pixels in; its fill follows the row's selection.
        QCOMPARE(qAlpha(image.pixel(bar.left() + 2, bar.center().y())), 0);
        const int fillAlpha = qAlpha(image.pixel(bar.left() + 6, bar.top() + 1));
        QVERIFY2(selected ? qAbs(fillAlpha - 80) <= 2 : qAbs(fillAlpha - 50) <= 2, qPrintable(QString::number(fillAlpha)));
        // Each pill lies where its measured width puts it: filled along its top
        // row away from the rounded ends, empty in the gap after it.
        const int row = bar.top() + 1;
        for (const auto& [first, last] : pills) {
            for (int x = first + 6; x <= qMin(last - 6, bar.right()); ++x)
                QVERIFY2(qAlpha(image.pixel(x, row)) > 0, qPrintable(QStringLiteral("pill %1-%2 at %3").arg(first).arg(last).arg(x)));
            if (last + 2 < bar.right())
                QVERIFY2(qAlpha(image.pixel(last + 2, bar.center().y())) == 0,
                         qPrintable(QStringLiteral("gap after %1").arg(last)));
        }
        // A pill that does not fit is cut at the right edge.
        const bool acrossEdge = pills.last().second >= bar.right();
        if (crosses >= 0)
            QCOMPARE(acrossEdge, crosses == 1);
        else // the pills at least fill the bar up to its last gap
            QVERIFY(pills.last().second + 4 >= bar.right());
        QCOMPARE(qAlpha(image.pixel(bar.right(), row)) > 0, acrossEdge);
    }

    void dashboardIsNeverExpanded()
    {
        set(0, ColComment, longComment());
        RowDelegate delegate;
        delegate.setDelegateViewMode(3);
        QWidget host;
        delete delegate.createEditor(&host, QStyleOptionViewItem(), top(0));
        QVERIFY(!delegate.isExpandedRow(top(0)));
        const QImage image = paintRow(delegate, top(0), 300);
        QCOMPARE(qAlpha(image.pixel(100, 60)), 0);
    }

    void editedRowOfReplacedModelIsForgotten()
    {
        RowDelegate delegate;
        QWidget host;
        delete delegate.createEditor(&host, QStyleOptionViewItem(), top(1));
        paintRow(delegate, top(1), 42, QStyle::State_Enabled | QStyle::State_Selected);
        delete m_model;
        m_model = new QStandardItemModel(this);
        m_model->setColumnCount(ColumnCount);
        for (int i = 0; i < 3; ++i)
            m_model->appendRow(taskRow(QStringLiteral("New %1").arg(i)));
        QVERIFY(!delegate.isExpandedRow(top(1)));
        paintRow(delegate, top(1), 42, QStyle::State_Enabled | QStyle::State_Selected);
        QCOMPARE(delegate.relayouts, 2);
    }
};

MERIVON_TEST_MAIN(TestNuActionDetailsViewDelegate)
#include "tst_nuactiondetailsviewdelegate.moc"
