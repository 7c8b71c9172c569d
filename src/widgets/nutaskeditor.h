#ifndef NUTASKEDITOR_H
#define NUTASKEDITOR_H

#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>

class KyActionBarButton;
class KyTokenizedLineEdit;
class NuCalendarInspector;
class NuProtectionLevelInspector;
class NuRepeatInspector;
class QAbstractItemModel;
class QFrame;
class QLineEdit;
class QModelIndex;
class QTextEdit;
class QWidget;

// The in-place task editor of the task rows: builds the frame with its fields, lays it
// out over the row, loads a task into it and writes back what changed.
class NuTaskEditor
{
public:
    // The fields the delegate and its pickers work with.
    struct Fields
    {
        QLineEdit* title = nullptr;
        KyTokenizedLineEdit* contexts = nullptr;
        QTextEdit* comment = nullptr;
        QLineEdit* review = nullptr;
        QLineEdit* start = nullptr;
        QLineEdit* due = nullptr;
        QLineEdit* duration = nullptr;
        QLineEdit* repeat = nullptr;
        QLineEdit* level = nullptr;
        QLineEdit* location = nullptr;
        QLineEdit* progress = nullptr;
        KyActionBarButton* calendar = nullptr;
        KyActionBarButton* clearDate = nullptr;
        KyActionBarButton* clearDuration = nullptr;
        KyActionBarButton* repeatButton = nullptr;
        KyActionBarButton* levelButton = nullptr;
    };
    // The pickers the editor's buttons open, one of each for every editor of the rows.
    struct Pickers
    {
        NuCalendarInspector* calendar = nullptr;
        NuRepeatInspector* repeat = nullptr;
        NuProtectionLevelInspector* level = nullptr;
    };

    // The frame with its fields, handed out in fields for the caller to tie to its
    // pickers; the title does not have the keyboard yet.
    static QFrame* build(QWidget* parent, Fields* fields);
    static void layout(QWidget* editor, const QRect& rect, const QModelIndex& index, const QFont& commentFont,
                       double maximumRowHeight);
    static void load(QWidget* editor, const QModelIndex& index, const Pickers& pickers);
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
