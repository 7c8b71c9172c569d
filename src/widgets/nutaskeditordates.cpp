/*
 * Keeps the dates of a task under edit usable: a repeating task gets a start and a weekday, and a
 * typed review date that does not read is held on to, with a note beside the field. What must last
 * between calls sits in dynamic properties of the editor and its review field, and the note is
 * found by name among the children of the editor's parent. A load is bracketed by setLoading so
 * that ruleChosen leaves stored values alone. On saving, unreadReview judges the text, keepReview
 * stores it and shows the note, and keptReview returns it to the next load. placeNote has to run
 * again after the editor is laid out.
 */
#include "widgets/nutaskeditordates.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QModelIndex>

#include "panels/nucalendarinspector.h"
#include "panels/nurepeatinspector.h"
#include "storage/kyclock.h"
#include "storage/kyink.h"
#include "storage/kystoreddates.h"
#include "storage/kytaskcolumns.h"

namespace {
const char* const kLoading = "loadingTask";
const char* const kKeptReview = "keptReview";
const QString kNoteName = QStringLiteral("dateNoteLabel");
// A pale note ground of its own, whatever the desktop's theme.
const QColor kNoteGround(255, 248, 214);

// Accepts a null editor, so callers need to check only the returned field.
QLineEdit* field(QWidget* editor, const char* name)
{
    return editor ? editor->findChild<QLineEdit*>(QLatin1String(name)) : nullptr;
}

QString stored(const QModelIndex& index, int column)
{
    return index.sibling(index.row(), column).data(Qt::DisplayRole).toString();
}

// The length is tested first, so at(0) is never reached for an empty rule. The letters are matched
// in lower case only.
bool repeats(const QString& rule)
{
    return rule.size() >= 3 && QStringLiteral("dwmy").contains(rule.at(0));
}

// The review date the editor holds as stored date text, its time of day kept while the
// field shows the stored date; empty when the field holds none that reads.
QString reviewOf(QWidget* editor, const QModelIndex& index)
{
    const QLineEdit* review = field(editor, "dateLineEdit");
    if (!review)
        return QString();
    const QString storedReview = stored(index, KyTaskColumns::ColReviewDt);
    if (index.isValid() && KyStoredDates::read(storedReview).isValid()
        && review->text() == NuCalendarInspector::editorDateText(storedReview))
        return storedReview;
    return KyStoredDates::fromTyped(review->text());
}

// The note's label, beside the editor in the view so that it may reach below the row.
QLabel* noteLabel(QWidget* editor, bool make)
{
    // The host is the same for each call as long as the editor keeps its parent. With make false
    // nothing is created, which suits callers that only hide or move a note.
    QWidget* host = editor->parentWidget() ? editor->parentWidget() : editor;
    auto* label = host->findChild<QLabel*>(kNoteName, Qt::FindDirectChildrenOnly);
    if (label || !make)
        return label;
    label = new QLabel(host);
    label->setObjectName(kNoteName);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border: 1px solid #b89a3c; "
                                        "padding: 2px 4px; }")
                             .arg(kNoteGround.name(), KyInk::on(kNoteGround).name()));
    // It goes with the editor.
    QObject::connect(editor, &QObject::destroyed, label, &QObject::deleteLater);
    return label;
}
} // namespace

void NuTaskEditorDates::setLoading(QWidget* editor, bool loading)
{
    if (editor)
        editor->setProperty(kLoading, loading);
}

// Completes a rule in the editor's fields and pickers without touching the model; the values reach
// it when the editor is saved.
void NuTaskEditorDates::ruleChosen(QWidget* editor, const QModelIndex& row, NuCalendarInspector* calendar,
                                   NuRepeatInspector* repeatPicker)
{
    if (!editor || editor->property(kLoading).toBool())
        return;
    QLineEdit* repeat = field(editor, "repeatEdit");
    QLineEdit* start = field(editor, "dateLineEdit2");
    if (!repeat || !start || !repeats(repeat->text()))
        return;
    // A series begins at its start: without one it never occurs.
    if (!KyStoredDates::read(start->text()).isValid()) {
        // The start is taken from the review date if that reads, otherwise from the current UTC
        // time with the seconds dropped: 10:42:37 gives a text ending in "10:42:00 +0000".
        QString first = reviewOf(editor, row);
        if (first.isEmpty()) {
            const QDateTime now = KyClock::currentDateTimeUtc();
            first = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()), Qt::UTC)
                        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
        }
        // Has to happen before the weekday step, which reads the start back from this field.
        start->setText(first);
        if (calendar)
            calendar->presetStartDate(first);
    }
    // "Every week at" with no day never occurs: the start's weekday is taken.
    const QString rule = repeat->text();
    // A weekly rule has 11 characters, with seven day flags at positions 4 to 10, Sunday first. Qt
    // numbers Monday 1 to Sunday 7, so the remainder by 7 turns Sunday into 0: a Wednesday start
    // sets position 4 + 3 = 7, a Sunday start position 4. The length test keeps that position
    // inside the text.
    if (rule.at(0) == QLatin1Char('w') && rule.size() == 11 && !rule.mid(4).contains(QLatin1Char('1'))) {
        const int weekday = KyStoredDates::read(start->text()).date().dayOfWeek() % 7; // 0 Sunday
        QString withDay = rule;
        withDay[4 + weekday] = QLatin1Char('1');
        // The rule now contains a 1, so if this change leads to another call of ruleChosen, the
        // weekday is not chosen again.
        repeat->setText(withDay);
        // The picker shows the day it took.
        if (repeatPicker)
            repeatPicker->setSelectedRepeatString(row, withDay);
    }
}

QString NuTaskEditorDates::unreadReview(QWidget* editor, const QModelIndex& index)
{
    const QLineEdit* review = field(editor, "dateLineEdit");
    if (!review)
        return QString();
    return unreadReview(review->text(), stored(index, KyTaskColumns::ColReviewDt));
}

// Gives back the text exactly as typed when it does not read, and an empty string otherwise. A
// blank field means the date was cleared, and text equal to the displayed stored date means it was
// not edited; neither counts as unread.
QString NuTaskEditorDates::unreadReview(const QString& typed, const QString& storedReview)
{
    if (typed.trimmed().isEmpty() || typed == NuCalendarInspector::editorDateText(storedReview))
        return QString();
    return KyStoredDates::fromTyped(typed).isEmpty() ? typed : QString();
}

QString NuTaskEditorDates::keptReview(QWidget* editor)
{
    return editor ? editor->property(kKeptReview).toString() : QString();
}

void NuTaskEditorDates::keepReview(QWidget* editor, const QString& typed)
{
    if (!editor)
        return;
    // Stored before the early return, so an empty text clears what was kept before.
    editor->setProperty(kKeptReview, typed);
    QLineEdit* review = field(editor, "dateLineEdit");
    if (typed.isEmpty() || !review) {
        if (QLabel* label = noteLabel(editor, false))
            label->hide();
        return;
    }
    // setText moves the cursor and clears the undo history, so it is avoided when the field
    // already holds this text.
    if (review->text() != typed)
        review->setText(typed);
    QLabel* label = noteLabel(editor, true);
    // Font and text come before placeNote, which works out the note's height from them.
    label->setFont(review->font());
    label->setText(noteFor(typed));
    placeNote(editor);
    label->show();
    label->raise();
    // Typing on until the text reads takes the note away.
    if (!review->property("watchesNote").toBool()) {
        // keepReview can run on each save; the marker keeps the field at a single connection.
        review->setProperty("watchesNote", true);
        // textEdited is sent for the user's typing but not for setText, so a reload does not hide
        // the note. Only the note goes; the kept text stays until the next keepReview.
        QObject::connect(review, &QLineEdit::textEdited, editor, [editor](const QString& text) {
            if (text.trimmed().isEmpty() || !KyStoredDates::fromTyped(text).isEmpty()) {
                if (QLabel* shown = noteLabel(editor, false))
                    shown->hide();
            }
        });
    }
}

void NuTaskEditorDates::focusReview(QWidget* editor)
{
    if (QLineEdit* review = field(editor, "dateLineEdit")) {
        review->setFocus(Qt::OtherFocusReason);
        review->selectAll();
    }
}

QString NuTaskEditorDates::noteFor(const QString& typed)
{
    const QDate today = KyClock::currentDate();
    // editorDateText expects a stored date, so local midnight is first turned into UTC text. In a
    // zone two hours ahead of UTC that is 22:00:00 of the day before.
    const QString example = NuCalendarInspector::editorDateText(
        QDateTime(today, QTime(0, 0)).toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000")));
    // The four values are passed in one arg call, which replaces all markers in a single pass;
    // with chained calls, a "%2" typed by the user would be replaced as well.
    return QCoreApplication::translate("NuTaskEditor",
                                       "\"%1\" is no date. Type a date such as %2 or %3, a time such as %4 may "
                                       "follow.")
        .arg(typed.trimmed(), example, today.toString(Qt::ISODate),
             QLocale().toString(QTime(14, 30), QLocale::ShortFormat));
}

void NuTaskEditorDates::placeNote(QWidget* editor)
{
    QLabel* label = editor ? noteLabel(editor, false) : nullptr;
    QLineEdit* review = field(editor, "dateLineEdit");
    if (!label || !review)
        return;
    QWidget* host = label->parentWidget();
    const QPoint below = review->mapTo(host, QPoint(0, review->height() + 1));
    // Uses the room right of the field, less 4 pixels, within 160 to 420. With the field at x 55,
    // a host 500 wide gives 441, cut to 420, and one 300 wide gives 241. In a very narrow host the
    // minimum wins and the note runs past the edge.
    const int width = qMax(160, qMin(420, host->width() - below.x() - 4));
    const int height = label->heightForWidth(width);
    // For a host 400 high and a field 16 high at 380, the note would start at 397. At 40 high it
    // would end at 437, so it moves up to 380 - 40 - 1 = 339, and never above 0.
    int y = below.y();
    // Where there is no room below the field the note goes above it.
    if (y + height > host->height())
        y = qMax(0, review->mapTo(host, QPoint(0, 0)).y() - height - 1);
    label->setGeometry(below.x(), y, width, height);
}
