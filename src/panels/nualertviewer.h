#ifndef NUALERTVIEWER_H
#define NUALERTVIEWER_H

#include <QMainWindow>
#include <QSize>

class QQuickWidget;

// A frameless alert window drawn by its QML panel: a title and a message.
class NuAlertViewer : public QMainWindow
{
    Q_OBJECT
public:
    explicit NuAlertViewer(QWidget* parent = nullptr);

    void showAlertWithMessage(QString title, QString message);

    QQuickWidget* view() const { return m_view; }

    bool eventFilter(QObject* object, QEvent* event) override;

public slots:
    void startMoveTrigger(int x, int y);
    void moveTrigger(int x, int y);
    void Resize(QSize size);

private:
    QQuickWidget* m_view;
    int m_pressX;
    int m_pressY;
};

#endif // NUALERTVIEWER_H
