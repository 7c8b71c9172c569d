/*
 * Fills a database with a fixed set of demo projects, contexts, tasks, links and one attachment,
 * and leads the user to the tutorial page. createDatabaseEntries is the interactive path: it
 * checks for existing entries, calls createTutorial, and shows the outcome. createTutorial writes
 * the tables below through one TutorialWriter transaction and leaves the reason for a failure in
 * m_errorText. The tables refer to each other by uid, so a changed uid has to be changed wherever
 * it is used.
 */
#include "output/kytutorialmanager.h"

#include <QDesktopServices>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include "models/tutorialwriter.h"
#include "widgets/kyalert.h"

namespace {

// The closing slash matters: the page addresses are made by appending a bare word. The address
// also serves as the demo attachment.
const char* const kHomePage = "https://calverin.example/merivon/";

// A null parent marks a top-level context; otherwise it is the uid of another row in kContexts.
struct DemoContext
{
    const char* uid;
    const char* parent;
    const char* subject;
};

// Children stand before their parents in places; the references are plain uids.
const DemoContext kContexts[] = {
    { "DEMOCONTEXT005", "DEMOCONTEXT002", "At Home" },
    { "DEMOCONTEXT006", "DEMOCONTEXT002", "At Work" },
    { "DEMOCONTEXT007", "DEMOCONTEXT002", "At Phone" },
    { "DEMOCONTEXT001", nullptr, "People" },
    { "DEMOCONTEXT002", nullptr, "Locations" },
    { "DEMOCONTEXT008", "DEMOCONTEXT001", "Myself" },
    { "DEMOCONTEXT009", "DEMOCONTEXT001", "Spouse" },
    { "DEMOCONTEXT003", nullptr, "Situation" },
    { "DEMOCONTEXT010", "DEMOCONTEXT003", "Board Meeting" },
    { "DEMOCONTEXT011", "DEMOCONTEXT003", "Anniversary" },
    { "DEMOCONTEXT012", "DEMOCONTEXT004", "Merivon Basics" },
    { "DEMOCONTEXT004", nullptr, "Filing Categories" },
    { "DEMOCONTEXT013", "DEMOCONTEXT004", "Merivon More" },
};

// The name is stored as written here, while the note is marked for translation and looked up when
// the task is created. The project is either "GLOBAL INBOX", which is not created here, or one of
// the two demo projects.
struct DemoTask
{
    const char* uid;
    const char* project;
    const char* name;
    int priority;
    int flagged;
    const char* note;
};

// Rows are written in this order. DEMO010 has to stay ahead of DEMO006, its sub-task, for the
// parent to be written first.
const DemoTask kTasks[] = {
    { "DEMO001", "GLOBAL INBOX", "Double-Click the Task-Title to start Editing", 3, 0,
      QT_TRANSLATE_NOOP("KyTutorialManager",
                        "Double-click a task's title, or select it and press Return, to edit it in place. The check "
                        "box, the priority dots and the flag work at once: click the check box to complete the "
                        "task, the flag to flag it and the dots to set its priority. Ctrl+Return ends editing.") },
    { "DEMO002", "GLOBAL INBOX", "Important Shortcut: Command + / Ctrl + to add an item", 2, 1,
      QT_TRANSLATE_NOOP("KyTutorialManager",
                        "Add a task with the Add Action button above the list, or press Ctrl and + wherever you "
                        "are. The new task lands in the list you are looking at.") },
    { "DEMO003", "GLOBAL INBOX", "Assign Review Dates (Reminders) to your actions", 1, 1,
      QT_TRANSLATE_NOOP("KyTutorialManager",
                        "Give a task a next review date and it comes back to you in Review Next Steps on that day. "
                        "Pick the date with the calendar button of the date field, or just type it.") },
    { "DEMO007", "GLOBAL INBOX", "Projects", 1, 0,
      QT_TRANSLATE_NOOP("KyTutorialManager",
                        "The projects section of the library holds your projects. Create them, nest them, give "
                        "them their settings and move tasks between them by dragging. Each task belongs to one "
                        "project.") },
    { "DEMO011", "GLOBAL INBOX", "Contexts", 0, 0,
      QT_TRANSLATE_NOOP("KyTutorialManager",
                        "Contexts are the people, places and situations a task needs. Create and nest them in the "
                        "library, then assign them by dragging a task onto a context or by typing in the task's "
                        "context field.") },
    { "DEMO004", "DEMOPROJECT001", "Welcome to your first Project", 3, 0,
      QT_TRANSLATE_NOOP("KyTutorialManager",
                        "This is a project. Create further projects with Ctrl+Shift+N.") },
    { "DEMO005", "DEMOPROJECT001", "Adding Web Links to your Task List", 2, 0,
      QT_TRANSLATE_NOOP("KyTutorialManager",
                        "Drop a link from your web browser on a project: it becomes a task with the link "
                        "attached.") },
    { "DEMO008", "DEMOPROJECT001", "Integrated Prevew for Web Links and Images", 2, 0,
      QT_TRANSLATE_NOOP("KyTutorialManager",
                        "Open the attachment preview from the Window menu, or press the space bar, to look at a "
                        "task's links and pictures without leaving Merivon.") },
    { "DEMO009", "DEMOPROJECT001", "Adding Images to your Task List", 1, 0,
      QT_TRANSLATE_NOOP("KyTutorialManager",
                        "Drop an image file on a project to make a task that carries the picture.") },
    { "DEMO010", "DEMOPROJECT002", "Creating Subtasks", 1, 0,
      QT_TRANSLATE_NOOP("KyTutorialManager",
                        "Drop a task on another task to make it a sub-task of that task.") },
    { "DEMO006", "DEMOPROJECT002", "Subtasks are displayed intended", 1, 0,
      QT_TRANSLATE_NOOP("KyTutorialManager",
                        "Sub-tasks may have sub-tasks of their own, as many levels as you like; each level is "
                        "shown further indented.") },
};

// Ties a task to a context; uid names the link itself, while the other two must match rows of
// kTasks and kContexts.
struct DemoLink
{
    const char* uid;
    const char* task;
    const char* context;
};

// Three tasks go to DEMOCONTEXT012 and five to DEMOCONTEXT013. DEMO004, DEMO005 and DEMO007 have
// no context.
const DemoLink kLinks[] = {
    { "DEMOITEMCONTEXT001", "DEMO002", "DEMOCONTEXT012" }, { "DEMOITEMCONTEXT002", "DEMO003", "DEMOCONTEXT012" },
    { "DEMOITEMCONTEXT003", "DEMO001", "DEMOCONTEXT012" }, { "DEMOITEMCONTEXT004", "DEMO008", "DEMOCONTEXT013" },
    { "DEMOITEMCONTEXT005", "DEMO009", "DEMOCONTEXT013" }, { "DEMOITEMCONTEXT006", "DEMO011", "DEMOCONTEXT013" },
    { "DEMOITEMCONTEXT007", "DEMO006", "DEMOCONTEXT013" }, { "DEMOITEMCONTEXT008", "DEMO010", "DEMOCONTEXT013" },
};

// A null pointer gives a null QVariant that still has the string type, which keeps "no value"
// apart from empty text.
QVariant textOrNull(const char* text)
{
    return text ? QVariant(QString::fromUtf8(text)) : QVariant(QMetaType(QMetaType::QString));
}

} // namespace

KyTutorialManager::KyTutorialManager(QObject* parent)
    : QObject(parent)
{
}

QString KyTutorialManager::tutorialPageAddress()
{
    return QString::fromLatin1(kHomePage) + QStringLiteral("tutorial");
}

QString KyTutorialManager::supportPageAddress()
{
    return QString::fromLatin1(kHomePage) + QStringLiteral("support");
}

// Asks a new TutorialWriter on each call, so no answer is remembered and a later call can see
// entries made in the meantime.
bool KyTutorialManager::checkForTutorialEntries(int unused)
{
    Q_UNUSED(unused)
    return TutorialWriter().hasEntries();
}

// Answers true only when the whole set was written. A false answer leaves its reason in
// m_errorText, which the next call clears first.
bool KyTutorialManager::createTutorial(int unused)
{
    Q_UNUSED(unused)
    m_errorText.clear();
    TutorialWriter writer;
    bool alreadyThere = false;
    const bool written = writer.transaction([&]() -> bool {
        // Checked again inside the transaction: another window may have just made it.
        if (writer.hasEntries()) {
            // Existing entries and a failed write both leave the transaction with false; this flag
            // lets the code after it tell them apart.
            alreadyThere = true;
            return false;
        }
        for (const char* const project : { "DEMOPROJECT001", "DEMOPROJECT002" }) {
            // Compared as QByteArray, since == on two char pointers would compare addresses
            // instead of text.
            const bool first = QByteArray(project) == "DEMOPROJECT001";
            if (!writer.addProject(QString::fromLatin1(project),
                                   first ? QStringLiteral("Tutorial I (Basics)") : QStringLiteral("Tutorial II (Subtasks)"),
                                   1))
                return false;
        }
        // Table order means a child can be written before its parent: DEMOCONTEXT005 goes in while
        // DEMOCONTEXT002 is still to come. addContext therefore gets parent uids that have no row
        // yet.
        for (const DemoContext& context : kContexts) {
            if (!writer.addContext(QString::fromLatin1(context.uid), textOrNull(context.parent),
                                   QString::fromLatin1(context.subject)))
                return false;
        }
        for (const DemoTask& task : kTasks) {
            // This flag also decides other fields: DEMO011 gets type 0 and a null location, while
            // the other tasks have a null type and no creation time.
            const bool dated = QByteArray(task.uid) == "DEMO011";   // the one task with a creation time
            // DEMO006 becomes the child of DEMO010; the other tasks get a null parent.
            const bool subtask = QByteArray(task.uid) == "DEMO006";
            TutorialWriter::Task row;
            row.uid = QString::fromLatin1(task.uid);
            row.project = QString::fromLatin1(task.project);
            // Read as Latin-1, so names in the table must stay plain ASCII; an accented letter in
            // a UTF-8 source would turn into two wrong characters.
            row.name = QString::fromLatin1(task.name);
            row.priority = task.priority;
            row.flagged = task.flagged;
            row.location = dated ? textOrNull(nullptr) : QVariant(QString(QLatin1String("")));
            row.url = QString(QLatin1String(""));
            // Finds the translation only while the context given to QT_TRANSLATE_NOOP in the table
            // equals this class's name.
            row.comment = tr(task.note);
            row.taskType = dated ? QVariant(0) : QVariant(QMetaType(QMetaType::Int));
            row.created = textOrNull(dated ? "2011-06-08 06:05:54 +0000" : nullptr);
            row.parent = textOrNull(subtask ? "DEMO010" : nullptr);
            if (!writer.addTask(row))
                return false;
        }
        for (const DemoLink& link : kLinks) {
            if (!writer.addLink(QString::fromLatin1(link.uid), QString::fromLatin1(link.task),
                                QString::fromLatin1(link.context)))
                return false;
        }
        // The last write decides the result of the transaction body, so a failed attachment fails
        // the whole set.
        return writer.addAttachment(QStringLiteral("DEMOITEMATTACHMENT001"), QStringLiteral("DEMO008"),
                                    QString::fromLatin1(kHomePage), QStringLiteral("URL"));
    });
    if (!written) {
        m_errorText = alreadyThere ? tr("The tutorial entries are already in this database.")
                                   : writer.lastErrorText();
        return false;
    }
    // Sent only after transaction() has reported success, so receivers are not told about entries
    // that failed to be written.
    emit tutorialEntriesCreated();
    return true;
}

void KyTutorialManager::createDatabaseEntries(QWidget* parent, int tutorial)
{
    Q_UNUSED(tutorial)
    const auto exists = [parent] {
        KyAlert::show(parent, tr("Tutorial entries already exist"),
                      tr("The tutorial entries cannot be created in a database more than once. There are already "
                         "entries in this database from the tutorial. To start it again you have to create a new "
                         "database (Preferences > Storage)."),
                      tr("Close"));
    };
    // Spares the user a failed attempt in the usual case. createTutorial repeats the check inside
    // its transaction.
    if (checkForTutorialEntries()) {
        exists();
        return;
    }
    if (!createTutorial()) {
        // Another window may have made the entries after the first check. The user then gets the
        // same notice as above instead of an error.
        if (checkForTutorialEntries()) {
            exists();
            return;
        }
        // m_errorText still holds the reason from createTutorial, because the check in between
        // does not touch it.
        KyAlert::show(parent, tr("The tutorial entries could not be created"),
                      tr("Nothing was written: %1").arg(m_errorText), tr("Close"));
        return;
    }
    const int answer = KyAlert::show(parent, tr("Tutorial entries created"),
                                     tr("The tutorial entries have been created in the Merivon database. To start "
                                        "the tutorial click on 'Tutorial' below or select it from the Help menu at "
                                        "any time."),
                                     tr("Tutorial"), tr("Close"));
    // Relies on 1 standing for the first button, "Tutorial". The order of the two labels and this
    // number belong together.
    if (answer == 1)
        openTutorial(0);
}

void KyTutorialManager::openTutorial(int page)
{
    // Page 0 is the tutorial; any other number opens the support page.
    QDesktopServices::openUrl(QUrl(page == 0 ? tutorialPageAddress() : supportPageAddress()));
}
