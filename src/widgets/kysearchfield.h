#ifndef KYSEARCHFIELD_H
#define KYSEARCHFIELD_H

#include <QLineEdit>

// The rounded search box of the task list: a magnifier at the left, a clear
// button at the right while there is text, over the bar's grey band.
class KySearchField : public QLineEdit
{
    Q_OBJECT
public:
    explicit KySearchField(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

signals:
    void clearClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateCornerRadius();
    int m_radius = -1;
};

#endif // KYSEARCHFIELD_H
