#ifndef KYROTATEDLABEL_H
#define KYROTATEDLABEL_H

#include <QLabel>
#include <QList>
#include <QPointF>
#include <QPointer>

// The drop frame's caption tab: its text turned on its side; a click brings the
// main window forward.
class KyRotatedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit KyRotatedLabel(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    void setMainWidget(QWidget* widget) { m_mainWidget = widget; }
    QWidget* mainWidget() const { return m_mainWidget; }
    void setRotation(int degrees);
    int rotation() const { return m_rotation; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_rotation = 90;
    QPointer<QWidget> m_mainWidget;
    QList<QPointF> m_centres;
};

#endif // KYROTATEDLABEL_H
