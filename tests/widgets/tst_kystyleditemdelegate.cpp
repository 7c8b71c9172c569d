/*
 * Paints single library rows with KyStyledItemDelegate into an off-screen image and checks chosen
 * pixels, so no view or window is shown. Most tests run the same path: addRow fills a fresh model,
 * paintRow draws the returned index, and close, colouredPixels or a local scan reads the result.
 * The sample positions all derive from kCell, so a change to that rectangle or to the badge layout
 * moves them together or breaks them. The remaining tests call the editor functions directly and
 * watch the model's recorded writes or the delegate's signals.
 */
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

#include "testenvironment.h"
#include "widgets/kystyleditemdelegate.h"
#include "widgets/kytaglabel.h"

namespace {
// Columns 4, 5, 8 and 9 have no name here, but addRow still fills them with empty items, as
// ColumnCount is 10.
enum { ColName = 0, ColType = 1, ColUID = 2, ColCount = 3, ColStatus = 6, ColRunStatus = 7, ColumnCount = 10 };

// Counts every write, also one that does not change the value.
class LibraryModel : public QStandardItemModel
{
public:
    using QStandardItemModel::QStandardItemModel;
    // Index and value of each edit in call order, so a test can check the number of writes as well
    // as the last text.
    QList<QPair<QModelIndex, QVariant>> writes;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        // Only edits are recorded. The setText calls in addRow act on the items and do not pass
        // through here, so the list is still empty when a test has just added its rows.
        if (role == Qt::EditRole)
            writes.append({ index, value });
        return QStandardItemModel::setData(index, value, role);
    }
};

// QRect::right() is left + width - 1, so the last column of the cell is 20 + 260 - 1 = 279 and the
// last line is 23.
const QRect kCell(20, 0, 260, 24); // indented cell: x 0 to 19 is the indentation

// Draws one row and returns the picture. The image is larger than the cell, 300 x 30, so the tests
// can also see what is painted past the right edge, and the painter is not clipped to the cell, so
// the indentation on the left can be painted too.
QImage paintRow(KyStyledItemDelegate& delegate, const QModelIndex& index, QStyle::State state)
{
    QImage image(300, 30, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Starting from alpha 0 lets the tests tell painted from
    // unpainted places.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = kCell;
    option.state = state;
    delegate.paint(&painter, option, index);
    // The painter must let go of the image before it is returned; its destructor would run only
    // after the return value has been formed.
    painter.end();
    return image;
}

// The tolerance holds for each channel by itself, and the pixel must be fully opaque. A blended
// edge pixel with alpha 200 fails even if its colour fits.
bool close(QRgb pixel, const QColor& expected, int tolerance)
{
    const QColor c = QColor::fromRgba(pixel);
    return qAbs(c.red() - expected.red()) <= tolerance && qAbs(c.green() - expected.green()) <= tolerance
        && qAbs(c.blue() - expected.blue()) <= tolerance && c.alpha() == 255;
}

QString describe(QRgb pixel)
{
    const QColor c = QColor::fromRgba(pixel);
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Counts strongly coloured pixels, with both edges of the region included. The saturation limit
// leaves out the badge's own blue-grey: (156, 169, 199) has a saturation of about 55, whereas the
// red dot (198, 45, 55) has about 197. Black or grey text has almost none and is left out as well.
int colouredPixels(const QImage& image, const QRect& region)
{
    int n = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            if (c.alpha() > 100 && c.hsvSaturation() > 90)
                ++n;
        }
    return n;
}
} // namespace

// Qt Test runs init and cleanup around each data row, not just each function, so every row of a
// table starts with an empty model. A failed check returns from the test function at once, but
// cleanup still follows.
class TestKyStyledItemDelegate : public QObject
{
    Q_OBJECT
private:
    LibraryModel* m_model = nullptr;

    // Appends a full row and returns the index of its first column, the one that is painted and
    // edited. Arguments left out become empty texts, which lets a test switch off the name, badge
    // or mark it does not look at.
    QModelIndex addRow(const QString& type, const QString& name, const QString& count = QString(),
                       const QString& status = QString(), const QString& runStatus = QString())
    {
        QList<QStandardItem*> row;
        for (int c = 0; c < ColumnCount; ++c)
            row << new QStandardItem();
        row[ColName]->setText(name);
        row[ColType]->setText(type);
        row[ColUID]->setText(QStringLiteral("uid ") + name);
        row[ColCount]->setText(count);
        row[ColStatus]->setText(status);
        row[ColRunStatus]->setText(runStatus);
        // The model takes ownership of the items here, so deleting it in cleanup frees them too.
        m_model->appendRow(row);
        return m_model->index(m_model->rowCount() - 1, 0);
    }

private slots:
    void init() { m_model = new LibraryModel(this); }
    void cleanup()
    {
        // Deleting the model also removes it from its parent's child list, so the test object does
        // not delete it a second time.
        delete m_model;
        m_model = nullptr;
    }

    void selectionBand_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("focus");
        QTest::addColumn<QColor>("first");
        QTest::addColumn<QColor>("second");
        QTest::addColumn<QColor>("bottom");
        QTest::addColumn<QColor>("gradientTop");
        QTest::addColumn<QColor>("gradientBottom");
        QTest::newRow("focus") << true << true << QColor("#739cc7") << QColor("#82b7eb") << QColor("#5077b8")
                               << QColor("#75adde") << QColor("#5286d1");
        QTest::newRow("no focus") << true << false << QColor("#b6bbce") << QColor("#c4cae2") << QColor("#999fb5")
                                  << QColor("#bdc5dc") << QColor("#a2acc7");
        // The colours stay invalid because the unselected branch never reads them. Focus is true
        // here to show that it does not bring up a band without a selection.
        QTest::newRow("unselected") << false << true << QColor() << QColor() << QColor() << QColor() << QColor();
    }
    void selectionBand()
    {
        QFETCH(bool, selected);
        QFETCH(bool, focus);
        QFETCH(QColor, first);
        QFETCH(QColor, second);
        QFETCH(QColor, bottom);
        QFETCH(QColor, gradientTop);
        QFETCH(QColor, gradientBottom);
        // The name is empty so that no text covers the sampled pixels.
        const QModelIndex index = addRow(QStringLiteral("P"), QString());
        KyStyledItemDelegate delegate;
        delegate.setMasterFocus(focus);
        QCOMPARE(delegate.masterFocus(), focus);
        QStyle::State state = QStyle::State_Enabled | QStyle::State_Active;
        if (selected)
            state |= QStyle::State_Selected;
        const QImage image = paintRow(delegate, index, state);
        // The band starts at x 0, over the indentation, and runs to the cell's right edge.
        for (int x : { 0, 10, 150, kCell.right() }) {
            if (!selected) {
                QCOMPARE(qAlpha(image.pixel(x, 0)), 0);
                QCOMPARE(qAlpha(image.pixel(x, 10)), 0);
                continue;
            }
            // The three border lines are solid and must match exactly. The gradient is sampled at
            // its outermost lines, 2 and 22, where a tolerance of 8 allows for the steps between
            // its end colours.
            QVERIFY2(close(image.pixel(x, 0), first, 0), qPrintable(describe(image.pixel(x, 0))));
            QVERIFY2(close(image.pixel(x, 1), second, 0), qPrintable(describe(image.pixel(x, 1))));
            QVERIFY2(close(image.pixel(x, 23), bottom, 0), qPrintable(describe(image.pixel(x, 23))));
            QVERIFY2(close(image.pixel(x, 2), gradientTop, 8), qPrintable(describe(image.pixel(x, 2))));
            QVERIFY2(close(image.pixel(x, 22), gradientBottom, 8), qPrintable(describe(image.pixel(x, 22))));
        }
        // Column 280 is the first one beyond the cell and must stay unpainted.
        if (selected)
            QCOMPARE(qAlpha(image.pixel(kCell.right() + 1, 10)), 0);
    }

    void countBadge_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("status");
        // The style flags travel through the table as a plain int and are turned back into
        // QStyle::State when the row is painted.
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("badge");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("dot"); // invalid: no dot
        const int plain = QStyle::State_Enabled;
        const int active = QStyle::State_Enabled | QStyle::State_Selected | QStyle::State_Active;
        const int inactive = QStyle::State_Enabled | QStyle::State_Selected;
        const QColor blue(156, 169, 199);
        QTest::newRow("project without tasks") << "P" << "0" << "0" << plain << false << QColor() << QColor();
        QTest::newRow("empty values") << "P" << "" << "" << plain << false << QColor() << QColor();
        QTest::newRow("project with tasks") << "P" << "7" << "0" << plain << true << blue << QColor();
        QTest::newRow("inbox with tasks") << "F" << "12" << "0" << plain << true << blue << QColor();
        QTest::newRow("yellow without tasks") << "P" << "0" << "1" << plain << true << blue << QColor(230, 200, 0);
        QTest::newRow("red") << "P" << "3" << "2" << plain << true << blue << QColor(198, 45, 55);
        QTest::newRow("selected, active") << "P" << "3" << "0" << active << true << QColor(Qt::white) << QColor();
        QTest::newRow("selected, inactive") << "C" << "3" << "0" << inactive << true << QColor(Qt::white) << QColor();
    }
    void countBadge()
    {
        QFETCH(QString, type);
        QFETCH(QString, count);
        QFETCH(QString, status);
        QFETCH(int, state);
        QFETCH(bool, badge);
        QFETCH(QColor, fill);
        QFETCH(QColor, dot);
        const QModelIndex index = addRow(type, QString(), count, status);
        KyStyledItemDelegate delegate;
        const QImage image = paintRow(delegate, index, QStyle::State(state));
        // Style 1 badge: 34 x 14, 3 pixels from the cell's right edge, centred vertically.
        const int left = kCell.right() - 3 - 34;
        // With this cell, left is 279 - 3 - 34 = 242 and top is 0 + 12 - 7 = 5.
        const int top = kCell.top() + kCell.height() / 2 - 7;
        // The part of the badge searched for its fill, x 252 to 271 and y 8 to 15, keeps clear of
        // the dot on the left and of the badge's outline. Of its 160 pixels more than 40 must have
        // the fill colour, which leaves room for the digits.
        const QRect body(left + 10, top + 3, 20, 8);
        int filled = 0;
        for (int y = body.top(); y <= body.bottom(); ++y)
            for (int x = body.left(); x <= body.right(); ++x)
                if (close(image.pixel(x, y), fill.isValid() ? fill : QColor(156, 169, 199), 2))
                    ++filled;
        // Without a badge the fill column is invalid, so the count above looked for the usual
        // blue-grey. The second check finds a stray dot, which that count would miss.
        if (!badge) {
            QCOMPARE(filled, 0);
            QCOMPARE(colouredPixels(image, QRect(left - 2, 0, 40, kCell.height())), 0);
            return;
        }
        QVERIFY2(filled > 40, qPrintable(QString::number(filled)));
        // Nothing of the badge beyond 3 pixels from the right edge.
        QCOMPARE(qAlpha(image.pixel(kCell.right() - 1, top + 7)) == 0 || (state & QStyle::State_Selected), true);
        const QRgb dotPixel = image.pixel(left + 1, top + 7);
        // The dot is sampled at its left side, at (243, 12). In a selected row without a dot the
        // band shows there instead, so transparency can be asked only of unselected rows.
        if (dot.isValid())
            QVERIFY2(close(dotPixel, dot, 12), qPrintable(describe(dotPixel)));
        else if (!(state & QStyle::State_Selected))
            QCOMPARE(qAlpha(dotPixel), 0);
        // The number is drawn in the label colour: blue-grey while the window is active, neutral grey when not.
        if (state & QStyle::State_Selected) {
            // Sorts the darker pixels of the number by how far blue exceeds red: more than 12 is
            // bluish, at most 4 either way is neutral, and values in between count as neither. The
            // scan must stay inside the badge, since the band colours are bluish themselves.
            int bluish = 0;
            int neutral = 0;
            for (int y = top + 1; y < top + 13; ++y)
                for (int x = left + 8; x < left + 30; ++x) {
                    const QColor c = QColor::fromRgba(image.pixel(x, y));
                    // Skips the white fill and the faintest edges of the digits, which would
                    // otherwise count as neutral.
                    if (c.value() > 245)
                        continue;
                    if (c.blue() - c.red() > 12)
                        ++bluish;
                    else if (qAbs(c.blue() - c.red()) <= 4)
                        ++neutral;
                }
            if (state & QStyle::State_Active)
                QVERIFY2(bluish > 3 && neutral == 0, qPrintable(QStringLiteral("%1 %2").arg(bluish).arg(neutral)));
            else
                QVERIFY2(neutral > 3 && bluish == 0, qPrintable(QStringLiteral("%1 %2").arg(bluish).arg(neutral)));
        }
    }

    void largeCountsAndLongNamesStayReadable()
    {
        // A four-digit count of a red project: the badge grows to the number, which no dot covers,
        // and a name too long for the room left of the badge is elided, its full text a tool tip.
        const QString longName = QStringLiteral("Quarterly planning of the regional offices and their budgets");
        const QModelIndex index = addRow(QStringLiteral("P"), longName, QStringLiteral("6624"), QStringLiteral("2"));
        KyStyledItemDelegate delegate;
        // The rectangle is relative to the label. Its left offset is the room in front of the
        // badge, where the dot sits.
        const QRect badgeRect = delegate.tagLabel()->badgeRectForNumber(6624);
        const int digits = QFontMetrics(delegate.tagLabel()->labelFont(), delegate.tagLabel())
                               .horizontalAdvance(QStringLiteral("6624"));
        // At least 8 pixels beyond the text width must remain, so the digits do not touch the
        // ends.
        QVERIFY2(badgeRect.width() >= digits + 8, qPrintable(QString::number(badgeRect.width())));

        const QImage image = paintRow(delegate, index, QStyle::State_Enabled);
        // The label's full width is badgeRect.right() + 1, so the offset in front of the badge is
        // included. A right() of 33 would give the same 242 as in countBadge.
        const int left = kCell.right() - 3 - (badgeRect.right() + 1);
        const int top = kCell.top() + kCell.height() / 2 - 7;
        // White digits inside the badge, none within two pixels of either of its ends or over the dot.
        auto white = [&](int x0, int x1) {
            int n = 0;
            for (int y = top; y < top + 14; ++y)
                for (int x = x0; x <= x1; ++x) {
                    const QColor c = QColor::fromRgba(image.pixel(x, y));
                    // The limits lie above the badge fill (156, 169, 199) and the red dot, so just
                    // the bright core of the digits counts. Unpainted pixels read as black and do
                    // not count either.
                    if (c.red() > 200 && c.green() > 200 && c.blue() > 215)
                        ++n;
                }
            return n;
        };
        QVERIFY(white(left + badgeRect.left() + 2, left + badgeRect.right() - 2) > 15);
        // Covers the room of the dot plus the first two columns of the badge; the next check
        // covers its last two columns.
        QCOMPARE(white(left, left + badgeRect.left() + 1), 0);
        QCOMPARE(white(left + badgeRect.right() - 1, left + badgeRect.right()), 0);
        QVERIFY(close(image.pixel(left + 1, top + 7), QColor(198, 45, 55), 12));

        // The name ends before the badge: nothing dark is painted in the gap beside it.
        int dark = 0;
        // Looks at the four columns just left of the badge label. The alpha test is needed because
        // an unpainted pixel reads as black and would otherwise count as dark.
        for (int y = 0; y < kCell.height(); ++y)
            for (int x = left - 4; x < left; ++x)
                if (qAlpha(image.pixel(x, y)) > 100 && QColor::fromRgba(image.pixel(x, y)).value() < 120)
                    ++dark;
        QCOMPARE(dark, 0);
        QStyleOptionViewItem option;
        option.rect = kCell;
        QVERIFY(delegate.isNameElided(option, index));
        // Same count, so the badge takes the same room and only the length of the name differs.
        const QModelIndex shortName = addRow(QStringLiteral("P"), QStringLiteral("Home"), QStringLiteral("6624"));
        QVERIFY(!delegate.isNameElided(option, shortName));
    }

    void runStatusMark_data()
    {
        QTest::addColumn<QString>("runStatus");
        QTest::addColumn<bool>("mark");
        QTest::newRow("active") << "0" << false;
        QTest::newRow("on hold") << "1" << true;
        QTest::newRow("cancelled") << "2" << true;
        QTest::newRow("completed") << "3" << true;
        QTest::newRow("unknown") << "4" << false;
        QTest::newRow("empty") << "" << false;
    }
    void runStatusMark()
    {
        QFETCH(QString, runStatus);
        QFETCH(bool, mark);
        // Name, count and status are empty, so the mark is the only thing that could be coloured.
        const QModelIndex index = addRow(QStringLiteral("P"), QString(), QString(), QString(), runStatus);
        KyStyledItemDelegate delegate;
        const QImage image = paintRow(delegate, index, QStyle::State_Enabled);
        // x 34 to 43 and y 11 to 20, 100 pixels in all. More than 30 of them must be coloured,
        // which leaves room for the mark's shape and soft edges.
        const QRect square(kCell.left() + 14, kCell.top() + 11, 10, 10);
        const int inside = colouredPixels(image, square);
        QVERIFY2(mark ? inside > 30 : inside == 0, qPrintable(QString::number(inside)));
        // Nothing of it outside the square.
        QCOMPARE(colouredPixels(image, QRect(0, 0, 300, 11)), 0);
    }

    void renameEditorOnlyForProjectsAndContexts_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("editor");
        QTest::newRow("header") << "I" << false;
        QTest::newRow("fixed list") << "F" << false;
        QTest::newRow("review list") << "R" << false;
        QTest::newRow("project") << "P" << true;
        QTest::newRow("context") << "C" << true;
    }
    void renameEditorOnlyForProjectsAndContexts()
    {
        QFETCH(QString, type);
        QFETCH(bool, editor);
        const QModelIndex index = addRow(type, QStringLiteral("Garden"));
        KyStyledItemDelegate delegate;
        QWidget host;
        // The host becomes the parent and deletes the editor when the test function ends, also
        // after a failed check.
        QWidget* widget = delegate.createEditor(&host, QStyleOptionViewItem(), index);
        QCOMPARE(widget != nullptr, editor);
        if (!widget)
            return;
        auto* line = qobject_cast<QLineEdit*>(widget);
        QVERIFY(line);
        QCOMPARE(line->parentWidget(), &host);
        // value(0) yields an empty string for an empty family list, so the check then fails
        // instead of reading past the end.
        QCOMPARE(line->font().families().value(0), QStringLiteral("Helvetica"));
        QCOMPARE(line->font().pointSize(), 11);
        QCOMPARE(line->font().weight(), QFont::Weight(1));
        QCOMPARE(line->styleSheet(), QStringLiteral("margin: 0px; border-width: 0px; padding-top: 1px; "
                                                    "padding-left: 2px; background-color: white"));
        // The text is loaded in a separate step, the way a view does it after creating the editor.
        delegate.setEditorData(line, index);
        QCOMPARE(line->text(), QStringLiteral("Garden"));
    }

    void noEditorWithoutIndex()
    {
        KyStyledItemDelegate delegate;
        QWidget host;
        QCOMPARE(delegate.createEditor(&host, QStyleOptionViewItem(), QModelIndex()), nullptr);
    }

    void renameWritesThroughTheModelEvenWhenUnchanged()
    {
        const QModelIndex index = addRow(QStringLiteral("C"), QStringLiteral("Office"));
        KyStyledItemDelegate delegate;
        QWidget host;
        QWidget* widget = delegate.createEditor(&host, QStyleOptionViewItem(), index);
        QVERIFY(widget);
        delegate.setEditorData(widget, index);
        // The text is still "Office", yet this has to reach the model as a write. A shortcut that
        // skips equal values would leave the list empty and fail the next check.
        delegate.setModelData(widget, m_model, index);
        QCOMPARE(m_model->writes.size(), 1);
        QCOMPARE(m_model->writes.at(0).second.toString(), QStringLiteral("Office"));
        static_cast<QLineEdit*>(widget)->setText(QStringLiteral("Home office"));
        delegate.setModelData(widget, m_model, index);
        QCOMPARE(m_model->writes.size(), 2);
        // The index stays valid because an edit changes no rows. Qt's item model keeps edit and
        // display text as one value, so the default role returns the new name.
        QCOMPARE(index.data().toString(), QStringLiteral("Home office"));
    }

    void commitAndCloseEditorUsesTheSender()
    {
        KyStyledItemDelegate delegate;
        QLineEdit line;
        // The slot finds its editor through sender(), so it has to be reached by a signal of the
        // line edit.
        connect(&line, &QLineEdit::returnPressed, &delegate, &KyStyledItemDelegate::commitAndCloseEditor);
        QSignalSpy commits(&delegate, &QAbstractItemDelegate::commitData);
        QSignalSpy closes(&delegate, &QAbstractItemDelegate::closeEditor);
        // Both objects live in the same thread, so the slot runs before this statement ends and
        // the spies can be read at once, without an event loop.
        emit line.returnPressed();
        QCOMPARE(commits.size(), 1);
        QCOMPARE(commits.at(0).at(0).value<QWidget*>(), &line);
        QCOMPARE(closes.size(), 1);
        QCOMPARE(closes.at(0).at(0).value<QWidget*>(), &line);
        QCOMPARE(closes.at(0).at(1).value<QAbstractItemDelegate::EndEditHint>(), QAbstractItemDelegate::NoHint);
        // Called directly, without a line editor as sender, it does nothing.
        delegate.commitAndCloseEditor();
        QCOMPARE(commits.size(), 1);
    }
};

MERIVON_TEST_MAIN(TestKyStyledItemDelegate)
#include "tst_kystyleditemdelegate.moc"
