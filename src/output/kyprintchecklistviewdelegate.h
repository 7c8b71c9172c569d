#ifndef KYPRINTCHECKLISTVIEWDELEGATE_H
#define KYPRINTCHECKLISTVIEWDELEGATE_H

#include "output/kyprintrowdelegate.h"

// The checklist print layout: each task a card of fixed height with its check
// box, priority, title, contexts, attachment mark, project, review date and flag.
class KyPrintChecklistViewDelegate : public KyPrintRowDelegate
{
    Q_OBJECT
public:
    explicit KyPrintChecklistViewDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // 1 title, 3 context tokens, 5 project and review date (2 and 4 unused).
    static QFont fontForArea(int area);
    // The flag argument is not used.
    static void paintFullContextBar(QPainter* painter, QRect bar, QList<QStringList> tokens, bool flag);

    int scale() const { return m_scale; }

private:
    int m_scale = 4;
};

#endif // KYPRINTCHECKLISTVIEWDELEGATE_H
