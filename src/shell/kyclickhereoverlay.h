#ifndef KYCLICKHEREOVERLAY_H
#define KYCLICKHEREOVERLAY_H

#include <QRect>
#include <QWidget>

// The first-run hint over the bottom left of the task list; every mouse event
// passes through it to the list beneath.
class KyClickHereOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit KyClickHereOverlay(QWidget* parent = nullptr);

    // Where the hint picture goes in an overlay of that height.
    static QRect pictureRect(int overlayHeight);

protected:
    void paintEvent(QPaintEvent* event) override;
};

#endif // KYCLICKHEREOVERLAY_H
