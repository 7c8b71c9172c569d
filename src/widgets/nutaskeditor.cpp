/*
 * Edits one task in place on its row, with widgets that are created once and then refilled, moved
 * and read back. The functions share no objects: build gives each widget an object name, and
 * layout, load, save and updateCalculations find them again by it, so a name changed in build has
 * to change in those too. Start, due, repeat rule and protection level live in hidden line edits
 * that serve as plain storage, with labels for the last two. Values come from the model's display
 * role through load, and save writes back the columns whose value differs before it reconciles the
 * contexts. Flags that must survive between calls are dynamic properties of the editor widget.
 */
#include "widgets/nutaskeditor.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTextEdit>

#include "models/actionmodel.h"
#include "panels/nucalendarinspector.h"
#include "panels/nuprotectionlevelinspector.h"
#include "panels/nurepeatinspector.h"
#include "storage/kycontexttokens.h"
#include "storage/kydurations.h"
#include "storage/kyink.h"
#include "storage/kyprotectionlevels.h"
#include "storage/kyrepeatrules.h"
#include "storage/kystoreddates.h"
#include "widgets/kyactionbarbutton.h"
#include "widgets/kytextfit.h"
#include "widgets/kytokenizedlineedit.h"
#include "widgets/nutaskeditordates.h"
#include "widgets/nutaskrowfonts.h"

namespace {
const QString kHover = QStringLiteral("#f0f0f0");
// The editor lies on the row's near-white card, its note on a pale yellow ground of its
// own, whatever the desktop's theme: their texts take the ink of those grounds.
const QColor kCardGround(251, 251, 251);
const QColor kNoteGround(255, 255, 235);

// Reads another column of the same row. An invalid index or an empty value gives an empty string,
// so callers compare texts without checking the index first.
QString column(const QModelIndex& index, int col)
{
    return index.sibling(index.row(), col).data(Qt::DisplayRole).toString();
}

// Searches the whole tree below the editor and gives null when the name or the type does not
// match. The editor itself must not be null.
template <class T>
T* child(QWidget* editor, const char* name)
{
    return editor->findChild<T*>(QLatin1String(name));
}

// Makes a named single-line field owned by the frame. With visible false the result is a storage
// field: it can be found by name and holds text, but gets no font, hint or style.
QLineEdit* lineEdit(QFrame* frame, const char* name, const QFont& font, const QString& placeholder,
                    const QString& sheet, bool visible = true)
{
    auto* edit = new QLineEdit(frame);
    edit->setObjectName(QLatin1String(name));
    edit->setVisible(visible);
    // Must stay behind setObjectName, since load and save reach hidden fields by name as well.
    if (!visible)
        return edit;
    edit->setFont(font);
    edit->setPlaceholderText(placeholder);
    edit->setFrame(false);
    edit->setTextMargins(0, 0, 0, 0);
    edit->setContentsMargins(0, 0, 0, 0);
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit->setStyleSheet(sheet);
    return edit;
}

KyActionBarButton* button(QFrame* frame, const char* name, int type, const char* image)
{
    auto* b = new KyActionBarButton(type, QString(), QPixmap(QLatin1String(image)), frame);
    b->setObjectName(QLatin1String(name));
    return b;
}

// The level label reaches past the row's right edge; its text has to fit inside the row's card,
// which ends a few pixels before the row does.
void fitLevelLabel(QLabel* label)
{
    // With the geometry from layout the label starts at W - 131 and is 154 wide, so it would end
    // 23 pixels beyond the row. The limit becomes W - 6 - (W - 131) = 125, and the smaller of 154
    // and 125 is used.
    const int cardEdge = 6;
    if (label && label->parentWidget())
        KyTextFit::fitLabel(label, qMin(label->width(), label->parentWidget()->width() - cardEdge - label->x()));
}

// The duration's clear button lies over the field's right end; the hint has to end before it.
void fitDurationHint(QWidget* editor)
{
    // With the positions from layout the field starts at 185 and the button at 239, so the hint
    // gets 239 - 185 - 3 = 51 of the field's 69 pixels.
    auto* duration = child<QLineEdit>(editor, "durationLineEdit");
    auto* clear = child<QWidget>(editor, "durationLineClearButton");
    if (duration && clear)
        KyTextFit::fitPlaceholder(duration, clear->x() - duration->x() - 3);
}

// Text that is not a whole number counts as 0: an empty string, "50%" and a number too large for
// int all give 0, while " 40 " gives 40. Because save passes both the field and the stored value
// through here, an empty column and a field holding "0" are equal and cause no write.
int wholeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}
} // namespace

QString NuTaskEditor::dateText(const QString& storedDate)
{
    // load fills the review field with this text and save compares the field with it again. Both
    // have to use the same conversion, or an untouched date would count as edited.
    return NuCalendarInspector::editorDateText(storedDate);
}

QString NuTaskEditor::levelText(int level)
{
    return QStringLiteral("L%1: %2").arg(level).arg(KyProtectionLevels::name(level));
}

namespace {


// The frame lets the row's card show through; its text roles read on the card.
QFrame* cardFrame(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("editorframe"));
    frame->setFrameShape(QFrame::NoFrame);
    frame->setLineWidth(0);
    QPalette palette = frame->palette();
    // Each colour group is set by itself, because Qt paints an inactive window and a disabled
    // widget from groups of their own, which would otherwise keep an opaque ground.
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        palette.setColor(group, QPalette::Window, Qt::transparent);
        palette.setColor(group, QPalette::Base, Qt::transparent);
    }
    KyInk::setTextRoles(&palette, kCardGround);
    frame->setPalette(palette);
    return frame;
}

// Built by hand since lineEdit creates plain QLineEdit objects; the settings otherwise follow that
// function. layout puts this field at x 38, one pixel left of the title, and the left contents
// margin of 1 makes up for that pixel.
KyTokenizedLineEdit* contextsField(QFrame* frame, const QString& sheet)
{
    auto* contexts = new KyTokenizedLineEdit(frame);
    contexts->setObjectName(QStringLiteral("contextLineEdit"));
    contexts->setFont(NuTaskRowFonts::fontForArea(3));
    contexts->setPlaceholderText(QObject::tr("Contexts"));
    contexts->setFrame(false);
    contexts->setTextMargins(0, 0, 0, 0);
    contexts->setContentsMargins(1, 0, 0, 0);
    contexts->setStyleSheet(sheet);
    contexts->setAttribute(Qt::WA_MacShowFocusRect, false);
    return contexts;
}

QTextEdit* commentField(QFrame* frame)
{
    auto* comment = new QTextEdit(frame);
    comment->setObjectName(QStringLiteral("commentTextEdit"));
    comment->setFont(NuTaskRowFonts::fontForArea(4));
    comment->setFrameStyle(QFrame::NoFrame | QFrame::Plain);
    // Tab moves on to the next field here, as it does in the single-line fields, instead of
    // putting a tab character into the comment.
    comment->setTabChangesFocus(true);
    // save reads the comment with toPlainText, so formatting pasted into the field could not be
    // kept anyway.
    comment->setAcceptRichText(false);
    comment->setStyleSheet(QStringLiteral(
        "QTextEdit {margin: 0px; border-width: 0px; padding-top: -5px; padding-left: -3px; background: "
        "%1; color: %2; border-right: 2px solid rgb(255,255,204); border-top: 1px solid rgb(255,255,204); } "
        "QTextEdit:hover, QTextEdit:focus {background: rgb(255,255,204);}")
                               .arg(kNoteGround.name(), KyInk::on(kNoteGround).name()));
    return comment;
}

// The readable form of a hidden field (the repeat rule, the protection level).
QLabel* summaryLabel(QFrame* frame, const char* name, const QString& ink)
{
    // The label is not handed out in Fields; load, layout and updateCalculations look it up by its
    // name.
    auto* label = new QLabel(frame);
    label->setObjectName(QLatin1String(name));
    label->setFont(NuTaskRowFonts::fontForArea(5));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(ink));
    return label;
}

// The buttons that empty a field, and the duration's hint that follows its text.
void connectInside(const NuTaskEditor::Fields& f, QFrame* frame)
{
    // Takes the pointers straight from the fields, so it can run only after build has created both
    // line edits and both clear buttons.
    f.clearDate->setAssociatedLineEdit(f.review);
    f.clearDuration->setAssociatedLineEdit(f.duration);
    // textChanged is also sent for setText, so the hint is fitted again when load fills the field
    // and not just on typing. With the frame as context object the connection ends together with
    // the frame.
    QObject::connect(f.duration, &QLineEdit::textChanged, frame, [frame] { fitDurationHint(frame); });
}

} // namespace

// Creates the widgets but gives them neither position nor content; layout and load do that. The
// fields argument must not be null, and the frame owns every widget whose pointer is stored in it.
QFrame* NuTaskEditor::build(QWidget* parent, Fields* fields)
{
    QFrame* frame = cardFrame(parent);
    // The fields are drawn on the card by their style sheets: a frameless field with a style
    // sheet fills itself with the application's base colour, whatever its own palette says.
    const QString ink = KyInk::on(kCardGround).name();
    // Shared by the three sheets below, which differ in margins and side borders: the title and
    // the contexts use the first, review date and duration the second, location and progress the
    // third.
    const QString onCard = QStringLiteral("background: transparent; color: %1;").arg(ink);
    const QString sheetA = QStringLiteral("QLineEdit {margin: -1px; margin-bottom: 0px; ") + onCard
        + QStringLiteral("} QLineEdit:hover {background:") + kHover + QStringLiteral(";}");
    const QString sheetD = QStringLiteral("QLineEdit {margin: -1px; border-left: 2px solid lightgray; border-right: 2px "
                                          "solid lightgray; ")
        + onCard + QStringLiteral("} QLineEdit:hover {background:") + kHover
        + QStringLiteral("; border-left: 2px solid darkgray; border-right: 2px solid darkgray;}");
    const QString sheetL = QStringLiteral("QLineEdit {margin: -1px; ") + onCard + QStringLiteral("} QLineEdit:hover {background:")
        + kHover + QStringLiteral("; }");

    Fields& f = *fields;
    // Qt's default Tab order follows the order of creation, and later siblings are stacked above
    // earlier ones. Moving these lines therefore changes how Tab runs, and a clear button created
    // before its field would end up underneath it.
    f.title = lineEdit(frame, "titleLineEdit", NuTaskRowFonts::fontForArea(1), QObject::tr("Title"), sheetA);
    f.contexts = contextsField(frame, sheetA);
    f.comment = commentField(frame);
    const QFont project = NuTaskRowFonts::fontForArea(2);
    f.review = lineEdit(frame, "dateLineEdit", project, QObject::tr("Next Review Date"), sheetD);
    // The two hidden date fields carry dates in their stored form, not in the form the review
    // field shows. save compares them with the columns as they are, so code that sets them has to
    // use the stored form too.
    f.start = lineEdit(frame, "dateLineEdit2", project, QString(), QString(), false);
    f.due = lineEdit(frame, "dateLineEdit3", project, QString(), QString(), false);
    f.calendar = button(frame, "dateLineCalendarButton", 2, ":icons2/NuDelegate/PreviewIconCalendarButton12px.png");
    f.clearDate = button(frame, "dateLineClearButton", 2, ":icons2/NuDelegate/PreviewIconCloseButton12px.png");
    f.duration = lineEdit(frame, "durationLineEdit", project, QObject::tr("Duration (h)"), sheetD);
    f.clearDuration = button(frame, "durationLineClearButton", 2, ":icons2/NuDelegate/PreviewIconCloseButton12px.png");
    f.repeat = lineEdit(frame, "repeatEdit", project, QString(), QString(), false);
    f.repeatButton = button(frame, "repeatPopUpButton", 3, ":icons2/NuDelegate/PreviewRepeatButton16px.png");
    // The return value can be dropped because the frame is the label's parent and keeps it alive.
    summaryLabel(frame, "repeatHRLabel", ink);
    f.level = lineEdit(frame, "protectionLevelEdit", project, QString(), QString(), false);
    f.levelButton = button(frame, "protectionLevelPopUpButton", 3, ":icons2/NuDelegate/PreviewLockButton16px.png");
    summaryLabel(frame, "protectionLevelHRLabel", ink);
    f.location = lineEdit(frame, "locationLineEdit", project, QObject::tr("Location"), sheetL);
    f.progress = lineEdit(frame, "progressLineEdit", project, QObject::tr("% Completed"), sheetL);

    connectInside(f, frame);
    return frame;
}

// Gives the widgets fixed offsets from the row's edges, except that the lower line of controls
// moves with the height of the comment. It may run repeatedly for the same editor, for example
// after a resize; just the first run touches selection and focus.
void NuTaskEditor::layout(QWidget* editor, const QRect& rect, const QModelIndex& index, const QFont& commentFont,
                          double maximumRowHeight)
{
    const double W = rect.width();
    // The added line reserves room for one more line of text, so an empty comment is still
    // measured as two lines.
    const QString comment = column(index, KyTaskColumns::ColComment) + QStringLiteral("\nxxx");
    const QRect measured = QFontMetrics(commentFont, editor)
                               .boundingRect(QRect(40, 35, qRound(W - 194), 380),
                                             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, comment);
    // The bottom edge of the comment. The text starts at 35, and the cap leaves space for the
    // lower controls. With a maximum row height of 200, a measured height of 60 gives 35 + 60 =
    // 95, while 300 is cut to 145 and gives 180; the controls then start at 181, are at most 16
    // high, and end at 197, inside the row.
    const double CB = 35 + qMin(double(measured.height()), maximumRowHeight - 55);
    const int t = int(CB + 1);
    const int u = int(CB + 2);
    const int s = int(W - 189);
    // Comes before the children are placed, because fitLevelLabel below measures against the
    // editor's width.
    editor->setGeometry(rect);
    // A name without a widget is skipped, so a missing child does not stop the rest from being
    // placed.
    auto place = [&](const char* name, int x, int y, int w, int h) {
        if (QWidget* w0 = child<QWidget>(editor, name))
            w0->setGeometry(x, y, w, h);
    };
    place("titleLineEdit", 39, 5, s, 15);
    place("contextLineEdit", 38, 22, s, 13);
    if (auto* contexts = child<KyTokenizedLineEdit>(editor, "contextLineEdit"))
        contexts->updateLayout();
    place("commentTextEdit", 39, 37, s, int(CB - 37));
    // The field spans 55 to 180. The calendar button (151 to 165) and the clear button (165 to
    // 179) lie over its right end rather than beside it.
    place("dateLineEdit", 55, t, 125, 16);
    place("dateLineCalendarButton", 151, t, 14, 15);
    place("dateLineClearButton", 165, t, 14, 15);
    place("durationLineEdit", 185, t, 69, 16);
    place("durationLineClearButton", 239, t, 14, 15);
    place("repeatPopUpButton", 259, t, 20, 16);
    // The width leaves a gap before the protection level button: the label ends at 282 + W - 439 =
    // W - 157, six pixels left of the button at W - 151. For a row 700 wide that is 543 against
    // 549.
    place("repeatHRLabel", 282, u, int(W - 439), 14);
    if (auto* repeatLabel = child<QLabel>(editor, "repeatHRLabel"))
        KyTextFit::fitLabel(repeatLabel, repeatLabel->width());
    place("locationLineEdit", int(W - 132), 36, 126, 13);
    place("progressLineEdit", int(W - 132), 49, 126, 13);
    place("protectionLevelPopUpButton", int(W - 151), t, 18, 16);
    place("protectionLevelHRLabel", int(W - 131), u, 154, 14);
    // These three calls read the positions set above, so they have to stay after the last place
    // call.
    fitLevelLabel(child<QLabel>(editor, "protectionLevelHRLabel"));
    fitDurationHint(editor);
    NuTaskEditorDates::placeNote(editor);

    // The whole title is selected for typing over when the editor opens; a later relayout
    // (a resize, a row added elsewhere) leaves the user's typing and focus alone.
    if (!editor->property("laidOut").toBool()) {
        // A property that was never set reads as false, which is what makes the first run
        // recognisable.
        editor->setProperty("laidOut", true);
        if (auto* title = child<QLineEdit>(editor, "titleLineEdit")) {
            title->selectAll();
            title->setFocus(Qt::OtherFocusReason);
        }
    }
}

// Copies the row into the fields and points the shared pickers at the same row. It can run again
// for an open editor when the row changes. The three pickers are used without a null check, so the
// caller has to supply them all.
void NuTaskEditor::load(QWidget* editor, const QModelIndex& index, const Pickers& pickers)
{
    const QString uid = column(index, KyTaskColumns::ColUid);
    // Null when the index belongs to another kind of model, such as a proxy; the contexts field
    // then gets an empty token list, and the other fields load as usual. The cast drops const
    // because QModelIndex::model() returns a const pointer.
    auto* model = qobject_cast<ActionModel*>(const_cast<QAbstractItemModel*>(index.model()));
    // The stored rule and dates are put in place as they are.
    NuTaskEditorDates::setLoading(editor, true);
    if (auto* title = child<QLineEdit>(editor, "titleLineEdit")) {
        title->setText(column(index, KyTaskColumns::ColName));
        // Opened for typing over: the whole title is selected once, when the task first loads.
        if (!editor->property("loaded").toBool())
            title->selectAll();
    }
    editor->setProperty("loaded", true);
    if (auto* contexts = child<KyTokenizedLineEdit>(editor, "contextLineEdit")) {
        contexts->setTaskReference(index, uid);
        contexts->setModel(model);
        contexts->setTokenList(model ? model->getContextRACIUIDListForActionUID(uid) : QList<QStringList>());
    }
    if (auto* comment = child<QTextEdit>(editor, "commentTextEdit"))
        comment->setPlainText(column(index, KyTaskColumns::ColComment));
    // A typed date that did not read stays as typed while the row is read again.
    const QString keptReview = NuTaskEditorDates::keptReview(editor);
    if (auto* review = child<QLineEdit>(editor, "dateLineEdit"))
        review->setText(keptReview.isEmpty() ? dateText(column(index, KyTaskColumns::ColReviewDt)) : keptReview);
    if (auto* start = child<QLineEdit>(editor, "dateLineEdit2"))
        start->setText(column(index, KyTaskColumns::ColStartDt));
    if (auto* due = child<QLineEdit>(editor, "dateLineEdit3"))
        due->setText(column(index, KyTaskColumns::ColEndDt));
    // The picker gets the stored texts, even when the review field shows a kept text that does not
    // read.
    pickers.calendar->setSelectedDates(index, column(index, KyTaskColumns::ColReviewDt),
                                       column(index, KyTaskColumns::ColStartDt),
                                       column(index, KyTaskColumns::ColEndDt));
    // save calls toReadable with the same second argument to find out whether the duration was
    // edited; the two calls have to agree.
    if (auto* duration = child<QLineEdit>(editor, "durationLineEdit"))
        duration->setText(KyDurations::toReadable(column(index, KyTaskColumns::ColDuration), true));
    if (auto* repeat = child<QLineEdit>(editor, "repeatEdit"))
        repeat->setText(column(index, KyTaskColumns::ColRepeat));
    pickers.repeat->setSelectedRepeatString(index, column(index, KyTaskColumns::ColRepeat));
    if (auto* label = child<QLabel>(editor, "repeatHRLabel")) {
        label->setText(KyRepeatRules::summary(column(index, KyTaskColumns::ColStartDt),
                                              column(index, KyTaskColumns::ColRepeat),
                                              column(index, KyTaskColumns::ColEndDt)));
        KyTextFit::fitLabel(label, label->width());
    }
    // An empty or unreadable level is shown as 0. save turns the stored value into a number in the
    // same way, so loading and saving such a row does not write the column.
    const int level = wholeNumber(column(index, KyTaskColumns::ColProtectionLevel));
    if (auto* edit = child<QLineEdit>(editor, "protectionLevelEdit"))
        edit->setText(QString::number(level));
    pickers.level->setSelectedProtectionLevel(index, level);
    if (auto* label = child<QLabel>(editor, "protectionLevelHRLabel")) {
        label->setText(levelText(level));
        fitLevelLabel(label);
    }
    if (auto* location = child<QLineEdit>(editor, "locationLineEdit"))
        location->setText(column(index, KyTaskColumns::ColLocation));
    // Zero is shown as an empty field so that the "% Completed" hint appears. save reads the empty
    // field as 0 again, so a stored 0 stays untouched, while clearing a field that showed 40
    // writes 0.
    const int progress = wholeNumber(column(index, KyTaskColumns::ColProgressPercent));
    if (auto* edit = child<QLineEdit>(editor, "progressLineEdit"))
        edit->setText(progress > 0 ? QString::number(progress) : QString());
    // Closes the span opened at the top of load. NuTaskEditorDates::ruleChosen does nothing while
    // the flag is set, so an early return added between the two calls would leave it switched off
    // for this editor.
    NuTaskEditorDates::setLoading(editor, false);
}

// Works in three phases whose order matters: read the fields and the stored values, write the
// columns that differ, then bring the task's contexts in line with the tokens. The result tells
// the caller what was changed.
NuTaskEditor::Saved NuTaskEditor::save(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index)
{
    Saved saved;
    auto* title = child<QLineEdit>(editor, "titleLineEdit");
    auto* contexts = child<KyTokenizedLineEdit>(editor, "contextLineEdit");
    auto* comment = child<QTextEdit>(editor, "commentTextEdit");
    auto* review = child<QLineEdit>(editor, "dateLineEdit");
    auto* start = child<QLineEdit>(editor, "dateLineEdit2");
    auto* due = child<QLineEdit>(editor, "dateLineEdit3");
    auto* duration = child<QLineEdit>(editor, "durationLineEdit");
    auto* level = child<QLineEdit>(editor, "protectionLevelEdit");
    auto* repeat = child<QLineEdit>(editor, "repeatEdit");
    auto* location = child<QLineEdit>(editor, "locationLineEdit");
    auto* progress = child<QLineEdit>(editor, "progressLineEdit");
    // Either every field is there or nothing is written: a widget that lacks one of them gives an
    // empty result instead of a partly saved task.
    if (!model || !index.isValid() || !title || !contexts || !comment || !review || !start || !due || !duration
        || !level || !repeat || !location || !progress)
        return saved;

    // Taken before the writes, since the context calls at the end still need it.
    const QString uid = column(index, KyTaskColumns::ColUid);
    auto write = [&](int col, const QVariant& value) {
        model->setData(index.sibling(index.row(), col), value, Qt::EditRole);
        ++saved.columnsWritten;
    };
    // Read every field before the first write: a write may repaint and reload the row.
    const QString titleText = title->text();
    const QString commentText = comment->toPlainText();
    const QString reviewText = review->text();
    const QString startText = start->text();
    const QString dueText = due->text();
    const QString durationText = duration->text();
    const int levelValue = wholeNumber(level->text());
    const QString repeatText = repeat->text();
    const QString locationText = location->text();
    const int progressValue = wholeNumber(progress->text());
    // A working copy; the matching below removes entries from it.
    QList<QStringList> fieldTokens = contexts->tokenList();
    const bool newContext = contexts->hasNewTokenCreated();

    // The stored values are read up front like the fields, so that each comparison below uses the
    // state before the first write.
    const QString storedReview = column(index, KyTaskColumns::ColReviewDt);
    const QString storedDuration = column(index, KyTaskColumns::ColDuration);
    const QString storedStart = column(index, KyTaskColumns::ColStartDt);
    const QString storedDue = column(index, KyTaskColumns::ColEndDt);
    const int storedLevel = wholeNumber(column(index, KyTaskColumns::ColProtectionLevel));
    const QString storedRepeat = column(index, KyTaskColumns::ColRepeat);
    const QString storedLocation = column(index, KyTaskColumns::ColLocation);
    const int storedProgress = wholeNumber(column(index, KyTaskColumns::ColProgressPercent));
    const QString storedTitle = column(index, KyTaskColumns::ColName);
    const QString storedComment = column(index, KyTaskColumns::ColComment);

    // A typed date that does not read is not written: it stays in its field, with a note
    // of the forms that read, until it does; kept before the first write reloads the row.
    saved.unreadReview = NuTaskEditorDates::unreadReview(reviewText, storedReview);
    // Also called with an empty text, which drops a date kept by an earlier save and hides its
    // note.
    NuTaskEditorDates::keepReview(editor, saved.unreadReview);

    if (titleText != storedTitle)
        write(KyTaskColumns::ColName, titleText);
    if (commentText != storedComment)
        write(KyTaskColumns::ColComment, commentText);
    // The comparison uses the displayed form, so an untouched field leaves the stored text exactly
    // as it was, including anything the short form does not show. An emptied field does not count
    // as unread and therefore gets through to the write.
    if (reviewText != dateText(storedReview) && saved.unreadReview.isEmpty())
        write(KyTaskColumns::ColReviewDt, KyStoredDates::fromTyped(reviewText));
    if (startText != storedStart)
        write(KyTaskColumns::ColStartDt, startText);
    if (dueText != storedDue)
        write(KyTaskColumns::ColEndDt, dueText);
    // Compared in readable form for the same reason: converting an untouched duration there and
    // back could otherwise change how it is stored.
    if (durationText != KyDurations::toReadable(storedDuration, true))
        write(KyTaskColumns::ColDuration, KyDurations::fromReadable(durationText));
    if (levelValue != storedLevel)
        write(KyTaskColumns::ColProtectionLevel, levelValue);
    if (repeatText != storedRepeat)
        write(KyTaskColumns::ColRepeat, repeatText);
    if (locationText != storedLocation)
        write(KyTaskColumns::ColLocation, locationText);
    if (progressValue != storedProgress)
        write(KyTaskColumns::ColProgressPercent, progressValue);

    // Contexts are handled through ActionModel itself, not through setData. For another model the
    // columns written so far stand, and the context lists in the result stay empty.
    auto* tasks = qobject_cast<ActionModel*>(model);
    if (!tasks)
        return saved;
    // Pairs stored contexts with field tokens and strikes out both sides of each match. What is
    // left in the field list is new, and what is left in the stored list was removed. With A and B
    // stored and B and C in the field, B is struck out, C is added and A is removed. One match
    // uses up one entry on each side, so duplicates are paired one to one.
    QList<QStringList> stored = tasks->getContextRACIUIDListForActionUID(uid);
    // Runs backwards so that removeAt does not shift entries still to be visited.
    for (int i = stored.size() - 1; i >= 0; --i) {
        const int found = KyContextTokens::indexOfEntry(fieldTokens, stored.at(i));
        if (found >= 0) {
            stored.removeAt(i);
            fieldTokens.removeAt(found);
        }
    }
    for (const QStringList& entry : std::as_const(fieldTokens)) {
        // value() gives an empty string past the end of the list, so a short entry cannot cause an
        // access out of range.
        tasks->addContextToUID(entry.value(0), uid, QString());
        saved.added << entry.value(0);
    }
    for (const QStringList& entry : std::as_const(stored)) {
        // The second element of the stored entry goes along with the removal; an added context has
        // no such value yet and passes an empty string above.
        tasks->removeContextFromUID(entry.value(0), uid, entry.value(1));
        saved.removed << entry.value(0);
    }
    saved.newContext = newContext;
    return saved;
}

// Refreshes both labels from the hidden fields rather than from the model, so a rule or level that
// was picked but not yet saved shows at once. Each label is handled by itself, and a missing
// widget just skips its part.
void NuTaskEditor::updateCalculations(QWidget* editor)
{
    if (!editor)
        return;
    auto* start = child<QLineEdit>(editor, "dateLineEdit2");
    auto* due = child<QLineEdit>(editor, "dateLineEdit3");
    auto* repeat = child<QLineEdit>(editor, "repeatEdit");
    auto* repeatLabel = child<QLabel>(editor, "repeatHRLabel");
    if (start && due && repeat && repeatLabel) {
        repeatLabel->setText(KyRepeatRules::summary(start->text(), repeat->text(), due->text()));
        KyTextFit::fitLabel(repeatLabel, repeatLabel->width());
    }
    auto* level = child<QLineEdit>(editor, "protectionLevelEdit");
    auto* levelLabel = child<QLabel>(editor, "protectionLevelHRLabel");
    if (level && levelLabel) {
        levelLabel->setText(levelText(wholeNumber(level->text())));
        fitLevelLabel(levelLabel);
    }
}
