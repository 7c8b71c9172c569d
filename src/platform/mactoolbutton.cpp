/*
 * Holds what one toolbar button shows and translates between built-in items and their identifier
 * strings. Values come from setAction, which copies them out of a QAction, or from the property
 * setters, after which loadIconSource can supply the image. It fills only an empty image, so one
 * taken from an action stays.
 */
#include "platform/mactoolbutton.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QWidget>

MacToolButton::MacToolButton(QObject* parent)
    : QObject(parent)
{
}

QWidget* MacToolButton::widget() const
{
    return m_widget;
}

void MacToolButton::setWidget(QWidget* widget)
{
    m_widget = widget;
}

QAction* MacToolButton::action() const
{
    return m_action;
}

void MacToolButton::setAction(QAction* action)
{
    // A null action only unbinds: text, tool tip, image and selectable keep their earlier values.
    m_action = action;
    if (!action)
        return;
    // These values are copied once; a later change of the action reaches the button only through
    // another setAction.
    m_text = action->text();
    m_toolTip = action->toolTip();
    // An icon whose only image is smaller yields that smaller image.
    m_image = action->icon().pixmap(QSize(kImageSize, kImageSize), QIcon::Normal, QIcon::Off);
    m_selectable = action->isCheckable();
}

QString MacToolButton::effectiveIdentifier() const
{
    // The fallback is the object's address in decimal. It can differ from run to run, so it is no
    // key for stored settings.
    return m_identifier.isEmpty() ? QString::number(reinterpret_cast<quintptr>(this)) : m_identifier;
}

QString MacToolButton::standardItemIdentifier(StandardItem item)
{
    switch (item) {
    case Separator:
        return QStringLiteral("NSToolbarSeparatorItem");
    case Space:
        return QStringLiteral("NSToolbarSpaceItem");
    case FlexibleSpace:
        return QStringLiteral("NSToolbarFlexibleSpaceItem");
    case ShowColors:
        return QStringLiteral("NSToolbarShowColorsItem");
    case ShowFonts:
        return QStringLiteral("NSToolbarShowFontsItem");
    case CustomizeToolbar:
        return QStringLiteral("NSToolbarCustomizeToolbarItem");
    case PrintItem:
        return QStringLiteral("NSToolbarPrintItem");
    case NoItem:
        break;
    }
    return QString();
}

MacToolButton::StandardItem MacToolButton::standardItemForIdentifier(const QString& identifier)
{
    if (identifier.isEmpty())
        return NoItem;
    // Relies on the enum running without gaps from Separator (1) to PrintItem (7):
    // "NSToolbarSpaceItem" matches at 2 and gives Space. An item added outside that range would
    // not be found.
    for (int item = Separator; item <= PrintItem; ++item) {
        if (standardItemIdentifier(StandardItem(item)) == identifier)
            return StandardItem(item);
    }
    return NoItem;
}

void MacToolButton::loadIconSource()
{
    const QString source = m_iconSource.toString();
    QImage loaded;
    // Dropping three characters turns "qrc:/a.png" into ":/a.png", the form in which QImage reads
    // resources.
    if (source.startsWith(QLatin1String("qrc")))
        loaded.load(source.mid(3));
    else if (m_iconSource.isLocalFile())
        loaded.load(m_iconSource.toLocalFile());
    // The aspect ratio is not kept: a 32 x 16 image doubles in width and quadruples in height.
    if (m_image.isNull() && !loaded.isNull())
        m_image = QPixmap::fromImage(loaded.scaled(kImageSize, kImageSize, Qt::IgnoreAspectRatio,
                                                   Qt::FastTransformation));
}
