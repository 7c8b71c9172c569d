/*
 * Answers a view's questions about a row's appearance: the role picks the kind of value, and for
 * images the row's type, uid, category and flag pick a pair of resource paths. Each pair becomes
 * one icon, kept in a cache shared by all rows, so repeated paints don't build it again.
 */
#include "models/projectrowlook.h"

#include "models/projectitem.h"
#include "models/tasklistkind.h"

#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace {

// The cache is keyed by the normal path alone, so a normal path must go with the same selected
// path in each call; a second pairing would get the first one's icon.
QIcon twoStateIcon(const QString& normal, const QString& selected)
{
    // Rows ask for their image on every paint; each pair is made once and
    // let go of while the application object still stands.
    static QHash<QString, QIcon> icons;
    static bool cleanupRegistered = false;
    if (!cleanupRegistered) {
        cleanupRegistered = true;
        qAddPostRoutine([] { icons.clear(); });
    }
    auto it = icons.constFind(normal);
    if (it != icons.constEnd())
        return *it;
    QIcon icon;
    icon.addFile(normal, QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(selected, QSize(), QIcon::Selected, QIcon::Off);
    icons.insert(normal, icon);
    return icon;
}

} // namespace

QVariant ProjectRowLook::value(const ProjectItem* node, bool headerRow, int role)
{
    switch (role) {
    case Qt::DecorationRole:
        return decoration(node);
    case Qt::FontRole:
        return QFont(QStringLiteral("Lucida Grande"), 12, headerRow ? QFont::Black : QFont::Normal, false);
    case Qt::ForegroundRole:
        return QColor(headerRow ? Qt::darkGray : Qt::black);
    case Qt::SizeHintRole:
        // A width of -1 leaves the width unset, so only the height is prescribed.
        return QSize(-1, headerRow ? 26 : 20);
    default:
        return QVariant();
    }
}

QVariant ProjectRowLook::decoration(const ProjectItem* node)
{
    const QString type = node->text(ProjectItem::TypeColumn);
    const QString uid = node->text(ProjectItem::UidColumn);
    if (type == QLatin1String("I"))
        return QPixmap();
    if (type == QLatin1String("C"))
        return twoStateIcon(QStringLiteral(":icons2/ContextProjectBarIcon22px.png"),
                            QStringLiteral(":icons2/ContextProjectBarIconWhite22px.png"));
    if (type == QLatin1String("R") || type == QLatin1String("F")) {
        // These rows find their image by uid, not by type; a uid with no entry, or an entry with
        // no icon, gives a null pixmap.
        const TaskListKind* kind = TaskListKind::find(uid);
        if (!kind || !kind->icon)
            return QPixmap();
        return twoStateIcon(QString::fromLatin1(kind->icon), QString::fromLatin1(kind->selectedIcon));
    }
    // The file name is put together from category and flag: category 1 with the flag set gives
    // FolderIconMonoFolderFlagged22.png and its FolderIconWhite twin. Any category other than 1 or
    // 2 falls back to ProjectB.
    const bool flagged = node->text(ProjectItem::FlaggedColumn) == QLatin1String("1");
    const QString category = node->text(ProjectItem::CategoryColumn);
    QString kind = QStringLiteral("ProjectB");
    if (category == QLatin1String("1"))
        kind = QStringLiteral("Folder");
    else if (category == QLatin1String("2"))
        kind = QStringLiteral("Meeting");
    const QString suffix = flagged ? QStringLiteral("Flagged22.png") : QStringLiteral("22.png");
    return twoStateIcon(QStringLiteral(":icons2/FolderIconMono") + kind + suffix,
                        QStringLiteral(":icons2/FolderIconWhite") + kind + suffix);
}
