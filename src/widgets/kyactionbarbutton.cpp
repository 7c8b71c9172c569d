#include "widgets/kyactionbarbutton.h"

#include "panels/nupickerpopover.h"
#include "widgets/kyfontfallback.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QToolTip>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

KyActionBarButton::KyActionBarButton(int type, const QString& label, const QPixmap& pixmap, QWidget* parent)
    : QWidget(parent), m_type(type), m_label(label), m_pixmap(pixmap)
{
    if (m_type == 3)
        setAttribute(Qt::WA_MouseTracking);
    setCursor(Qt::ArrowCursor);
}

void KyActionBarButton::setAssociatedLineEdit(QLineEdit* lineEdit)
{
    m_lineEdit = lineEdit;
}

void KyActionBarButton::setPickerWidget(NuPickerPopOver* picker)
{
    m_picker = picker;
}

void KyActionBarButton::setLabel(const QString& label)
{
    m_label = label;
    // The label sets the button's least size: the layout makes room for the new one.
    updateGeometry();
    repaint();
}

void KyActionBarButton::setPixmap(const QPixmap& pixmap)
{
    m_pixmap = pixmap;
}

QFont KyActionBarButton::labelFont()
{
    return kyFallbackFont(QStringLiteral("Helvetica"), 9, QFont::Light);
}

bool KyActionBarButton::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (!m_label.isEmpty() && QFontMetrics(labelFont(), this).horizontalAdvance(m_label) > width() - 4)
            QToolTip::showText(help->globalPos(), m_label, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

QSize KyActionBarButton::minimumSizeHint() const
{
    switch (m_type) {
    case 0:
        return QSize(32, 58);
    case 1: {
        // At least the label's width in the font it is painted in, at this screen's resolution.
        const int textWidth = QFontMetrics(labelFont(), const_cast<KyActionBarButton*>(this)).horizontalAdvance(m_label);
        return QSize(qMax(m_label.length() > 10 ? 75 : 58, textWidth + 8), 58);
    }
    case 2:
        return QSize(12, 12);
    default:
        return m_pixmap.size();
    }
}

QRect KyActionBarButton::pickerGeometry(const QPoint& anchor, int buttonHeight, const QSize& pickerSize,
                                        const QRect& screen, int* direction)
{
    int top;
    int dir;
    if (anchor.y() + pickerSize.height() > screen.y() + screen.height()) {
        dir = 1;
        top = anchor.y() + 2 - pickerSize.height();
    } else {
        dir = 2;
        top = anchor.y() - buttonHeight;
    }
    if (direction)
        *direction = dir;
    return QRect(anchor.x() - pickerSize.width() / 2, top, pickerSize.width(), pickerSize.height());
}

void KyActionBarButton::closePicker()
{
    if (m_picker)
        m_picker->hide();
}

void KyActionBarButton::openPicker()
{
    const QSize size = m_picker->sizeForPopOver();
    const QPoint anchor = mapToGlobal(QPoint((width() - 1) / 2, height() - 1));
    QScreen* buttonScreen = screen();
    const QRect screenGeometry = buttonScreen ? buttonScreen->geometry() : QRect();
    int direction = 2;
    const QRect geometry = pickerGeometry(anchor, height(), size, screenGeometry, &direction);
    m_picker->setPickerDirection(NuPickerPopDirection(direction));
    m_picker->setGeometry(geometry);
    m_picker->show();
    m_picker->setFocus(Qt::OtherFocusReason);
}

void KyActionBarButton::mousePressEvent(QMouseEvent* event)
{
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    m_mouseDown = true;
    m_armed = true;
    update();
    emit closeAllPickers();
    event->accept();
}

void KyActionBarButton::mouseMoveEvent(QMouseEvent* event)
{
    // The button holds the pointer while pressed, so no leave or enter event comes:
    // it follows the pointer itself, showing pressed only while the pointer is over it.
    if (m_mouseDown) {
        const bool over = rect().contains(event->position().toPoint());
        if (over != m_armed) {
            m_armed = over;
            update();
        }
    }
    QWidget::mouseMoveEvent(event);
}

void KyActionBarButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A press let go elsewhere is no click, as on every desktop button.
    if (m_mouseDown && rect().contains(event->position().toPoint())) {
        emit triggered();
        if (m_type == 2 || m_type == 3) {
            if (m_lineEdit) {
                m_lineEdit->setText(QString());
                m_lineEdit->setFocus(Qt::OtherFocusReason);
            } else if (m_picker) {
                if (m_picker->isVisible())
                    m_picker->hide();
                else
                    openPicker();
            }
        }
    }
    m_armed = false;
    m_mouseDown = false;
    update();
    event->accept();
}

void KyActionBarButton::enterEvent(QEnterEvent* event)
{
    if (m_mouseDown) {
        m_armed = true;
    } else {
        m_armed = false;
        m_mouseDown = false;
    }
    m_hover = true;
    update();
    QWidget::enterEvent(event);
}

void KyActionBarButton::leaveEvent(QEvent* event)
{
    m_armed = false;
    m_hover = false;
    update();
    QWidget::leaveEvent(event);
}

void KyActionBarButton::paintEvent(QPaintEvent* event)
{
    const QRect area = event->rect();
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);

    if (m_type == 0 || m_type == 1) {
        // Straight onto the device, in the button's own coordinates: at a fractional scale a
        // picture of the logical size, stretched, fades at its edges, and the buttons side by
        // side show seams. Filled past the edges without antialiasing, every device pixel the
        // button owns is covered whole; the painter clips to them.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setClipRect(area);
        const QRect past = rect().adjusted(-1, -1, 1, 1);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, QColor(109, 119, 132));
        gradient.setColorAt(1, QColor(49, 54, 58));
        painter.fillRect(past, gradient);

        QLinearGradient shadow(0, 0, 0, 8);
        shadow.setColorAt(0, QColor(0, 0, 0));
        shadow.setColorAt(0.3, QColor(0, 0, 0, 128));
        shadow.setColorAt(1, QColor(0, 0, 0, 0));
        painter.fillRect(QRect(past.left(), 0, past.width(), 8), shadow);
        painter.restore();
    } else if (m_type == 2) {
        painter.fillRect(area, Qt::transparent);
    } else if (m_type == 3) {
        painter.fillRect(area, m_hover ? QColor(QStringLiteral("#f0f0f0")) : QColor(Qt::white));
    }

    if (!m_pixmap.isNull()) {
        painter.save();
        painter.setOpacity(!isEnabled() || m_armed ? 0.6 : 1.0);
        int lift = 0;
        if (m_type == 0 || m_type == 1)
            lift = 4;
        else if (m_type == 2)
            lift = -1;
        const int x = width() / 2 - m_pixmap.width() / 2;
        const int y = height() / 2 - m_pixmap.height() / 2 - lift;
        painter.drawPixmap(x, y, m_pixmap);
        if (m_type == 3) {
            painter.setPen(m_hover ? Qt::darkGray : Qt::lightGray);
            painter.drawLine(0, 0, 0, area.height());
            painter.drawLine(area.width(), 0, area.width(), area.height());
        }
        painter.restore();
    }

    if (!m_label.isEmpty()) {
        // The label sits on the button's own bottom edge (not the repainted area's); a button
        // squeezed below its size elides it and shows it whole as a tool tip.
        const QFont font = labelFont();
        const QFontMetrics metrics(font, this);
        const QString shown = metrics.elidedText(m_label, Qt::ElideRight, width() - 4);
        const int bottom = height() - 1;
        const int lineHeight = metrics.height();
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, bottom - 6 - lineHeight + 1, width(), lineHeight), Qt::AlignHCenter, shown);
        painter.setPen(isEnabled() ? QColor(Qt::white) : QColor(Qt::gray));
        painter.drawText(QRect(0, bottom - 7 - lineHeight + 1, width(), lineHeight), Qt::AlignHCenter, shown);
    }
}
