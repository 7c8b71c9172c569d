#ifndef NUCALENDARINSPECTOR_H
#define NUCALENDARINSPECTOR_H

#include <QPersistentModelIndex>
#include <QPointer>

#include "panels/nupickerpopover.h"

class QAbstractItemModel;
class QLineEdit;

// The date pop-over of the task editor: next review, start and due date on a calendar.
// Picked dates go into the editor's line edits; the editor saves them.
class NuCalendarInspector : public NuPickerPopOver
{
    Q_OBJECT
public:
    explicit NuCalendarInspector(QWidget* parent = nullptr);

    void initPropertiesForQML() override;
    QSize sizeForPopOver() override;

    void setAssociatedLineEdit(QLineEdit* review, QLineEdit* start, QLineEdit* due);
    void setSelectedDates(const QModelIndex& index, QString dts1, QString dts2, QString dts3);
    void loadValues(bool selectReviewDate);
    // The editor gave the task a start of its own (a repeat rule needs one).
    void presetStartDate(const QString& stored);
    bool isLoading() const { return m_loading; }

    // A stored date as the editor's review field shows it: the locale's short date with a
    // four-digit year, so that a date typed back is never read into another century.
    static QString editorDateText(const QString& storedDate);

public slots:
    void dateSelected(QString sqldts);
    void startDateSelected(QString sqldts);
    void dueDateSelected(QString sqldts);

private:
    static QString localTime(const QString& stored);
    bool canWrite(QLineEdit* edit) const;

    QPointer<QLineEdit> m_reviewEdit;
    QPointer<QLineEdit> m_startEdit;
    QPointer<QLineEdit> m_dueEdit;
    QString m_review;
    QString m_start;
    QString m_due;
    // Persistent, with its model: a row of a task model that has since been replaced never
    // compares equal to a row of the new one.
    QPersistentModelIndex m_row;
    QPointer<const QAbstractItemModel> m_rowModel;
    bool m_loading;
};

#endif // NUCALENDARINSPECTOR_H
