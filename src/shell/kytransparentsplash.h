#ifndef KYTRANSPARENTSPLASH_H
#define KYTRANSPARENTSPLASH_H

#include <QColor>
#include <QLabel>
#include <QRect>
#include <QSize>
#include <QString>

// The start-up splash: a frameless, see-through picture with a progress line.
class KyTransparentSplash : public QLabel
{
    Q_OBJECT
public:
    explicit KyTransparentSplash(QWidget* parent = nullptr);

    void showMessage(const QString& message, int alignment, const QColor& color);
    // Places the window on the primary screen, then shows it (hides QWidget::show).
    void show();

    QString message() const { return m_message; }
    QColor color() const { return m_color; }
    int alignment() const { return m_alignment; }

    // Where a splash of this size goes on a screen of that size.
    static QRect placement(const QSize& splash, const QSize& screen);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void waitUntilExposed();

    QString m_message;
    QColor m_color = Qt::white;
    int m_alignment = 0;
};

#endif // KYTRANSPARENTSPLASH_H
