#ifndef KYDROPTARGETWINDOW_H
#define KYDROPTARGETWINDOW_H

#include <QPointer>
#include <QString>
#include <QWidget>

class QDropEvent;

// The drop frame at the screen edge. Not built yet: it follows its position
// setting but never shows, so nothing can be dropped on it.
class KyDropTargetWindow : public QWidget
{
    Q_OBJECT
public:
    explicit KyDropTargetWindow(QWidget* parent = nullptr);

    void setMainWidget(QWidget* widget);
    // The setting dropFramePosition as last read: 0 left, 1 right, 2 not shown.
    int position() const { return m_position; }

public slots:
    void reloadSettings();
    void slideOut();

signals:
    void newItemDropped(QDropEvent* event, QString targetUID);

private:
    QPointer<QWidget> m_mainWidget;
    int m_position = 0;
};

#endif // KYDROPTARGETWINDOW_H
