#ifndef KYDROPTARGETWINDOW_H
#define KYDROPTARGETWINDOW_H

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>
#include <QWidget>

#include "storage/kydropframesetting.h"

class KyDropFrame;
class KyRotatedLabel;
class QDropEvent;
class QHBoxLayout;
class QTimer;
class QVBoxLayout;

// The drop frame at the screen edge: a narrow tab that widens to three drop
// areas (Inbox, Review Today, Review Tomorrow) under the pointer or a drag.
class KyDropTargetWindow : public QWidget
{
    Q_OBJECT
public:
    explicit KyDropTargetWindow(QWidget* parent = nullptr);
    ~KyDropTargetWindow() override;

    void setMainWidget(QWidget* widget);
    // The position setting as last read.
    KyDropFrameSetting::Position position() const { return m_position; }

    void setSliderExpanded(bool expanded);
    void composeAndSetLayout(bool expanded);
    void checkEvent(QDropEvent* event);

    // What the frame tells an X window manager it keeps free (the values of
    // _NET_WM_STRUT_PARTIAL): the collapsed strip at the left or right edge, in
    // pixels of a root window rootWidth wide.
    static QVector<quint32> reservedStrip(KyDropFrameSetting::Position position, const QRect& strip, qreal ratio,
                                          int rootWidth);

    bool isExpanded() const { return m_expanded; }
    QRect expandedRect() const { return m_expandedRect; }
    QRect collapsedRect() const { return m_collapsedRect; }
    KyRotatedLabel* captionTab() const { return m_caption; }
    KyDropFrame* inboxArea() const { return m_inboxArea; }
    KyDropFrame* reviewTodayArea() const { return m_todayArea; }
    KyDropFrame* reviewTomorrowArea() const { return m_tomorrowArea; }

public slots:
    void reloadSettings();
    void slideOut();

signals:
    void newItemDropped(QDropEvent* event, QString targetUID);

protected:
    bool event(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    static int freeSlot();
    void reserveStrip();

    QPointer<QWidget> m_mainWidget;
    // Every main window has a frame of its own; each further frame sits below
    // the ones before it so that no tab covers another.
    int m_slot = 0;
    KyDropFrameSetting::Position m_position = KyDropFrameSetting::DefaultPosition;
    bool m_expanded = false;
    QRect m_expandedRect;
    QSize m_expandedSize{ -1, -1 };
    QRect m_collapsedRect;
    QSize m_collapsedSize{ -1, -1 };
    QHBoxLayout* m_mainRow = nullptr;
    QVBoxLayout* m_captionColumn = nullptr;
    QHBoxLayout* m_areasRow = nullptr;
    KyRotatedLabel* m_caption = nullptr;
    KyDropFrame* m_inboxArea = nullptr;
    KyDropFrame* m_todayArea = nullptr;
    KyDropFrame* m_tomorrowArea = nullptr;
    QTimer* m_collapseTimer = nullptr;
};

#endif // KYDROPTARGETWINDOW_H
