#ifndef KYACTIONBARBUTTON_H
#define KYACTIONBARBUTTON_H

#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class QLineEdit;
class NuPickerPopOver;

// A small self-painted button. Type 0 is a plain segment of the dark action
// bar, type 1 a labelled action-bar button with an image, type 2 a tiny
// transparent icon button and type 3 an image button on a light ground.
// Types 2 and 3 can also clear a line edit or open and close a pop-over picker.
class KyActionBarButton : public QWidget
{
    Q_OBJECT
public:
    KyActionBarButton(int type, const QString& label, const QPixmap& pixmap, QWidget* parent = nullptr);

    void setAssociatedLineEdit(QLineEdit* lineEdit);
    void setPickerWidget(NuPickerPopOver* picker);
    void setLabel(const QString& label);
    void setPixmap(const QPixmap& pixmap);

    int type() const { return m_type; }
    QString label() const { return m_label; }
    QPixmap pixmap() const { return m_pixmap; }

    QSize minimumSizeHint() const override;
    // The font the label is painted in.
    static QFont labelFont();

    // Where a picker of `pickerSize` goes for a button `buttonHeight` high whose
    // bottom row has its middle at the global point `anchor`, on `screen`:
    // below the button's top when it fits (direction 2), else above (direction 1).
    static QRect pickerGeometry(const QPoint& anchor, int buttonHeight, const QSize& pickerSize,
                                const QRect& screen, int* direction);

public slots:
    void closePicker();

signals:
    void triggered();
    void closeAllPickers();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void openPicker();

    int m_type;
    QString m_label;
    QPixmap m_pixmap;
    QPointer<QLineEdit> m_lineEdit;
    QPointer<NuPickerPopOver> m_picker;
    bool m_mouseDown = false;
    bool m_armed = false;
    bool m_hover = false;
};

#endif // KYACTIONBARBUTTON_H
