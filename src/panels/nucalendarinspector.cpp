/*
 * Passes three stored dates to a QML calendar and writes the dates picked there into three line
 * edits. setAssociatedLineEdit names the edits; setSelectedDates supplies the dates with their row
 * and runs loadValues, which converts them to local time for the panel. Picks come back through
 * the three slots, which also remember them for a later reload. While m_loading is set the slots
 * do nothing, so a value being preset is not written back as a pick.
 */
#include "panels/nucalendarinspector.h"

#include <QDate>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>

#include "storage/kystoreddates.h"

NuCalendarInspector::NuCalendarInspector(QWidget* parent)
    : NuPickerPopOver(parent)
    , m_loading(false)
{
    createPropertiesView(QStringLiteral("NuCalendarPicker.qml"));
}

void NuCalendarInspector::initPropertiesForQML()
{
    m_loading = true;
    setPanelProperty(QStringLiteral("QtWindow"), QVariant::fromValue<QObject*>(window()));
    setPanelProperty(QStringLiteral("QtHandler"), QVariant::fromValue<QObject*>(this));
    setPanelProperty(QStringLiteral("qtWindowGotFocus"), 0);
    setPanelProperty(QStringLiteral("qtSqlDTS1"), QString());
    setPanelProperty(QStringLiteral("qtSqlDTS2"), QString());
    setPanelProperty(QStringLiteral("qtSqlDTS3"), QString());
    NuPickerPopOver::initPropertiesForQML();
    m_loading = false;
}

QSize NuCalendarInspector::sizeForPopOver()
{
    return QSize(400, 255);
}

void NuCalendarInspector::setAssociatedLineEdit(QLineEdit* review, QLineEdit* start, QLineEdit* due)
{
    m_reviewEdit = review;
    m_startEdit = start;
    m_dueEdit = due;
}

void NuCalendarInspector::setSelectedDates(const QModelIndex& index, QString dts1, QString dts2, QString dts3)
{
    // When the same row is set again, the panel gets the new dates but is not asked to select the
    // next review date a second time.
    const bool same = m_row.isValid() && index.isValid() && m_rowModel == index.model()
        && m_row.row() == index.row() && QModelIndex(m_row).parent() == index.parent();
    m_review = dts1;
    m_start = dts2;
    m_due = dts3;
    m_row = QPersistentModelIndex(index);
    m_rowModel = index.model();
    loadValues(!same);
}

QString NuCalendarInspector::localTime(const QString& stored)
{
    // The pattern yyyy-MM-dd HH:mm:ss has 19 characters, and 25 with an offset such as +02:00. A
    // text of another length, a bare date of 10 for instance, shows as empty.
    if (stored.length() != 19 && stored.length() != 25)
        return QString();
    return KyStoredDates::toLocalWallTime(stored);
}

void NuCalendarInspector::loadValues(bool selectReviewDate)
{
    m_loading = true;
    const QString placeholder = QStringLiteral("-");
    // Going through "-" first makes the value that follows a change for the panel even when it
    // equals the previous one, as with two tasks that have no dates.
    setPanelProperty(QStringLiteral("qtSqlDTS1"), placeholder);
    setPanelProperty(QStringLiteral("qtSqlDTS2"), placeholder);
    setPanelProperty(QStringLiteral("qtSqlDTS3"), placeholder);
    setPanelProperty(QStringLiteral("qtWindowGotFocus"), 0);
    setPanelProperty(QStringLiteral("qtSqlDTS1"), localTime(m_review));
    setPanelProperty(QStringLiteral("qtSqlDTS2"), localTime(m_start));
    setPanelProperty(QStringLiteral("qtSqlDTS3"), localTime(m_due));
    // Needs all three dates in place. It and the next call still run under m_loading, so a pick
    // the panel reports during them is dropped by canWrite.
    invokePanelMethod("onPresetValuesCompleted");
    if (selectReviewDate)
        invokePanelMethod("selectNextReviewDate");
    m_loading = false;
}

void NuCalendarInspector::presetStartDate(const QString& stored)
{
    m_start = stored;
    loadValues(false);
}

bool NuCalendarInspector::canWrite(QLineEdit* edit) const
{
    return edit && !m_loading;
}

void NuCalendarInspector::dateSelected(QString sqldts)
{
    if (!canWrite(m_reviewEdit))
        return;
    // A later preset of the same editor shows what was picked.
    m_review = sqldts;
    // The review edit gets the locale's date; the start and due edits take the panel's text
    // unchanged.
    m_reviewEdit->setText(editorDateText(sqldts));
}

void NuCalendarInspector::startDateSelected(QString sqldts)
{
    if (!canWrite(m_startEdit))
        return;
    m_start = sqldts;
    m_startEdit->setText(sqldts);
}

void NuCalendarInspector::dueDateSelected(QString sqldts)
{
    if (!canWrite(m_dueEdit))
        return;
    m_due = sqldts;
    m_dueEdit->setText(sqldts);
}

QString NuCalendarInspector::editorDateText(const QString& storedDate)
{
    const QString wall = KyStoredDates::toLocalWallTime(storedDate);
    if (wall.isEmpty())
        return QString();
    const QDate date = QDate::fromString(wall.left(10), QStringLiteral("yyyy-MM-dd"));
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // Matches exactly two y's: "d/M/yy" becomes "d/M/yyyy", while a format that already has "yyyy"
    // is left alone by the look-behind and look-ahead.
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    format.replace(twoDigitYear, QStringLiteral("yyyy"));
    return QLocale().toString(date, format);
}
