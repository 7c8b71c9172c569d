// TEST_ZONES: UTC Europe/Berlin Asia/Kolkata America/New_York
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWidget>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardItemModel>

#include "models/dataobject.h"
#include "panels/nupanelhost.h"
#include "quickitems.h"
#include "testenvironment.h"

namespace {

// Stands in for a panel's host and records every call the panel makes.
class Handler : public QObject
{
    Q_OBJECT
public:
    // Each call is kept as one line of text with its arguments, in the order of arrival, so a
    // single list comparison checks the name, the values and the order together.
    QStringList calls;
    // The fixed answer to attachmentTempFileForUID(). The preview cases compare the image's source
    // with this address, not with any pixels.
    QString tempFile = QStringLiteral("file:///tmp/none.png");

public slots:
    void show() { calls << QStringLiteral("show()"); }
    void hide() { calls << QStringLiteral("hide()"); }
    void startMoveTrigger(int x, int y) { calls << QStringLiteral("startMoveTrigger(%1,%2)").arg(x).arg(y); }
    void moveTrigger(int x, int y) { calls << QStringLiteral("moveTrigger(%1,%2)").arg(x).arg(y); }
    void startResizeTrigger(int x, int y) { calls << QStringLiteral("startResizeTrigger(%1,%2)").arg(x).arg(y); }
    void resizeTrigger(int x, int y) { calls << QStringLiteral("resizeTrigger(%1,%2)").arg(x).arg(y); }
    void protectionLevelSelected(int level) { calls << QStringLiteral("protectionLevelSelected(%1)").arg(level); }
    // The three date slots differ by name alone, which tells the cases below which field the panel
    // was editing. A cleared date arrives as an empty string and is recorded with empty brackets,
    // as in startDateSelected().
    void dateSelected(QString text) { calls << QStringLiteral("dateSelected(%1)").arg(text); }
    void startDateSelected(QString text) { calls << QStringLiteral("startDateSelected(%1)").arg(text); }
    void dueDateSelected(QString text) { calls << QStringLiteral("dueDateSelected(%1)").arg(text); }
    void repeatStringUpdated(QString text) { calls << QStringLiteral("repeatStringUpdated(%1)").arg(text); }
    void setContextModelNeedsRefreshWithType(QString type) { calls << QStringLiteral("refresh(%1)").arg(type); }
    // QML picks between the two overloads by the number of arguments. The record keeps them apart:
    // ctx-1 appears between the brackets for the first, nothing for the second.
    void contextAssignmentChanged(QString uid) { calls << QStringLiteral("contextAssignmentChanged(%1)").arg(uid); }
    void contextAssignmentChanged() { calls << QStringLiteral("contextAssignmentChanged()"); }
    void ReviewDataChangedForField(QString field, QString value)
    {
        calls << QStringLiteral("ReviewDataChangedForField(%1,%2)").arg(field, value);
    }
    void ReviewDataChanged() { calls << QStringLiteral("ReviewDataChanged()"); }
    void CloseButtonClicked() { calls << QStringLiteral("CloseButtonClicked()"); }
    void openExternalViewerForAttachment(QString uid) { calls << QStringLiteral("open(%1)").arg(uid); }
    // Logs the request and also answers it, so a case can check both that the panel asked and that
    // it used the reply.
    QVariant attachmentTempFileForUID(QString uid)
    {
        calls << QStringLiteral("temp(%1)").arg(uid);
        return tempFile;
    }
    void removeAttachment(QString uid) { calls << QStringLiteral("remove(%1)").arg(uid); }
};

// The context model's face towards the panels: its role names and its toggle slot.
class ContextList : public QStandardItemModel
{
    Q_OBJECT
public:
    // Home, Office and Phone at these levels of the tree.
    explicit ContextList(const QList<int>& levels = { 0, 0, 0 })
    {
        // QML delegates look roles up by name, so these names must match the ones the panels use.
        // The call replaces the model's default names, and a missing name would turn up as a QML
        // warning.
        setItemRoleNames({ { Qt::UserRole + 1, "subject" }, { Qt::UserRole + 2, "isSelected" },
                           { Qt::UserRole + 3, "isSelectedImagePath" }, { Qt::UserRole + 4, "name" },
                           { Qt::UserRole + 5, "level" }, { Qt::UserRole + 6, "isOpened" },
                           { Qt::UserRole + 7, "hasChildren" }, { Qt::UserRole + 8, "uid" } });
        const QStringList names{ QStringLiteral("Home"), QStringLiteral("Office"), QStringLiteral("Phone") };
        for (int i = 0; i < names.size(); ++i) {
            auto* item = new QStandardItem(names.at(i));
            item->setData(names.at(i), Qt::UserRole + 1);
            // Office, at row 1, starts out selected; the other two do not.
            item->setData(i == 1 ? 1 : 0, Qt::UserRole + 2);
            item->setData(QString(), Qt::UserRole + 3);
            item->setData(names.at(i), Qt::UserRole + 4);
            // value() gives 0 beyond the end of the list, so a short list of levels puts the
            // remaining rows at the top level.
            item->setData(levels.value(i), Qt::UserRole + 5);
            item->setData(false, Qt::UserRole + 6);
            item->setData(false, Qt::UserRole + 7);
            item->setData(QStringLiteral("ctx-%1").arg(i), Qt::UserRole + 8);
            // The model takes ownership of the item.
            appendRow(item);
        }
    }
    // Clicked rows in order. The slot records without changing isSelected, so the rows look the
    // same after a click.
    QList<int> switched;
public slots:
    void switchSelectionOnItem(int row) { switched << row; }
};

class Attachment : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name MEMBER name NOTIFY nameChanged)
    Q_PROPERTY(QString url MEMBER url NOTIFY urlChanged)
    Q_PROPERTY(QString urlAllowsPreview MEMBER urlAllowsPreview NOTIFY urlAllowsPreviewChanged)
    Q_PROPERTY(QString iconpath MEMBER iconpath NOTIFY iconpathChanged)
    Q_PROPERTY(QString uid MEMBER uid NOTIFY uidChanged)
    Q_PROPERTY(QString att_type MEMBER att_type NOTIFY att_typeChanged)
    Q_PROPERTY(QString color MEMBER color NOTIFY colorChanged)
public:
    // Previews are allowed from the start, given as the text 1 and not as a boolean. The icon path
    // stays empty.
    Attachment(const QString& n, const QString& u, const QString& type, const QString& id)
        : name(n), url(u), urlAllowsPreview(QStringLiteral("1")), uid(id), att_type(type), color(QStringLiteral("#3c9650"))
    {
    }
    QString name, url, urlAllowsPreview, iconpath, uid, att_type, color;
signals:
    void nameChanged();
    void urlChanged();
    void urlAllowsPreviewChanged();
    void iconpathChanged();
    void uidChanged();
    void att_typeChanged();
    void colorChanged();
};

using Properties = QList<QPair<QString, QVariant>>;

// The properties each host sets before it loads its panel, with their first values.
Properties propertiesFor(const QString& file)
{
    // The alert gets its two texts and nothing else; it returns before the focus property that the
    // pickers share.
    if (file == QLatin1String("AlertViewer.qml"))
        return { { "qtAlertTitle", "Alert" }, { "qtAlertMessage", "No message." } };
    // The focus flag is a number for the four pickers. The attachment and collection panels
    // further down get it as the text 0, so they do not build on this list.
    Properties common{ { "qtWindowGotFocus", 0 } };
    if (file == QLatin1String("NuCalendarPicker.qml"))
        return common + Properties{ { "qtSqlDTS1", "" }, { "qtSqlDTS2", "" }, { "qtSqlDTS3", "" }, { "qtPickerDirection", 2 } };
    if (file == QLatin1String("NuProtectionLevelPicker.qml"))
        return common + Properties{ { "qtProtectionLevel", "" } };
    if (file == QLatin1String("NuRepeatPicker.qml"))
        return common + Properties{ { "qtInputDTSRepeat", "" }, { "qtPickerDirection", 2 } };
    // The model starts as an empty string, so the name is defined while the panel loads. The real
    // model is set later as an object pointer.
    if (file == QLatin1String("NuContextPicker.qml"))
        return common + Properties{ { "contextModel", "" }, { "qtInputContext", "" }, { "qtInputContextType", "" },
                                    { "qtPickerDirection", 2 } };
    if (file == QLatin1String("NuAttachmentsPreview.qml"))
        return { { "qtInputURL", "" }, { "qtInputTitle", "untitled" }, { "qtWindowGotFocus", "0" },
                 { "qtPlatformID", "MAC" }, { "attachmentModel", "" } };
    if (file == QLatin1String("NuCollectionDetailsInspector.qml")) {
        Properties p{ { "contextModel", "" }, { "qtInputTitle", "untitled" }, { "qtWindowGotFocus", "0" },
                      { "qtPlatformID", "MAC" }, { "qtItemType", "" }, { "qtItemUID", "" } };
        for (const char* name : { "qtInputFolderType", "qtInputFolderFlagged", "qtInputTrafficLight", "qtInputDTSActivity",
                                  "qtInputDTSStart", "qtInputDTSStartSQLDate", "qtInputDTSDue", "qtInputDTSDueSQLDate",
                                  "qtInputDefaultItemPriority", "qtInputDefaultItemType" })
            p.append({ QString::fromLatin1(name), QString() });
        // The one number among the default values; the names around it start as empty strings.
        p.append({ "qtInputDefaultItemSecurity", 0 });
        for (const char* name : { "qtInputDefaultContext", "qtInputRACIResponsible", "qtInputRACIAccountible",
                                  "qtInputRACIConsulted", "qtInputRACIInformed", "qtInputContactName",
                                  "qtInputContactEmail", "qtInputContactPhone", "qtInputContactOrganization",
                                  "qtInputContactDivision", "qtInputLocationName", "qtInputLocationStreet",
                                  "qtInputLocationCity", "qtInputLocationZIP", "qtInputLocationCountry" })
            p.append({ QString::fromLatin1(name), QString() });
        return p;
    }
    // A file that is not listed gets no properties. Names its QML reads from the context are then
    // undefined, which shows up in the collected warnings.
    return {};
}

// One panel in a view, with every QML warning it gives collected.
struct Panel
{
    QQuickWidget* view = nullptr;
    Handler handler;
    QStringList warnings;

    // The view goes first, while handler and warnings still exist: members are destroyed after
    // this body. The QML holds a pointer to the handler, and the warning connection writes into
    // the list. Deleting null is harmless when load() was not called.
    ~Panel() { delete view; }

    // Builds the view, puts the context in place and then loads the file. Call it once for each
    // Panel, since a second call would overwrite the view pointer. On failure the reason is in
    // warnings.
    bool load(const QString& file, const Properties& extra = {})
    {
        view = NuPanelHost::createView();
        // Warnings go to the list instead of the console. The connection below is made before
        // loading, so warnings given during the load are caught too.
        view->engine()->setOutputWarningsToStandardError(false);
        // The lambda keeps the address of this Panel, so the object must stay where it is while
        // the view lives. With the view as context object, the connection ends when the view does.
        QObject::connect(view->engine(), &QQmlEngine::warnings, view, [this](const QList<QQmlError>& list) {
            for (const QQmlError& e : list)
                warnings << e.toString();
        });
        QQmlContext* context = view->rootContext();
        context->setContextProperty(QStringLiteral("QtWindow"), QVariant::fromValue<QObject*>(view));
        context->setContextProperty(QStringLiteral("QtHandler"), QVariant::fromValue<QObject*>(&handler));
        // The extra properties come last, and a later value replaces an earlier one under the same
        // name. Passing qtItemType as P overrides the empty default before the panel's bindings
        // are first evaluated.
        for (const auto& p : propertiesFor(file) + extra)
            context->setContextProperty(p.first, p.second);
        const bool ok = NuPanelHost::loadPanel(view, file);
        // Errors that stop the file from loading are reported by the view, so they are added here
        // to give the failure message its reason.
        for (const QQmlError& e : view->errors())
            warnings << e.toString();
        return ok;
    }
    // Works on a loaded panel as well: QML bindings that read the name are evaluated again.
    void set(const QString& name, const QVariant& value) { view->rootContext()->setContextProperty(name, value); }
    QQuickItem* root() const { return view->rootObject(); }
    QQuickItem* item(const QString& name) const { return QuickItems::find(root(), name); }
    // Calls a QML function with no argument or with one; an invalid variant stands for none. The
    // result travels as a QVariant, the type such functions return, and it stays invalid if no
    // matching function is found.
    QVariant call(const char* method, const QVariant& arg = QVariant())
    {
        QVariant result;
        if (arg.isValid())
            QMetaObject::invokeMethod(root(), method, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, arg));
        else
            QMetaObject::invokeMethod(root(), method, Q_RETURN_ARG(QVariant, result));
        return result;
    }
    // Lays the scene out (a render polishes every positioner) before reading item positions.
    void settle() { view->grabFramebuffer(); }
    // Clicks the middle of an item. Layout is settled first, because the position of an item
    // inside a row or column is not final until the scene has been polished. A null target fails
    // the running case, but the macro returns from this helper and not from the caller.
    void click(QQuickItem* target)
    {
        QVERIFY(target);
        settle();
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centre);
    }
};

// The order matters: the sizes and methods of the load check below are matched to this list by
// index, so a new panel needs an entry at the same place in all three.
const QStringList kPanels{ "AlertViewer.qml",
                           "NuCalendarPicker.qml",
                           "NuProtectionLevelPicker.qml",
                           "NuRepeatPicker.qml",
                           "NuContextPicker.qml",
                           "NuCollectionDetailsInspector.qml",
                           "NuAttachmentsPreview.qml" };

} // namespace

class TestQmlPanels : public QObject
{
    Q_OBJECT
private slots:
    void everyPanelLoadsWithoutErrors_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QStringList>("methods");
        // Index by index the natural size of each panel in kPanels; entry 2, for example, is 360
        // by 96 for the protection level picker.
        const QSize sizes[] = { { 300, 140 }, { 400, 255 }, { 360, 96 }, { 250, 380 }, { 250, 386 }, { 560, 435 }, { 680, 400 } };
        // Functions each panel must offer to its host, written as full signatures because
        // indexOfMethod() expects them so. The alert has none, hence the empty first entry.
        const QStringList methods[] = { {},
                                        { "onPresetValuesCompleted()", "selectNextReviewDate()" },
                                        { "onPresetValuesCompleted()" },
                                        { "onPresetValuesCompleted()" },
                                        { "onPresetValuesCompleted()" },
                                        { "updatePanelSelection()", "activateFirstInputOnPanel()", "loadItemStarting()" },
                                        { "resetBrowserOnHide()" } };
        for (int i = 0; i < kPanels.size(); ++i)
            QTest::newRow(qPrintable(kPanels.at(i))) << kPanels.at(i) << sizes[i] << methods[i];
    }
    void everyPanelLoadsWithoutErrors()
    {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        QFETCH(QStringList, methods);
        // Checked apart from the load, so a file that was not installed is reported with its full
        // path.
        QVERIFY2(QFile::exists(NuPanelHost::qmlFolder() + file), qPrintable(NuPanelHost::qmlFolder() + file));
        Panel panel;
        QVERIFY2(panel.load(file), qPrintable(panel.warnings.join(QLatin1Char('\n'))));
        QVERIFY(panel.root());
        // Read before the view is resized, so this is the size the panel gives itself.
        QCOMPARE(QSize(int(panel.root()->width()), int(panel.root()->height())), size);
        for (const QString& method : methods) {
            QVERIFY2(panel.root()->metaObject()->indexOfMethod(qPrintable(method)) >= 0, qPrintable(method));
            // invokeMethod() wants the bare name, so the signature is cut at its bracket:
            // updatePanelSelection() becomes updatePanelSelection.
            QVERIFY(QMetaObject::invokeMethod(panel.root(), qPrintable(method.left(method.indexOf('(')))));
        }
        // A signal declared in QML is found by its text at run time, so a renamed one would not be
        // caught by the compiler.
        if (file == QLatin1String("NuCollectionDetailsInspector.qml"))
            QVERIFY(panel.root()->metaObject()->indexOfSignal("contextAssignmentChanged()") >= 0);
        // The view follows its host's size and the panel follows the view.
        panel.view->resize(size + QSize(40, 30));
        // The panel grows with the view by 40 and 30 pixels; the collection inspector, for
        // example, goes from 560 by 435 to 600 by 465.
        panel.view->show();
        QTRY_COMPARE(int(panel.root()->width()), size.width() + 40);
        QCOMPARE(int(panel.root()->height()), size.height() + 30);
        // Lets queued work run first, so warnings it causes are in the list before the check.
        QCoreApplication::processEvents();
        QVERIFY2(panel.warnings.isEmpty(), qPrintable(panel.warnings.join(QLatin1Char('\n'))));
        // Loading, the host's calls and resizing must not report anything back, or a host would
        // take its own preset for an edit by the user.
        QVERIFY2(panel.handler.calls.isEmpty(), qPrintable(panel.handler.calls.join(QLatin1Char(' '))));
    }

    void helpPagesAreInstalled()
    {
        const QDir help(NuPanelHost::helpFolder());
        for (const char* page : { "shortcutsmac.html", "index.html", "lists.html", "tasks.html", "projects.html",
                                  "contexts.html", "help.css" })
            QVERIFY2(help.exists(QString::fromLatin1(page)), page);
        // Every link between the pages leads to a page that is there.
        const QRegularExpression link(QStringLiteral("href=\"([^\"#:]+)\""));
        for (const QString& page : help.entryList({ QStringLiteral("*.html") })) {
            QFile f(help.filePath(page));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            for (auto it = link.globalMatch(text); it.hasNext();) {
                const QString target = it.next().captured(1);
                QVERIFY2(help.exists(target), qPrintable(page + QStringLiteral(" -> ") + target));
            }
        }
    }

    void alertDragsAndShowsItsTexts()
    {
        Panel panel;
        QVERIFY(panel.load(QStringLiteral("AlertViewer.qml")));
        // Set after the load, which shows that the texts are live bindings and not read once.
        panel.set(QStringLiteral("qtAlertTitle"), QStringLiteral("Pairing Code"));
        panel.set(QStringLiteral("qtAlertMessage"), QStringLiteral("4711"));
        QCOMPARE(panel.item(QStringLiteral("alertTitle"))->property("text").toString(), QStringLiteral("Pairing Code"));
        QCOMPARE(panel.item(QStringLiteral("alertMessage"))->property("text").toString(), QStringLiteral("4711"));
        panel.view->resize(300, 140);
        panel.view->show();
        QTest::mousePress(panel.view, Qt::LeftButton, Qt::NoModifier, QPoint(40, 60));
        QTest::mouseMove(panel.view, QPoint(70, 90));
        QTest::mouseRelease(panel.view, Qt::LeftButton, Qt::NoModifier, QPoint(70, 90));
        // The press must come first and carry the point of the press. Moves may be reported more
        // than once, so the next check looks for the end point anywhere in the list.
        QCOMPARE(panel.handler.calls.value(0), QStringLiteral("startMoveTrigger(40,60)"));
        QVERIFY2(panel.handler.calls.contains(QStringLiteral("moveTrigger(70,90)")), qPrintable(panel.handler.calls.join(' ')));
        QVERIFY(panel.warnings.isEmpty());
    }

    void protectionLevelPickerShowsAndHandsBackALevel()
    {
        Panel panel;
        QVERIFY(panel.load(QStringLiteral("NuProtectionLevelPicker.qml")));
        panel.view->resize(360, 96);
        panel.view->show();
        // A placeholder and then the value, the same order in which the level picker presets its
        // panel.
        panel.set(QStringLiteral("qtProtectionLevel"), -1);
        panel.set(QStringLiteral("qtProtectionLevel"), 2);
        QVERIFY(QMetaObject::invokeMethod(panel.root(), "onPresetValuesCompleted"));
        QCOMPARE(panel.root()->property("level").toInt(), 2);
        QVERIFY(panel.handler.calls.isEmpty());
        panel.click(panel.item(QStringLiteral("level4")));
        // The level is handed over before the picker is told to hide. Exactly these two calls also
        // mean that the preset reported nothing.
        QCOMPARE(panel.handler.calls, QStringList({ "protectionLevelSelected(4)", "hide()" }));
        QVERIFY(panel.warnings.isEmpty());
    }

    void repeatRulesRoundTrip_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("expected");
        // No rule can be given as an empty text or as 0; the panel writes both back as 0.
        QTest::newRow("none") << "" << "0";
        QTest::newRow("none as 0") << "0" << "0";
        QTest::newRow("every third day") << "d03" << "d03";
        // Seven digits stand for the weekdays, Sunday first. In 0100100 the digits at positions 1
        // and 4 are set, which gives Monday and Thursday.
        QTest::newRow("every second week on Monday and Thursday") << "w02-0100100" << "w02-0100100";
        // Days of the month count from zero, so the 15th is written as 14.
        QTest::newRow("monthly on the 15th") << "m01-0-14" << "m01-0-14";
        QTest::newRow("every 2 months on the first Monday") << "m02-1-01" << "m02-1-01";
        // Months count from zero as well, so March is 02. The 1 before it selects the first such
        // weekday, and the closing 01 is Monday.
        QTest::newRow("yearly on the first Monday of March") << "y01-1-02-01" << "y01-1-02-01";
        QTest::newRow("yearly on the 15th of March") << "y01-0-02-14" << "y01-0-02-14";
        // An interval of zero is raised to one, so this rule does not come back as it went in.
        QTest::newRow("interval 00 reads as every") << "d00" << "d01";
        // The placeholder that precedes a preset counts as no rule if nothing follows it.
        QTest::newRow("placeholder") << "-" << "0";
    }
    void repeatRulesRoundTrip()
    {
        QFETCH(QString, rule);
        QFETCH(QString, expected);
        Panel panel;
        QVERIFY(panel.load(QStringLiteral("NuRepeatPicker.qml")));
        panel.set(QStringLiteral("qtInputDTSRepeat"), QStringLiteral("-"));
        panel.set(QStringLiteral("qtInputDTSRepeat"), rule);
        QVERIFY(QMetaObject::invokeMethod(panel.root(), "onPresetValuesCompleted"));
        // The text is built from the panel's own state and is not an echo of the input, as d00
        // turning into d01 shows.
        QCOMPARE(panel.call("ruleText").toString(), expected);
        QVERIFY2(panel.handler.calls.isEmpty(), "a preset reports nothing");
        QVERIFY(panel.warnings.isEmpty());
    }

    void repeatPickerReportsEachChange()
    {
        Panel panel;
        QVERIFY(panel.load(QStringLiteral("NuRepeatPicker.qml")));
        panel.view->resize(250, 380);
        panel.view->show();
        // A weekly rule without any day, so every digit set below comes from a click.
        panel.set(QStringLiteral("qtInputDTSRepeat"), QStringLiteral("w01-0000000"));
        QVERIFY(QMetaObject::invokeMethod(panel.root(), "onPresetValuesCompleted"));
        // Each click changes the rule and reports it whole: weekday1 turns 0000000 into 0100000,
        // and weekday4 adds the second digit to give 0100100. Unit 1 switches to days with
        // interval 1, so d01, and unit 0 means no repeat, so 0.
        panel.click(panel.item(QStringLiteral("weekday1")));
        panel.click(panel.item(QStringLiteral("weekday4")));
        panel.click(panel.item(QStringLiteral("unit1")));
        panel.click(panel.item(QStringLiteral("unit0")));
        QCOMPARE(panel.handler.calls, QStringList({ "repeatStringUpdated(w01-0100000)", "repeatStringUpdated(w01-0100100)",
                                                    "repeatStringUpdated(d01)", "repeatStringUpdated(0)" }));
        QVERIFY(panel.warnings.isEmpty());
    }

    void calendarHandsBackStoredDates()
    {
        Panel panel;
        QVERIFY(panel.load(QStringLiteral("NuCalendarPicker.qml")));
        panel.view->resize(400, 255);
        panel.view->show();
        // The three texts are the review, start and due dates in that order. The start is left
        // empty on purpose for the steps with no date further down.
        panel.set(QStringLiteral("qtSqlDTS1"), QStringLiteral("2026-03-10 09:30:00"));
        panel.set(QStringLiteral("qtSqlDTS2"), QString());
        panel.set(QStringLiteral("qtSqlDTS3"), QStringLiteral("2026-04-01 18:00:00"));
        QVERIFY(QMetaObject::invokeMethod(panel.root(), "onPresetValuesCompleted"));
        QVERIFY(QMetaObject::invokeMethod(panel.root(), "selectNextReviewDate"));
        // The review field is number 0, and the month on show is held as its first day.
        QCOMPARE(panel.root()->property("field").toInt(), 0);
        QCOMPARE(panel.root()->property("shownMonth").toDate(), QDate(2026, 3, 1));

        // A day of the month on the review field keeps the review's time of day.
        panel.click(panel.item(QStringLiteral("d2026-03-15")));
        // The offset belongs to the picked day, because clock changes alter it within a year. It
        // is kept in minutes: in Kolkata 330 gives +0530, and in New York on this day -240 gives
        // -0400. The sign is written separately, so the digits come from the absolute value.
        const int marchOffset = QDateTime(QDate(2026, 3, 15), QTime(9, 30)).offsetFromUtc() / 60;
        // Takes the entry out of the list, so the calls checked below are counted from zero again.
        QCOMPARE(panel.handler.calls.takeFirst(), QStringLiteral("dateSelected(2026-03-15 09:30:00 %1%2%3)")
                                                      .arg(marchOffset < 0 ? "-" : "+")
                                                      .arg(qAbs(marchOffset) / 60, 2, 10, QLatin1Char('0'))
                                                      .arg(qAbs(marchOffset) % 60, 2, 10, QLatin1Char('0')));
        // The panel keeps the date without an offset, in the form it was given; the offset is
        // added to what the handler receives.
        QCOMPARE(panel.root()->property("values").toStringList().value(0), QStringLiteral("2026-03-15 09:30:00"));

        // So does "Tomorrow".
        panel.click(panel.item(QStringLiteral("quick1")));
        const QDate tomorrow = QDate::currentDate().addDays(1);
        // Tomorrow's own offset is needed, since it may lie on the other side of a clock change
        // from the March date above.
        const QDateTime local(tomorrow, QTime(9, 30));
        const int offset = local.offsetFromUtc() / 60;
        const QString expected = QStringLiteral("dateSelected(%1 09:30:00 %2%3%4)")
                                     .arg(tomorrow.toString(QStringLiteral("yyyy-MM-dd")), offset < 0 ? "-" : "+")
                                     .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                                     .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
        QCOMPARE(panel.handler.calls.value(0), expected);

        // The start field has no date: "None" clears it, a day gets midnight.
        panel.click(panel.item(QStringLiteral("field1")));
        // With None the handler gets an empty text, which tells it to clear the start date.
        panel.click(panel.item(QStringLiteral("quick3")));
        QCOMPARE(panel.handler.calls.value(1), QStringLiteral("startDateSelected()"));
        panel.click(panel.item(QStringLiteral("field2")));
        // Changing the field moves the calendar to that field's month, here April for the due
        // date.
        QCOMPARE(panel.root()->property("shownMonth").toDate(), QDate(2026, 4, 1));
        panel.click(panel.item(QStringLiteral("quick0")));
        // Today's date with the due time of 18:00 is kept. The comparison stops before the offset.
        QVERIFY2(panel.handler.calls.value(2).startsWith(QStringLiteral("dueDateSelected(")
                                                         + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                                                         + QStringLiteral(" 18:00:00 ")),
                 qPrintable(panel.handler.calls.value(2)));
        panel.click(panel.item(QStringLiteral("done")));
        QCOMPARE(panel.handler.calls.value(3), QStringLiteral("hide()"));
        // Tomorrow, the cleared start, the new due date and hide() make four, so switching fields
        // reported nothing by itself.
        QCOMPARE(panel.handler.calls.size(), 4);
        QVERIFY(panel.warnings.isEmpty());
    }

    void contextPickerTogglesAssignments()
    {
        // Declared before the panel and so destroyed after it; the view must not outlive the model
        // its list shows.
        ContextList contexts;
        Panel panel;
        QVERIFY(panel.load(QStringLiteral("NuContextPicker.qml")));
        panel.view->resize(250, 386);
        panel.view->show();
        panel.set(QStringLiteral("qtInputContextType"), QStringLiteral("R"));
        QVERIFY(QMetaObject::invokeMethod(panel.root(), "onPresetValuesCompleted"));
        panel.set(QStringLiteral("contextModel"), QVariant::fromValue<QObject*>(&contexts));
        QCOMPARE(panel.root()->property("role").toString(), QStringLiteral("R"));
        QQuickItem* list = panel.item(QStringLiteral("contextList"));
        QVERIFY(list);
        // The list fills once the new model has been taken up by the scene, so its count is polled
        // before rows are clicked.
        QTRY_COMPARE(list->property("count").toInt(), 3);

        // A click on the second row toggles it and reports its uid.
        panel.settle();
        // 24 skips the first row and 12 goes to the middle of the second, so the click lands 36
        // pixels below the list's top.
        const QPointF rowCentre = list->mapToScene(QPointF(list->width() / 2, 24 + 12));
        QTest::mouseClick(panel.view, Qt::LeftButton, Qt::NoModifier, rowCentre.toPoint());
        // The model gets the row number and the handler the uid of that same row, so both sides
        // learn which context was meant.
        QCOMPARE(contexts.switched, QList<int>({ 1 }));
        QCOMPARE(panel.handler.calls, QStringList({ "contextAssignmentChanged(ctx-1)" }));

        // The plain button asks for the model again with an empty type. The handler just records
        // this, so the list keeps its old model.
        panel.click(panel.item(QStringLiteral("role0")));
        QCOMPARE(panel.handler.calls.value(1), QStringLiteral("refresh()"));
        QVERIFY(panel.warnings.isEmpty());
    }

    // Both lists of contexts step a sub-context in by 14 pixels a level, as the library.
    void contextListsIndentSubContexts_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("rowItem");
        QTest::newRow("context picker") << QStringLiteral("NuContextPicker.qml") << QStringLiteral("contextMark");
        QTest::newRow("inspector") << QStringLiteral("NuCollectionDetailsInspector.qml") << QStringLiteral("contextName");
    }
    void contextListsIndentSubContexts()
    {
        QFETCH(QString, file);
        QFETCH(QString, rowItem);
        // One root, one child and one grandchild, to see that the indent adds up with each level.
        ContextList contexts({ 0, 1, 2 });
        Panel panel;
        // The item type is passed in at load so the inspector shows its project page. The picker
        // does not have this property in its own set and takes it as an additional name.
        QVERIFY(panel.load(file, { { "qtItemType", "P" } }));
        panel.view->resize(panel.root()->size().toSize());
        panel.view->show();
        panel.set(QStringLiteral("contextModel"), QVariant::fromValue<QObject*>(&contexts));
        QTRY_COMPARE(panel.item(QStringLiteral("contextList"))->property("count").toInt(), 3);
        panel.settle();
        QList<qreal> lefts;
        for (int i = 0; i < 3; ++i) {
            // Delegates carry their row number in the object name, such as contextMark0 or
            // contextName2.
            QQuickItem* item = panel.item(rowItem + QString::number(i));
            QVERIFY2(item, qPrintable(rowItem + QString::number(i)));
            lefts << item->mapToScene(QPointF(0, 0)).x();
        }
        // Measured against the first row, so the lists may have different left margins: level 1
        // sits 14 pixels further in and level 2 sits 28.
        QCOMPARE(lefts.at(1) - lefts.at(0), 14.0);
        QCOMPARE(lefts.at(2) - lefts.at(0), 28.0);
        QVERIFY2(panel.warnings.isEmpty(), qPrintable(panel.warnings.join('\n')));
    }

    void inspectorSendsEditsForTheShownProject()
    {
        ContextList contexts;
        Panel panel;
        QVERIFY(panel.load(QStringLiteral("NuCollectionDetailsInspector.qml")));
        panel.view->resize(560, 435);
        panel.view->show();
        panel.set(QStringLiteral("qtItemType"), QStringLiteral("P"));
        panel.set(QStringLiteral("qtInputTitle"), QStringLiteral("Garden"));
        panel.set(QStringLiteral("qtInputTrafficLight"), QStringLiteral("0"));
        panel.set(QStringLiteral("qtInputDefaultItemSecurity"), 2);
        panel.set(QStringLiteral("contextModel"), QVariant::fromValue<QObject*>(&contexts));
        // The same call a host makes after it has set the values of a newly shown item.
        QVERIFY(QMetaObject::invokeMethod(panel.root(), "updatePanelSelection"));
        QVERIFY(QMetaObject::invokeMethod(panel.root(), "activateFirstInputOnPanel"));
        QCOMPARE(panel.item(QStringLiteral("titleField"))->property("text").toString(), QStringLiteral("Garden"));

        // The handler records the change without writing it back, so qtInputTrafficLight stays 0.
        // That is why the next click, on status0, still hits the value that is already on.
        panel.click(panel.item(QStringLiteral("status2")));
        panel.click(panel.item(QStringLiteral("status0"))); // already on: nothing to send
        panel.click(panel.item(QStringLiteral("protectionlevel5")));
        panel.click(panel.item(QStringLiteral("role1")));
        QCOMPARE(panel.handler.calls, QStringList({ "ReviewDataChangedForField(status,2)",
                                                    "ReviewDataChangedForField(protectionlevel,5)", "refresh(R)" }));

        // The signal is declared in QML and has no C++ member to point at, so the spy needs the
        // string form.
        QSignalSpy assignments(panel.root(), SIGNAL(contextAssignmentChanged()));
        QQuickItem* list = panel.item(QStringLiteral("contextList"));
        QTRY_COMPARE(list->property("count").toInt(), 3);
        panel.settle();
        // Ten pixels below the list's top is inside the first row, so row 0 is expected.
        QTest::mouseClick(panel.view, Qt::LeftButton, Qt::NoModifier, list->mapToScene(QPointF(20, 10)).toPoint());
        QCOMPARE(contexts.switched, QList<int>({ 0 }));
        QCOMPARE(assignments.size(), 1);

        // A context shows its own page, and the title edits the subject.
        panel.set(QStringLiteral("qtItemType"), QStringLiteral("C"));
        panel.set(QStringLiteral("qtInputContactEmail"), QStringLiteral("a@example.org"));
        QCOMPARE(panel.item(QStringLiteral("adr_email"))->property("text").toString(), QStringLiteral("a@example.org"));
        // The same title field serves projects and contexts; the type decides under which field
        // name an edit would be sent.
        QCOMPARE(panel.item(QStringLiteral("titleField"))->property("field").toString(), QStringLiteral("subject"));
        panel.click(panel.item(QStringLiteral("closeButton")));
        QCOMPARE(panel.handler.calls.last(), QStringLiteral("CloseButtonClicked()"));
        QVERIFY2(panel.warnings.isEmpty(), qPrintable(panel.warnings.join('\n')));
    }

    // The project's dates show as the locale's short date, whole in their fields;
    // a typed date is stored at local midnight, and a text that is no date is
    // not left in the field as if it had been kept.
    void inspectorDatesShowAndStoreShortDates_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("C") << QStringLiteral("C");
        QTest::newRow("en_US") << QStringLiteral("en_US");
        QTest::newRow("de_DE") << QStringLiteral("de_DE");
    }

    void inspectorDatesShowAndStoreShortDates()
    {
        QFETCH(QString, locale);
        // A default-constructed QLocale takes the current default, so this holds the setting to go
        // back to.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        // A failed check returns from the function early. The guard puts the locale back on that
        // path too, so the following cases do not inherit it.
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        Panel panel;
        QVERIFY(panel.load(QStringLiteral("NuCollectionDetailsInspector.qml")));
        panel.view->resize(560, 435);
        panel.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.view));
        panel.set(QStringLiteral("qtItemType"), QStringLiteral("P"));
        // The host passes date and time in the locale's form and the stored value beside it. The
        // field is expected to show the date alone, as the comparison below asks.
        panel.set(QStringLiteral("qtInputDTSStart"), QLocale().toString(QDateTime(QDate(2027, 3, 15), QTime(0, 0)),
                                                                         QLocale::ShortFormat));
        panel.set(QStringLiteral("qtInputDTSStartSQLDate"), QStringLiteral("2027-03-15 00:00:00"));
        QVERIFY(QMetaObject::invokeMethod(panel.root(), "updatePanelSelection"));

        QQuickItem* start = panel.item(QStringLiteral("startDate"));
        QVERIFY(start);
        const QString shown = QLocale().toString(QDate(2027, 3, 15), QLocale::ShortFormat);
        QCOMPARE(start->property("text").toString(), shown);
        panel.settle();
        // The space left for text is the width less both paddings. A date wider than that would be
        // cut off in the field.
        QVERIFY2(start->property("contentWidth").toReal() <= start->width()
                     - start->property("leftPadding").toReal() - start->property("rightPadding").toReal(),
                 qPrintable(shown + QStringLiteral(" does not fit its field")));

        // Stands in for typing and leaving the field: the click gives focus, the text is set in
        // one go, and the signal that ends an edit is raised by name.
        auto typeInto = [&](const QString& text) {
            panel.click(start);
            start->setProperty("text", text);
            QVERIFY(QMetaObject::invokeMethod(start, "editingFinished"));
        };
        // A text that is no date stays as typed, with a note of the forms that read, and
        // nothing is sent for it.
        typeInto(QStringLiteral("no date at all"));
        QVERIFY2(panel.handler.calls.isEmpty(), qPrintable(panel.handler.calls.join('\n')));
        QCOMPARE(start->property("text").toString(), QStringLiteral("no date at all"));
        // Searched for as a plain QObject, since a popup is not an item in the scene and the item
        // lookup of Panel would not suit it.
        QObject* note = start->findChild<QObject*>(QStringLiteral("startDateNote"));
        QVERIFY(note);
        // A popup counts as opened once its transition has ended, so the state is polled.
        QTRY_VERIFY(note->property("opened").toBool());
        const QString noteText = note->property("text").toString();
        // The note repeats the rejected text and gives today's date as an example in both readable
        // forms, the locale's short one and ISO.
        QVERIFY2(noteText.contains(QStringLiteral("no date at all"))
                     && noteText.contains(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat))
                     && noteText.contains(QDate::currentDate().toString(Qt::ISODate)),
                 qPrintable(noteText));
        // Another row's values show its own dates.
        panel.set(QStringLiteral("qtItemUID"), QStringLiteral("another"));
        // Presetting again drops the rejected text and closes the note, so neither is carried over
        // to the next item.
        QVERIFY(QMetaObject::invokeMethod(panel.root(), "updatePanelSelection"));
        QCOMPARE(start->property("text").toString(), shown);
        QTRY_VERIFY(!note->property("visible").toBool());
        // Brings the note back, so that the valid date below can be seen to close it.
        typeInto(QStringLiteral("no date at all"));
        QTRY_VERIFY(note->property("opened").toBool());

        typeInto(QLocale().toString(QDate(2027, 4, 2), QLocale::ShortFormat));
        // One call in all: neither of the two rejected texts was sent.
        QCOMPARE(panel.handler.calls.size(), 1);
        QTRY_VERIFY(!note->property("visible").toBool());
        // The zone's name goes into the failure message and nowhere else. The check itself ends
        // after the time, so it holds in every zone.
        const QString offset = QDateTime(QDate(2027, 4, 2), QTime(0, 0)).toString(QStringLiteral("t"));
        QVERIFY2(panel.handler.calls.first().startsWith(
                     QStringLiteral("ReviewDataChangedForField(start_dt,2027-04-02 00:00:00 ")),
                 qPrintable(panel.handler.calls.first() + QLatin1Char(' ') + offset));
        QVERIFY2(panel.warnings.isEmpty(), qPrintable(panel.warnings.join('\n')));
    }

    // The task model's own records: a picture file is previewed from its temporary
    // copy, a file of another kind is not copied at all.
    void attachmentsPreviewShowsPictureFiles()
    {
        // Declared before the panel because the list in the context holds bare pointers. The
        // records have to outlive the view that reads them.
        DataObject picture(QStringLiteral("Image"), QStringLiteral("/home/user/Pictures/garden plan.png"),
                           QStringLiteral("qrc:x.png"), QStringLiteral("a1"), QStringLiteral("FILE"));
        DataObject notes(QStringLiteral("File"), QStringLiteral("/home/user/notes.txt"), QStringLiteral("qrc:x.png"),
                         QStringLiteral("a2"), QStringLiteral("FILE"));
        Panel panel;
        QVERIFY(panel.load(QStringLiteral("NuAttachmentsPreview.qml")));
        panel.view->resize(680, 400);
        panel.view->show();
        panel.set(QStringLiteral("attachmentModel"), QVariant::fromValue(QList<QObject*>{ &picture, &notes }));
        QQuickItem* list = panel.item(QStringLiteral("attachmentList"));
        QTRY_COMPARE(list->property("count").toInt(), 2);
        panel.settle();

        // The points at 15 and 45 pixels below the list's top fall in the first and the second
        // row.
        QTest::mouseClick(panel.view, Qt::LeftButton, Qt::NoModifier, list->mapToScene(QPointF(60, 15)).toPoint());
        QCOMPARE(panel.handler.calls, QStringList({ "temp(a1)" }));
        // The source is the address the handler returned and not the record's own path, so the
        // picture is shown from the temporary copy.
        QCOMPARE(panel.item(QStringLiteral("preview"))->property("source").toUrl(), QUrl(panel.handler.tempFile));
        QVERIFY(panel.item(QStringLiteral("preview"))->isVisible());

        QTest::mouseClick(panel.view, Qt::LeftButton, Qt::NoModifier, list->mapToScene(QPointF(60, 45)).toPoint());
        // The list of calls has not grown, so the text file was selected without asking for a
        // copy, and the preview is hidden.
        QCOMPARE(panel.handler.calls, QStringList({ "temp(a1)" }));
        QVERIFY(!panel.item(QStringLiteral("preview"))->isVisible());
        QVERIFY2(panel.warnings.isEmpty(), qPrintable(panel.warnings.join('\n')));
    }

    void attachmentsPreviewListsAndActs()
    {
        // This type is a picture by its kind, not a file, and it is previewed through a temporary
        // copy as well.
        Attachment picture(QStringLiteral("Holiday"), QStringLiteral("memo.jpg"), QStringLiteral("PictureMemo"), QStringLiteral("a1"));
        Attachment link(QStringLiteral("Site"), QStringLiteral("https://example.org"), QStringLiteral("URL"), QStringLiteral("a2"));
        Panel panel;
        QVERIFY(panel.load(QStringLiteral("NuAttachmentsPreview.qml")));
        panel.view->resize(680, 400);
        panel.view->show();
        panel.set(QStringLiteral("qtInputTitle"), QStringLiteral("Plan the trip"));
        panel.set(QStringLiteral("attachmentModel"), QVariant::fromValue(QList<QObject*>{ &picture, &link }));
        QCOMPARE(panel.item(QStringLiteral("title"))->property("text").toString(), QStringLiteral("Plan the trip"));
        QQuickItem* list = panel.item(QStringLiteral("attachmentList"));
        QTRY_COMPARE(list->property("count").toInt(), 2);

        panel.settle();
        QTest::mouseClick(panel.view, Qt::LeftButton, Qt::NoModifier, list->mapToScene(QPointF(60, 15)).toPoint());
        QCOMPARE(panel.handler.calls, QStringList({ "temp(a1)" }));
        QCOMPARE(panel.item(QStringLiteral("preview"))->property("source").toUrl(), QUrl(panel.handler.tempFile));

        QTest::mouseClick(panel.view, Qt::LeftButton, Qt::NoModifier, list->mapToScene(QPointF(60, 45)).toPoint());
        panel.click(panel.item(QStringLiteral("openButton")));
        panel.click(panel.item(QStringLiteral("deleteButton")));
        // Skips the request for the picture's copy. What remains shows that selecting the link
        // asked for no copy, and that both buttons act on the row selected last.
        QCOMPARE(panel.handler.calls.mid(1), QStringList({ "open(a2)", "remove(a2)" }));

        QVERIFY(QMetaObject::invokeMethod(panel.root(), "resetBrowserOnHide"));
        // No row is current after the reset, so the preview does not keep hold of an attachment
        // while its window is hidden.
        QCOMPARE(panel.root()->property("current").toInt(), -1);
        // An empty list after a display.
        panel.set(QStringLiteral("attachmentModel"), QVariant::fromValue(QList<QObject*>()));
        QTRY_COMPARE(list->property("count").toInt(), 0);

        // Resizing from the grip passes positions in the grip's own coordinates.
        QQuickItem* grip = panel.item(QStringLiteral("resizeGrip"));
        panel.settle();
        // The grip's own point (8,8) is turned into a position in the view for the mouse. The
        // panel reports it in grip coordinates again, so moving by (5,3) must arrive as (13,11).
        const QPoint press = grip->mapToScene(QPointF(8, 8)).toPoint();
        QTest::mousePress(panel.view, Qt::LeftButton, Qt::NoModifier, press);
        QTest::mouseMove(panel.view, press + QPoint(5, 3));
        QTest::mouseRelease(panel.view, Qt::LeftButton, Qt::NoModifier, press + QPoint(5, 3));
        QVERIFY2(panel.handler.calls.contains(QStringLiteral("startResizeTrigger(8,8)")), qPrintable(panel.handler.calls.join(' ')));
        QVERIFY2(panel.handler.calls.contains(QStringLiteral("resizeTrigger(13,11)")), qPrintable(panel.handler.calls.join(' ')));
        QVERIFY2(panel.warnings.isEmpty(), qPrintable(panel.warnings.join('\n')));
    }
};

MERIVON_TEST_MAIN(TestQmlPanels)
#include "tst_qmlpanels.moc"
