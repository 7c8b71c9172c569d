#ifndef NUTASKEDITOR_H
#define NUTASKEDITOR_H

#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>

class QFrame;
class QModelIndex;
class QAbstractItemModel;
class QWidget;
class QObject;
class NuActionDetailsViewDelegate;

// The in-place task editor of the task rows: builds the frame with its fields, lays it
// out over the row, loads a task into it and writes back what changed.
class NuTaskEditor
{
public:
    static QFrame* build(QWidget* parent, NuActionDetailsViewDelegate* delegate);
    static void layout(QWidget* editor, const QRect& rect, const QModelIndex& index, const QFont& commentFont,
                       double maximumRowHeight);
    static void load(QWidget* editor, const QModelIndex& index, NuActionDetailsViewDelegate* delegate);
    // What was saved: contexts added or removed, and whether a new context was typed.
    struct Saved
    {
        QStringList added;
        QStringList removed;
        bool newContext = false;
        int columnsWritten = 0;
        // The typed review date that was not written because it does not read.
        QString unreadReview;
    };
    static Saved save(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index);
    static void updateCalculations(QWidget* editor);

    // A stored date as the editor shows it: the locale's short date with a four-digit year,
    // so that a date typed back is never read into another century.
    static QString dateText(const QString& storedDate);
    static QString levelText(int level);
};

#endif // NUTASKEDITOR_H
