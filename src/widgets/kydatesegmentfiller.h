#ifndef KYDATESEGMENTFILLER_H
#define KYDATESEGMENTFILLER_H

#include <QWidget>

// Continues the date bar's background to both sides of the fixed-size bar.
class KyDateSegmentFiller : public QWidget
{
    Q_OBJECT
public:
    explicit KyDateSegmentFiller(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

#endif // KYDATESEGMENTFILLER_H
