/*
 * Makes a database for one test, either an SQLite file in a temporary folder or a PostgreSQL
 * database copied from a template, and opens it as MASTER. open() closes what was open before,
 * then writes the connection into QSettings before it hands over to DBHandler. The template is
 * built on first use, shared by later PostgreSQL databases of the process and dropped when the
 * application object goes. Failures return false and leave the reason for errorText(). close()
 * takes things down in a fixed order: MASTER, the list threads, the PostgreSQL database, then the
 * folder.
 */
#include "testdatabase.h"

#include "testenvironment.h"

#include "models/tasklistthreads.h"
#include "storage/dbhandler.h"
#include "storage/kysqlrunner.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest/QtTest>

namespace {
// Raised for each PostgreSQL database tried, so that connection and database names differ within
// one process.
int s_counter = 0;

// Empty when PGHOST is not set, which openPostgres() reports as PostgreSQL not being available.
QString pgHost()
{
    return qEnvironmentVariable("PGHOST");
}

QString pgUser()
{
    const QString user = qEnvironmentVariable("PGUSER");
    return user.isEmpty() ? QStringLiteral("postgres") : user;
}

QString pgAdminDatabase()
{
    const QString name = qEnvironmentVariable("PGDATABASE");
    return name.isEmpty() ? QStringLiteral("postgres") : name;
}
// The schema is loaded once per test program, into a database each test's database is
// copied from: loading it takes as long as making the database, for every data row.
QString s_schemaTemplate;

// Runs when the application object is destroyed, and at once when loading the schema fails. It
// opens a connection of its own because no test's admin connection need exist by then.
void dropSchemaTemplate()
{
    const QString name = QStringLiteral("TESTDB_TEMPLATE_DROP");
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        admin.setHostName(pgHost());
        admin.setUserName(pgUser());
        admin.setDatabaseName(pgAdminDatabase());
        if (admin.open())
            QSqlQuery(admin).exec(QStringLiteral("drop database if exists %1 with (force)").arg(s_schemaTemplate));
        admin.close();
    }
    // Qt wants no QSqlDatabase or QSqlQuery left on a connection when it is removed. That is why
    // the handles here, and in the functions below, live in an inner block that ends first.
    QSqlDatabase::removeDatabase(name);
    s_schemaTemplate.clear();
}

// The name of the database that holds the schema and fixed rows and nothing else, made
// on the first call; empty, with the reason in *error, when it cannot be made.
QString schemaTemplate(QSqlDatabase admin, QString* error)
{
    // The name is stored only once the database exists, so after a failed create the next call
    // tries again.
    if (!s_schemaTemplate.isEmpty())
        return s_schemaTemplate;
    const QString name = QStringLiteral("merivon_schema_%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QRandomGenerator::global()->bounded(1000000));
    QSqlQuery create(admin);
    if (!create.exec(QStringLiteral("create database %1").arg(name))) {
        *error = QStringLiteral("PostgreSQL: cannot create a test database: %1").arg(create.lastError().text());
        return QString();
    }
    // Set before the schema is loaded: dropSchemaTemplate() takes the name from here, and each
    // failure below relies on it to remove the half-made database.
    s_schemaTemplate = name;
    qAddPostRoutine(dropSchemaTemplate);
    QFile schemaFile(QStringLiteral(MERIVON_PG_SCHEMA));
    if (!schemaFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("PostgreSQL schema file %1 cannot be read").arg(schemaFile.fileName());
        dropSchemaTemplate();
        return QString();
    }
    const QStringList statements = TestDatabase::splitSqlScript(QString::fromUtf8(schemaFile.readAll()));
    const QString loader = QStringLiteral("TESTDB_TEMPLATE_LOAD");
    bool loaded = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), loader);
        db.setHostName(pgHost());
        db.setUserName(pgUser());
        db.setDatabaseName(name);
        if (!db.open()) {
            *error = QStringLiteral("PostgreSQL: cannot open the test database: %1").arg(db.lastError().text());
            loaded = false;
        }
        // Statements run one by one in script order and stop at the first that fails, so the error
        // names the statement at fault and not one that merely depended on it.
        for (int i = 0; loaded && i < statements.size(); ++i) {
            QSqlQuery query(db);
            if (!query.exec(statements.at(i))) {
                *error = QStringLiteral("PostgreSQL: schema statement failed: %1\n%2")
                             .arg(query.lastError().text(), statements.at(i));
                loaded = false;
            }
        }
        // PostgreSQL refuses to copy a template while another session is connected to it, so this
        // connection must be gone before openPostgres() runs its "create database ... template".
        db.close();
    }
    QSqlDatabase::removeDatabase(loader);
    if (!loaded) {
        dropSchemaTemplate();
        return QString();
    }
    return name;
}
} // namespace

TestDatabase::TestDatabase() = default;

TestDatabase::~TestDatabase()
{
    close();
}

// Call it from a test's _data function. Each row is named after its driver, so one can be picked
// on the command line, as in "foo:sqlite".
void TestDatabase::addDriverColumn()
{
    QTest::addColumn<QString>("driver");
    for (const QString& driver : drivers())
        QTest::newRow(qPrintable(driver)) << driver;
}

QStringList TestDatabase::drivers()
{
    return { QStringLiteral("sqlite"), QStringLiteral("postgres") };
}

QString TestDatabase::currentDriver()
{
    // Fails the test with "Requested testdata 'driver' not available" when there is no such column.
    return *static_cast<QString*>(QTest::qData("driver", qMetaTypeId<QString>()));
}

// Looks MASTER up by name on each call. Let the returned handle go before the TestDatabase closes,
// since close() removes the connection.
QSqlDatabase TestDatabase::db() const
{
    return QSqlDatabase::database(DBHandler::masterConnectionName());
}

QString TestDatabase::errorText() const
{
    return m_error;
}

QString TestDatabase::driver() const
{
    return m_driver;
}

QString TestDatabase::postgresDatabaseName() const
{
    return m_pgDatabase;
}

// Connects to the test's own database, as "drop owned" reaches only objects in the current one. It
// has to come first: PostgreSQL will not drop a role that still owns something or holds grants.
// The role name goes into both statements as given, so one that needs quoting must bring its
// quotes.
void TestDatabase::dropRole(const QString& role) const
{
    const QString name = QStringLiteral("TESTDB_DROPROLE");
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        admin.setHostName(pgHost());
        admin.setUserName(pgUser());
        admin.setDatabaseName(m_pgDatabase);
        if (admin.open()) {
            QSqlQuery(admin).exec(QStringLiteral("drop owned by %1").arg(role));
            QSqlQuery(admin).exec(QStringLiteral("drop role %1").arg(role));
            admin.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
}

QString TestDatabase::sqliteFilePath() const
{
    return m_sqlitePath;
}

bool TestDatabase::open(const QString& driver)
{
    // An object can be opened again, on the other driver too: whatever the previous call made is
    // taken down before the new state is set.
    close();
    m_driver = driver;
    m_error.clear();
    // The program finds its database through the settings: in a home shared with
    // another run of the test (a second zone beside it), either could open the other's.
    if (!TestEnvironment::instance()) {
        m_error = QStringLiteral("TestDatabase: the test has no home of its own "
                                 "(start it with MERIVON_TEST_MAIN)");
        return false;
    }
    if (driver == QLatin1String("sqlite"))
        return openSQLite();
    if (driver == QLatin1String("postgres"))
        return openPostgres();
    m_error = QStringLiteral("TestDatabase: unknown driver \"%1\"").arg(driver);
    return false;
}

// Picks a path in a new folder and creates no file there itself; the folder and all in it go when
// close() deletes m_dir.
bool TestDatabase::openSQLite()
{
    m_dir = new QTemporaryDir();
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("TestDatabase: cannot make a temporary folder");
        return false;
    }
    m_sqlitePath = m_dir->filePath(QStringLiteral("merivon.mvl"));
    {
        QSettings settings;
        // The selection is 0 for SQLite and 1 in openPostgres(). For SQLite the address and the
        // database name both hold the file path.
        settings.setValue(QStringLiteral("prefDBDatabaseSelection"), 0);
        settings.setValue(QStringLiteral("prefDBServerAddress"), m_sqlitePath);
        settings.setValue(QStringLiteral("prefDBDatabaseName"), m_sqlitePath);
        settings.setValue(QStringLiteral("prefDBLoginUser"), QStringLiteral("nu1"));
        settings.sync();
    }
    return openMaster();
}

// Goes from the cheap checks to the costly ones: host, driver, server, template, copy. The
// settings are written last, so they never name a database that could not be made.
bool TestDatabase::openPostgres()
{
    const QString host = pgHost();
    if (host.isEmpty()) {
        m_error = QStringLiteral("PostgreSQL is not available: PGHOST is not set (run the tests with scripts/test)");
        return false;
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        m_error = QStringLiteral("PostgreSQL driver QPSQL is not installed (libqt6sql6-psql)");
        return false;
    }
    ++s_counter;
    m_adminConnection = QStringLiteral("TESTDB_ADMIN_%1").arg(s_counter);
    // The third database of process 4242 with the random number 17 is "merivon_t_4242_3_17", and
    // its admin connection is "TESTDB_ADMIN_3". The random part keeps it apart from a database
    // left by an earlier process with the same id.
    m_pgDatabase = QStringLiteral("merivon_t_%1_%2_%3")
                       .arg(QCoreApplication::applicationPid())
                       .arg(s_counter)
                       .arg(QRandomGenerator::global()->bounded(1000000));

    {
        // This connection stays open after the block, because close() drops the test database
        // through it: PostgreSQL cannot drop the database a session is itself connected to.
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_adminConnection);
        admin.setHostName(host);
        admin.setUserName(pgUser());
        admin.setDatabaseName(pgAdminDatabase());
        if (!admin.open()) {
            m_error = QStringLiteral("PostgreSQL server at PGHOST=%1 is not reachable: %2")
                          .arg(host, admin.lastError().text());
            // With the name cleared, close() has no database to drop, but it still removes the
            // admin connection, whose name is kept.
            m_pgDatabase.clear();
            return false;
        }
        const QString schema = schemaTemplate(admin, &m_error);
        if (schema.isEmpty()) {
            m_pgDatabase.clear();
            return false;
        }
        QSqlQuery create(admin);
        // The names are made here from digits and letters only.
        if (!create.exec(QStringLiteral("create database %1 template %2").arg(m_pgDatabase, schema))) {
            m_error = QStringLiteral("PostgreSQL: cannot create a test database: %1").arg(create.lastError().text());
            m_pgDatabase.clear();
            return false;
        }
    }

    {
        QSettings settings;
        settings.setValue(QStringLiteral("prefDBDatabaseSelection"), 1);
        settings.setValue(QStringLiteral("prefDBServerAddress"), host);
        settings.setValue(QStringLiteral("prefDBDatabaseName"), m_pgDatabase);
        settings.setValue(QStringLiteral("prefDBLoginUser"), pgUser());
        settings.sync();
    }
    return openMaster();
}

// The handler is local to this call. The connection outlives it under the MASTER name, which is
// how db() and close() find it.
bool TestDatabase::openMaster()
{
    DBHandler handler;
    if (!handler.createAndOpenMasterDBConnection()) {
        m_error = QStringLiteral("%1: DBHandler could not open MASTER: %2")
                      .arg(m_driver == QLatin1String("postgres") ? QStringLiteral("PostgreSQL")
                                                                 : QStringLiteral("SQLite"),
                           handler.lastErrorText());
        return false;
    }
    return true;
}

// Each step looks at its own state first, so this also works on an object never opened, opened
// halfway or already closed. open() and the destructor both depend on that.
void TestDatabase::close()
{
    // MASTER goes first, as it goes when the program refuses a file: nothing a list left
    // to a thread (rows and decorations being freed) may hold it.
    const QString master = DBHandler::masterConnectionName();
    KySqlRunner::forgetConnection(master);
    if (QSqlDatabase::contains(master)) {
        {
            // The false keeps Qt from opening a closed connection just to close it again.
            QSqlDatabase db = QSqlDatabase::database(master, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(master);
    }
    // Lists read on connections of their own end before the database goes.
    TaskListThreads::pool()->waitForDone();
    if (!m_adminConnection.isEmpty()) {
        {
            QSqlDatabase admin = QSqlDatabase::database(m_adminConnection, false);
            // If the admin connection has been lost, it is opened once more so that the database
            // does not stay behind on the server.
            if (!m_pgDatabase.isEmpty() && (admin.isOpen() || admin.open())) {
                QSqlQuery drop(admin);
                // "with (force)" ends sessions still connected to the database; without it a
                // single one would make the drop fail.
                drop.exec(QStringLiteral("drop database if exists %1 with (force)").arg(m_pgDatabase));
            }
            admin.close();
        }
        QSqlDatabase::removeDatabase(m_adminConnection);
        m_adminConnection.clear();
    }
    m_pgDatabase.clear();
    delete m_dir;
    m_dir = nullptr;
    m_sqlitePath.clear();
}

// Copies the script character by character into current and cuts at each semicolon outside quotes.
// For example, "select 1; -- one;" followed on the next line by "select ';';" gives "select 1" and
// "select ';'". Function bodies must be quoted with plain $$, since a tagged form such as $body$
// is not recognised and would be cut at its semicolons.
QStringList TestDatabase::splitSqlScript(const QString& script)
{
    QStringList statements;
    QString current;
    bool inQuote = false;
    for (int i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        if (!inQuote && c == QLatin1Char('-') && i + 1 < script.size() && script.at(i + 1) == QLatin1Char('-')) {
            // Stops on the line's end, which the outer loop then steps over. The newline added
            // below stands in for it, so words on either side of a comment stay apart.
            while (i < script.size() && script.at(i) != QLatin1Char('\n'))
                ++i;
            current += QLatin1Char('\n');
            continue;
        }
        if (!inQuote && c == QLatin1Char('$') && i + 1 < script.size() && script.at(i + 1) == QLatin1Char('$')) {
            // A $$-quoted function body: its semicolons and quotes are its own.
            const int end = script.indexOf(QStringLiteral("$$"), i + 2);
            // A body that is never closed runs to the end of the script. Setting i to stop - 1
            // lets the loop's own step land just behind the closing $$.
            const int stop = end < 0 ? script.size() : end + 2;
            current += script.mid(i, stop - i);
            i = stop - 1;
            continue;
        }
        if (c == QLatin1Char('\''))
            inQuote = !inQuote;   // a doubled quote toggles twice
        if (!inQuote && c == QLatin1Char(';')) {
            // Empty pieces are dropped, so ";;" or a semicolon after nothing but comments adds no
            // statement.
            if (!current.trimmed().isEmpty())
                statements << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    // The last statement needs no semicolon.
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}
