#ifndef KYDROPFRAME_H
#define KYDROPFRAME_H

#include <QFont>
#include <QIcon>
#include <QString>
#include <QWidget>

// One drop area of the drop frame: a dark bar with an icon and a title.
class KyDropFrame : public QWidget
{
    Q_OBJECT
public:
    KyDropFrame(const QString& title, const QIcon& icon, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    QIcon m_icon;
    QFont m_font;
};

#endif // KYDROPFRAME_H
