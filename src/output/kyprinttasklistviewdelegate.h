#ifndef KYPRINTTASKLISTVIEWDELEGATE_H
#define KYPRINTTASKLISTVIEWDELEGATE_H

#include "output/kyprintrowdelegate.h"

// The task-sheet print layout: the checklist's parts under a rule, without the
// card, with the task's note below the title. Text sizes follow the chosen font
// size; the note's length limit follows the chosen note size.
class KyPrintTasklistViewDelegate : public KyPrintRowDelegate
{
    Q_OBJECT
public:
    enum FontSize { Large = 0, Normal = 1, Small = 2 };
    enum NoteSize { NoteLarge = 0, NoteNormal = 1, NoteSmall = 2, NoteNone = 3 };

    explicit KyPrintTasklistViewDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The indexes of the print manager's font-size and note-size boxes.
    void setFontSize(int size);
    void setNoteSize(int size);

    // 1 title, 3 context tokens, 4 note, 5 project and review date (2 unused).
    static QFont fontForArea(int area, int fontSize);
    // Tokens at the Normal size whatever size is chosen; the flag is not used.
    static void paintFullContextBar(QPainter* painter, QRect bar, QList<QStringList> tokens, bool flag);

    float scale() const { return m_scale; }

private:
    // The note as shown (trimmed; empty when none is shown).
    QString shownNote(const RowValues& values) const;
    // Height of the note's text laid out in width, with one line to spare.
    qreal measuredNoteHeight(const QString& note, qreal width) const;
    int rowNoteHeight(const QString& note, qreal width) const;
    int drawnNoteHeight(const QString& note, qreal width) const;
    int noteLineLimit() const;

    float m_scale = 3.0f;
    int m_fontSize = Normal;
    int m_noteSize = NoteNormal;
};

#endif // KYPRINTTASKLISTVIEWDELEGATE_H
