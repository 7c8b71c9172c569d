#ifndef MACTOOLBUTTON_H
#define MACTOOLBUTTON_H

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QUrl>

class QAction;
class QWidget;

// One button of a QtMacToolBar: its label, image, tool tip and identifier, the
// action a click triggers, or a widget shown in its place. A button that the
// toolbar makes is a child of its action and goes with it; QML makes its own.
class MacToolButton : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QUrl iconSource READ iconSource WRITE setIconSource)
    Q_PROPERTY(bool selectable READ selectable WRITE setSelectable)
    Q_PROPERTY(QString toolTip READ toolTip WRITE setToolTip)
    Q_PROPERTY(QString identifier READ identifier WRITE setIdentifier)
    Q_PROPERTY(StandardItem standardItem READ standardItem WRITE setStandardItem)
public:
    // The toolbar's built-in items.
    enum StandardItem {
        NoItem,
        Separator,
        Space,
        FlexibleSpace,
        ShowColors,
        ShowFonts,
        CustomizeToolbar,
        PrintItem
    };
    Q_ENUM(StandardItem)

    // The largest image a button keeps.
    static constexpr int kImageSize = 64;

    explicit MacToolButton(QObject* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }
    QUrl iconSource() const { return m_iconSource; }
    void setIconSource(const QUrl& source) { m_iconSource = source; }
    bool selectable() const { return m_selectable; }
    void setSelectable(bool selectable) { m_selectable = selectable; }
    QString toolTip() const { return m_toolTip; }
    void setToolTip(const QString& toolTip) { m_toolTip = toolTip; }
    QString identifier() const { return m_identifier; }
    void setIdentifier(const QString& identifier) { m_identifier = identifier; }
    StandardItem standardItem() const { return m_standardItem; }
    void setStandardItem(StandardItem item) { m_standardItem = item; }

    QPixmap image() const { return m_image; }
    QWidget* widget() const;
    void setWidget(QWidget* widget);
    QAction* action() const;
    // Binds the button to the action: it keeps the action and takes its text,
    // tool tip, image (at most 64 x 64) and, from its checkability, selectable.
    void setAction(QAction* action);

    // The identifier, or when that is empty a number unique while the button lives.
    QString effectiveIdentifier() const;
    // The name the Mac desktop's toolbars give the built-in item (kept, since
    // identifier lists carry it); empty for NoItem.
    static QString standardItemIdentifier(StandardItem item);
    // The built-in item of that name; NoItem for any other text.
    static StandardItem standardItemForIdentifier(const QString& identifier);

    // Fills the image from iconSource ("qrc:/path" is the resource ":/path",
    // anything else a local file), stretched to 64 x 64, when it has none yet.
    void loadIconSource();

signals:
    void activated();

private:
    QString m_text;
    QUrl m_iconSource;
    bool m_selectable = false;
    QString m_toolTip;
    QString m_identifier;
    StandardItem m_standardItem = NoItem;
    QPixmap m_image;
    QPointer<QWidget> m_widget;
    QPointer<QAction> m_action;
};

#endif // MACTOOLBUTTON_H
