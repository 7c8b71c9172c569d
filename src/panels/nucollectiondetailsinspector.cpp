/*
 * Shows the fields of one project or context in a floating QML panel and writes the user's edits
 * back. loadItemFromIndex keeps the selected row, and displayItemFromIndex reads its type letter
 * and uid, fetches the matching table row and fills the panel's context properties. Edits return
 * through ReviewDataChangedForField, which writes them to the displayed row by way of the library
 * model or the SQL runner. The displayed row and uid are set only after a successful read, and
 * m_loading blocks writes while the panel is being filled. show() must load the panel and wire its
 * signals before it displays an item.
 */
#include "panels/nucollectiondetailsinspector.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QScreen>
#include <QVBoxLayout>

#include <cstdio>

#include "models/collectionfields.h"
#include "models/contextmodel.h"
#include "models/projectitem.h"
#include "models/projectmodel.h"
#include "panels/nupanelgeometry.h"
#include "panels/nupanelhost.h"
#include "panels/kywindowowner.h"
#include "storage/dbhandler.h"
#include "storage/kydebug.h"
#include "storage/kyschema.h"
#include "storage/kysqlrunner.h"
#include "storage/kystoreddates.h"

namespace {
const char* const kGeometryKey = "CollectionDetailsInspector/geometry";
// Every show gives the panel this size.
const QSize kPanelSize(560, 435);
const QString kProjects = QStringLiteral("nuprojects");
const QString kContexts = QStringLiteral("nucontexts");

// Projects and contexts share this property, fed from "name" in one table and "subject" in the
// other.
const char* const kTitle = "qtInputTitle";

// How a project column shows in its property.
enum class Shown {
    Title,        // text; the panel's own edits of it are not echoed
    Text,
    NumberText,   // text; "0" for NULL
    Level,        // a number, 0 for NULL; echoed as text
    LocaleDate,   // the locale's short date of the stored date
    LocalTime     // local "yyyy-MM-dd HH:mm:ss" of the stored date
};

// One entry of the table below. A column may stand in two entries, as start_dt does for the
// locale's text and for the local time, so code that goes by column must expect repeats.
struct ProjectProperty
{
    const char* property;
    const char* column;
    Shown shown;
};

// Project properties, in the order they are set, and the columns of nuprojects they show.
const ProjectProperty kProjectProperties[] = {
    { kTitle, "name", Shown::Title },
    { "qtInputFolderType", "category", Shown::NumberText },
    { "qtInputFolderFlagged", "flagged", Shown::Text },
    { "qtInputTrafficLight", "status", Shown::NumberText },
    { "qtInputDTSActivity", "runstatus", Shown::Text },
    { "qtInputDTSStart", "start_dt", Shown::LocaleDate },
    { "qtInputDTSStartSQLDate", "start_dt", Shown::LocalTime },
    { "qtInputDTSDue", "end_dt", Shown::LocaleDate },
    { "qtInputDTSDueSQLDate", "end_dt", Shown::LocalTime },
    { "qtInputDefaultItemPriority", "task_priority", Shown::NumberText },
    { "qtInputDefaultItemType", "task_type", Shown::NumberText },
    { "qtInputDefaultItemSecurity", "protectionlevel", Shown::Level },
};

// Context properties and the columns of nucontexts they show.
const char* const kContextProperties[][2] = {
    { kTitle, "subject" },                   { "qtInputContactName", "adr_acronym" },
    { "qtInputContactEmail", "adr_email" },  { "qtInputContactPhone", "adr_phone" },
    { "qtInputContactOrganization", "adr_company" }, { "qtInputContactDivision", "adr_division" },
    { "qtInputLocationName", "location_name" },       { "qtInputLocationStreet", "location_street" },
    { "qtInputLocationCity", "location_city" },       { "qtInputLocationZIP", "location_zip" },
    { "qtInputLocationCountry", "location_country" }
};

// Turns a stored value into what the panel's property holds. NULL and an empty text differ for
// NumberText: NULL gives "0", the empty text stays empty. Level gives a number, so a text that is
// no number becomes 0.
QVariant shownValue(const ProjectProperty& property, const QVariant& stored)
{
    switch (property.shown) {
    case Shown::Title:
    case Shown::Text:
        return stored.toString();
    case Shown::NumberText:
        return stored.isNull() ? QStringLiteral("0") : stored.toString();
    case Shown::Level:
        return stored.isNull() ? 0 : stored.toInt();
    case Shown::LocaleDate:
        return KyStoredDates::toLocaleText(stored.toString());
    case Shown::LocalTime:
        return KyStoredDates::toLocalWallTime(stored.toString());
    }
    // Not reached for the listed values, as each case returns.
    return QVariant();
}

// Compares the characters, not the pointers, so an equal name from another literal matches too.
bool isTitle(const char* property)
{
    return qstrcmp(property, kTitle) == 0;
}
} // namespace

NuCollectionDetailsInspector::NuCollectionDetailsInspector(QWidget* parent)
    : QWidget(parent)
    , m_view(nullptr)
    , m_pressX(0)
    , m_pressY(0)
    , m_loading(false)
    , m_panelWired(false)
{
    m_view = NuPanelHost::createView();
    setProperty(QStringLiteral("QtWindow"), QVariant::fromValue<QObject*>(window()));
    setProperty(QStringLiteral("QtHandler"), QVariant::fromValue<QObject*>(this));
    setProperty(QStringLiteral("contextModel"), QString());
    setProperty(QStringLiteral("qtInputTitle"), QStringLiteral("untitled"));
    setProperty(QStringLiteral("qtWindowGotFocus"), QStringLiteral("0"));
    setProperty(QStringLiteral("qtPlatformID"), QStringLiteral("MAC"));
    setProperty(QStringLiteral("qtItemType"), QString());
    setProperty(QStringLiteral("qtItemUID"), QString());
    for (const ProjectProperty& property : kProjectProperties) {
        // The title is left out here and in the context loop below, so it keeps "untitled" until
        // an item is shown. Level starts as the number 0, the type it has after loading; the
        // others start as empty text.
        if (!isTitle(property.property))
            setProperty(QString::fromLatin1(property.property),
                        property.shown == Shown::Level ? QVariant(0) : QVariant(QString()));
    }
    for (const char* name : { "qtInputDefaultContext", "qtInputRACIResponsible", "qtInputRACIAccountible",
                              "qtInputRACIConsulted", "qtInputRACIInformed" })
        setProperty(QString::fromLatin1(name), QString());
    for (const auto& pair : kContextProperties) {
        if (!isTitle(pair[0]))
            setProperty(QString::fromLatin1(pair[0]), QString());
    }
    // A window of its own before its view joins it: a view drawn through OpenGL inside
    // a child widget makes the whole main window compose every paint through OpenGL.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // The windows the user opens while it floats above the others come up above it.
    KyWindowOwner::watch();

    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    NuPanelHost::keepApartUntilShown(this, m_view);
    setLayout(layout);

    NuPanelHost::loadPanelWhenNeeded(m_view, QStringLiteral("NuCollectionDetailsInspector.qml"));
    NuPanelHost::makeTransparent(this, m_view);

    // Without a saved geometry only the position is chosen here, because show() sets the size on
    // each call.
    m_geometry = new NuPanelGeometry(this, QLatin1String(kGeometryKey), kPanelSize);
    if (!m_geometry->restore())
        move(20, 80);
}

NuCollectionDetailsInspector::~NuCollectionDetailsInspector() = default;

// The columns read for a project are also the ones an edit may write, so a new entry in
// kProjectProperties extends both. The list is built on the first call. Repeated columns are
// dropped: the twelve entries give ten fields, as start_dt and end_dt occur twice.
const QStringList& NuCollectionDetailsInspector::editableProjectFields()
{
    static const QStringList fields = [] {
        QStringList list;
        for (const ProjectProperty& property : kProjectProperties) {
            if (!list.contains(QLatin1String(property.column)))
                list << QString::fromLatin1(property.column);
        }
        return list;
    }();
    return fields;
}

// Built once like the project list, but without a check for repeats, since no column occurs twice
// in kContextProperties.
const QStringList& NuCollectionDetailsInspector::editableContextFields()
{
    static const QStringList fields = [] {
        QStringList list;
        for (const auto& pair : kContextProperties)
            list << QString::fromLatin1(pair[1]);
        return list;
    }();
    return fields;
}

// Hides QObject::setProperty within this class. The value becomes a context property of the view,
// which QML reads by its plain name; QObject::property() would not return it.
void NuCollectionDetailsInspector::setProperty(const QString& name, const QVariant& value)
{
    NuPanelHost::setContextProperty(m_view, name, value);
}

QVariant NuCollectionDetailsInspector::panelProperty(const QString& name) const
{
    return NuPanelHost::contextProperty(m_view, name);
}

void NuCollectionDetailsInspector::setModel(ProjectModel* model)
{
    if (m_model == model)
        return;
    // Rows of the old model mean nothing in the new one: look the shown row up again by uid.
    const QString selectedUID = m_selectedRow.isValid() ? m_selectedRow.sibling(m_selectedRow.row(), 2).data().toString() : QString();
    m_model = model;
    // With no displayed row, ReviewDataChangedForField refuses edits until an item is displayed
    // again, so an edit cannot be sent to a row of the old model. If that model was already
    // destroyed, the selected index was invalid, the uid stayed empty and the selection is
    // dropped.
    m_selectedRow = QPersistentModelIndex();
    m_displayedRow = QPersistentModelIndex();
    m_displayedUID.clear();
    if (model && !selectedUID.isEmpty())
        m_selectedRow = QPersistentModelIndex(model->indexForUID(selectedUID));
    if (isVisible())
        displayItemFromIndex(m_selectedRow);
}

ProjectModel* NuCollectionDetailsInspector::model() const
{
    return m_model;
}

void NuCollectionDetailsInspector::setMasterWidget(QWidget* widget)
{
    m_masterWidget = widget;
}

void NuCollectionDetailsInspector::loadItemFromIndex(QModelIndex index)
{
    // Kept as a persistent index, so it follows its row when others are inserted or removed before
    // show() uses it.
    m_selectedRow = QPersistentModelIndex(index);
    if (isVisible())
        displayItemFromIndex(index);
}

void NuCollectionDetailsInspector::show()
{
    resize(kPanelSize);
    setVisible(true);
    // The constructor only asked for the panel to be loaded when needed, and the root object
    // exists only after loading, so this has to come before the connections.
    NuPanelHost::ensureLoaded(m_view);
    QQuickItem* root = m_view->rootObject();
    // The signals are connected once, as a second round would run each slot twice. If there is no
    // root object, the flag stays false and the next show() tries again.
    if (!m_panelWired && root) {
        // The names are given as text because the root's signals and functions are declared in
        // QML, where the compiler cannot check them.
        connect(this, SIGNAL(itemTypeChanged()), root, SLOT(updatePanelSelection()));
        connect(this, SIGNAL(activateFirstInputOnPanel()), root, SLOT(activateFirstInputOnPanel()));
        connect(this, SIGNAL(loadItemStarting()), root, SLOT(loadItemStarting()));
        connect(root, SIGNAL(contextAssignmentChanged()), this, SLOT(contextAssignmentChanged()));
        m_panelWired = true;
    }
    // Comes after the wiring, so that the signals sent while the item is displayed reach the
    // panel.
    displayItemFromIndex(m_selectedRow);
}

void NuCollectionDetailsInspector::hide()
{
    // Has to come before hiding, while the field being edited can still lose the focus and report
    // its text.
    commitEditing();
    NuPanelHost::hideToMaster(this, m_masterWidget);
}

void NuCollectionDetailsInspector::commitEditing()
{
    // A field saves itself when it loses the focus; a panel that closes or a program
    // that ends takes it away too late, if at all.
    QQuickItem* root = m_view->rootObject();
    QQuickWindow* scene = m_view->quickWindow();
    // Giving the focus to the root takes it from the field, which then saves itself. If the root
    // already has the focus, or nothing has, no field is being edited and there is nothing to do.
    if (root && scene && scene->activeFocusItem() && scene->activeFocusItem() != root)
        root->forceActiveFocus();
}

void NuCollectionDetailsInspector::CloseButtonClicked()
{
    hide();
}

void NuCollectionDetailsInspector::displayItemFromIndex(QModelIndex index)
{
    // Filling the properties can make the panel's fields report changes; while this is set,
    // ReviewDataChangedForField ignores them instead of writing values just read.
    m_loading = true;
    emit loadItemStarting();
    const QString letter =
        index.isValid() ? index.siblingAtColumn(ProjectItem::TypeColumn).data().toString() : QString();
    const QString uid = index.isValid() ? index.siblingAtColumn(ProjectItem::UidColumn).data().toString() : QString();
    m_itemType = letter;
    setProperty(QStringLiteral("qtItemType"), letter);
    setProperty(QStringLiteral("qtItemUID"), uid);
    // Sent after the type and the uid are set, so that the panel chooses its page by the new item,
    // not the previous one.
    emit itemTypeChanged();

    // Cleared before reading: if the type is neither "P" nor "C", or the table row is not found,
    // no item counts as displayed and edits are refused.
    m_displayedRow = QPersistentModelIndex();
    m_displayedUID.clear();
    bool shown = false;
    if (letter == QLatin1String("P"))
        shown = displayProject(uid);
    else if (letter == QLatin1String("C"))
        shown = displayContext(uid);
    if (shown) {
        // The row and uid must be set before the context model is made below, since that model is
        // built for m_displayedUID.
        m_displayedRow = QPersistentModelIndex(index);
        m_displayedUID = uid;
        if (letter == QLatin1String("P"))
            setContextModelNeedsRefreshWithType(QString());
    }
    m_loading = false;
    // Sent once loading is over, so that an edit made in the activated field is accepted.
    emit activateFirstInputOnPanel();
}

bool NuCollectionDetailsInspector::displayProject(const QString& uid)
{
    const QVariantHash row = CollectionFields(KySqlRunner()).fields(kProjects, uid, editableProjectFields());
    // An empty result means there is no row to show; it returns before any property is touched.
    if (row.isEmpty())
        return false;
    // The blank makes the value set next a change even if it equals the old one. Say the stored
    // name is "A", the user types "B" and the write is refused: the property still holds "A", and
    // only the step from " " to "A" tells the panel to show it again.
    for (const ProjectProperty& property : kProjectProperties)
        setProperty(QString::fromLatin1(property.property), QStringLiteral(" "));
    for (const ProjectProperty& property : kProjectProperties)
        setProperty(QString::fromLatin1(property.property),
                    shownValue(property, row.value(QLatin1String(property.column))));
    setRoleProperties(uid);
    return true;
}

bool NuCollectionDetailsInspector::displayContext(const QString& uid)
{
    const QVariantHash row = CollectionFields(KySqlRunner()).fields(kContexts, uid, editableContextFields());
    if (row.isEmpty())
        return false;
    // Blanked first for the same reason as in displayProject. Every context field is plain text,
    // so NULL shows as empty.
    for (const auto& pair : kContextProperties)
        setProperty(QString::fromLatin1(pair[0]), QStringLiteral(" "));
    for (const auto& pair : kContextProperties)
        setProperty(QString::fromLatin1(pair[0]), row.value(QLatin1String(pair[1])).toString());
    return true;
}

void NuCollectionDetailsInspector::setRoleProperties(const QString& uid)
{
    ProjectModel* library = m_model;
    if (!library)
        return;
    setProperty(QStringLiteral("qtInputDefaultContext"), library->getContextsForUID(uid, QString()));
    setProperty(QStringLiteral("qtInputRACIResponsible"), library->getContextsForUID(uid, QStringLiteral("R")));
    setProperty(QStringLiteral("qtInputRACIAccountible"), library->getContextsForUID(uid, QStringLiteral("A")));
    setProperty(QStringLiteral("qtInputRACIConsulted"), library->getContextsForUID(uid, QStringLiteral("C")));
    setProperty(QStringLiteral("qtInputRACIInformed"), library->getContextsForUID(uid, QStringLiteral("I")));
}

// Receives one edited field from the panel. It writes only if nothing is being loaded, an item is
// displayed, and the field is both on the list for the item's type and a column of its table.
// Edits that fail these checks are dropped without a message.
void NuCollectionDetailsInspector::ReviewDataChangedForField(QString fieldid, QString value)
{
    const bool project = m_itemType == QLatin1String("P");
    const bool context = m_itemType == QLatin1String("C");
    if (m_loading || !m_displayedRow.isValid() || m_displayedUID.isEmpty() || (!project && !context))
        return;
    const QString table = project ? kProjects : kContexts;
    // Only the fields the panel edits, each a checked column of its table.
    const QStringList& allowed = project ? editableProjectFields() : editableContextFields();
    if (!allowed.contains(fieldid) || !KySchema::isColumn(table, fieldid))
        return;
    if (!KySqlRunner::isStorableText(value))
        return;

    // A field the library shows goes through the library model, which writes the row and its
    // change-log entry and repaints the tree; any other through the runner.
    int column = ProjectModel::getColumnFromFieldName(fieldid);
    // The column numbers come from the project fields, so for a context they are not used:
    // "subject" is column 0 of the library, and any other field gets -1 and goes through the
    // runner.
    if (context)
        column = fieldid == QLatin1String("subject") ? 0 : -1;
    bool written = false;
    // The displayed row must belong to the model used for writing; otherwise the edit goes through
    // the runner, which finds the row by its uid.
    if (column >= 0 && m_model && m_displayedRow.model() == m_model.data()) {
        written = m_model->setData(m_displayedRow.sibling(m_displayedRow.row(), column), value, Qt::EditRole);
    } else {
        written = CollectionFields(KySqlRunner()).writeField(table, fieldid, value, m_displayedUID);
    }
    // A refused write was announced by the runner; the panel keeps the stored value.
    if (!written) {
        // Reads the row again, so the panel shows the stored value in place of the refused one.
        // The index is passed by value, so it survives the clearing of m_displayedRow inside the
        // call.
        displayItemFromIndex(m_displayedRow);
        return;
    }
    if (project) {
        // Brings the properties up to date without a new read. The signal that follows is sent for
        // projects only and names the same row as first and last.
        echoProjectField(fieldid, value);
        emit projectStatusChanged(m_displayedRow, m_displayedRow);
    }
}

void NuCollectionDetailsInspector::echoProjectField(const QString& fieldid, const QString& value)
{
    for (const ProjectProperty& property : kProjectProperties) {
        // Goes on after a match, since a column can feed two properties: a new start_dt updates
        // both qtInputDTSStart and qtInputDTSStartSQLDate.
        if (fieldid != QLatin1String(property.column) || property.shown == Shown::Title)
            continue;
        setProperty(QString::fromLatin1(property.property),
                    property.shown == Shown::Level ? QVariant(value) : shownValue(property, value));
    }
}

void NuCollectionDetailsInspector::ReviewDataChanged()
{
    kyDebug() << "NuCollectionDetailsInspector::ReviewDataChanged";
}

void NuCollectionDetailsInspector::setContextModelNeedsRefreshWithType(QString contextType)
{
    const QSqlDatabase db = QSqlDatabase::database(DBHandler::masterConnectionName(), false);
    auto* model = new ContextModel(db, m_displayedUID, contextType, this, ContextModel::ProjectContexts);
    // The old model is deleted only after the property points to the new one, so the panel is not
    // left holding a deleted object. The QPointer is null on the first call, and nothing is
    // deleted then.
    QPointer<ContextModel> previous = m_contextModel;
    m_contextModel = model;
    setProperty(QStringLiteral("contextModel"), QVariant::fromValue<QObject*>(model));
    model->setNeedsRefresh();
    if (previous)
        previous->deleteLater();
}

void NuCollectionDetailsInspector::contextAssignmentChanged()
{
    // Reads only the role texts again, so the other fields keep what the user is typing.
    if (!m_displayedUID.isEmpty())
        setRoleProperties(m_displayedUID);
}

void NuCollectionDetailsInspector::setEditorWindowTitle(QString title)
{
    // Logs the title from before the change. The new one goes only into the panel's property;
    // nothing is written to the table.
    kyDebug() << "setEditorWindowTitle" << panelProperty(QStringLiteral("qtInputTitle")).toString();
    setProperty(QStringLiteral("qtInputTitle"), title);
}

void NuCollectionDetailsInspector::startMoveTrigger(int x, int y)
{
    m_pressX = x;
    m_pressY = y;
}

void NuCollectionDetailsInspector::moveTrigger(int x, int y)
{
    // The distance is added to the window's present position, and the press point is kept for the
    // whole drag: pressed at (10, 5) and now at (13, 9), the window moves by (3, 4).
    const int dx = x - m_pressX;
    const int dy = y - m_pressY;
    if (dx == 0 && dy == 0)
        return;
    move(pos() + QPoint(dx, dy));
}

void NuCollectionDetailsInspector::Resize(QSize size)
{
    kyDebug() << "NuCollectionDetailsInspector::Resize" << size;
}

void NuCollectionDetailsInspector::closeEvent(QCloseEvent* event)
{
    // The field in use is saved first, while its row still counts as the displayed one and the
    // scene can still move the focus.
    commitEditing();
    m_geometry->save();
    fputs("Settings saved.\n", stderr);
    event->accept();
}

void NuCollectionDetailsInspector::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The panel gets the focus state as the text "1" or "0", the form the constructor starts it
    // with.
    if (event->type() == QEvent::ActivationChange)
        setProperty(QStringLiteral("qtWindowGotFocus"), isActiveWindow() ? QStringLiteral("1") : QStringLiteral("0"));
}

ContextModel* NuCollectionDetailsInspector::contextModel() const
{
    return m_contextModel.data();
}

void NuCollectionDetailsInspector::setVisible(bool visible)
{
    // The view joins the window before it appears; show() relies on this, as it loads the panel
    // right after making the window visible.
    if (visible)
        NuPanelHost::placeInHost(this, m_view);
    QWidget::setVisible(visible);
}
