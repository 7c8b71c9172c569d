// TEST_TIMEOUT: 300
// The exported page is valid HTML whatever a title holds: characters HTML does not
// allow in a page (controls other than its white space, noncharacters, lone
// surrogates) show as U+FFFD, the rest as written. One page holds every case; a
// browser reads it once.
#include "browserpage.h"
#include "testenvironment.h"

#include "output/kytasklisthtmlwriter.h"
#include "storage/kytaskcolumns.h"

#include <QFile>
#include <QStandardItemModel>
#include <QStringDecoder>
#include <QTemporaryDir>

namespace {

QString codes(std::initializer_list<char32_t> list)
{
    QString text;
    for (char32_t code : list) {
        if (QChar::requiresSurrogates(code)) {
            text += QChar(QChar::highSurrogate(code));
            text += QChar(QChar::lowSurrogate(code));
        } else {
            text += QChar(char16_t(code));
        }
    }
    return text;
}

// The characters the HTML standard names as parse errors in a page's text: controls
// other than tab, line feed, form feed and carriage return (NUL among them),
// noncharacters and surrogates.
bool refusedByHtml(char32_t code)
{
    if (code < 0x20)
        return code != 0x09 && code != 0x0A && code != 0x0C && code != 0x0D;
    if (code >= 0x7F && code <= 0x9F)
        return true;
    if (code >= 0xD800 && code <= 0xDFFF)
        return true;
    return (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE;
}

const QChar kReplacement(0xFFFD);

} // namespace

class TestKyTaskListHtmlWriter : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    QString m_path;
    QByteArray m_written;
    QString m_dom;
    QString m_domProblem;

    static QString title() { return QStringLiteral("Garden") + QChar(0x1B) + QStringLiteral(" list"); }

    struct Case
    {
        const char* tag;
        QString name;
        QString shown;
    };
    static QList<Case> cases()
    {
        const QString r = kReplacement;
        return {
            { "NUL", QStringLiteral("Dig") + QChar(0) + QStringLiteral("beds"), QStringLiteral("Dig") + r + QStringLiteral("beds") },
            { "escape sequences", codes({ 0x1B }) + QStringLiteral("[1mBold") + codes({ 0x1B }) + QStringLiteral("[0m"),
              r + QStringLiteral("[1mBold") + r + QStringLiteral("[0m") },
            { "other C0 controls",
              QStringLiteral("a") + codes({ 0x01 }) + QStringLiteral("b") + codes({ 0x08 }) + QStringLiteral("c")
                  + codes({ 0x0B }) + QStringLiteral("d") + codes({ 0x1F }) + QStringLiteral("e"),
              QStringLiteral("a%1b%1c%1d%1e").arg(r) },
            { "DEL and C1 controls",
              QStringLiteral("a") + codes({ 0x7F }) + QStringLiteral("b") + codes({ 0x85 }) + QStringLiteral("c")
                  + codes({ 0x9B }) + QStringLiteral("d"),
              QStringLiteral("a%1b%1c%1d").arg(r) },
            { "noncharacters",
              QStringLiteral("a") + codes({ 0xFFFE }) + QStringLiteral("b") + codes({ 0xFDD0 }) + QStringLiteral("c")
                  + codes({ 0x1FFFF }) + QStringLiteral("d") + codes({ 0x10FFFF }),
              QStringLiteral("a%1b%1c%1d%1").arg(r) },
            { "lone surrogates",
              QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDC00) + QStringLiteral("c") + QChar(0xDBFF),
              QStringLiteral("a%1b%1c%1").arg(r) },
            // What HTML allows stays as written.
            { "white space HTML allows", QStringLiteral("a\tb\nc") + codes({ 0x0C }) + QStringLiteral("d"),
              QStringLiteral("a\tb\nc") + codes({ 0x0C }) + QStringLiteral("d") },
            { "beyond the basic plane", QStringLiteral("Plant ") + codes({ 0x1F331 }) + QStringLiteral(" seeds"),
              QStringLiteral("Plant ") + codes({ 0x1F331 }) + QStringLiteral(" seeds") },
            { "markup and marks", QStringLiteral("<b>K\u00f6ln</b> & ") + codes({ 0xFEFF, 0x200B }) + QStringLiteral("co"),
              QStringLiteral("&lt;b&gt;K\u00f6ln&lt;/b&gt; &amp; ") + codes({ 0xFEFF, 0x200B }) + QStringLiteral("co") },
        };
    }

private slots:
    // The page of every case, written as the export writes it, and what a browser makes of it.
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QStandardItemModel model(0, KyTaskColumns::TaskColumnCount);
        for (const Case& each : cases()) {
            QList<QStandardItem*> row;
            for (int column = 0; column < KyTaskColumns::TaskColumnCount; ++column)
                row << new QStandardItem(column == KyTaskColumns::ColName ? each.name : QString());
            model.appendRow(row);
        }
        m_path = m_folder.filePath(QStringLiteral("list.html"));
        QString error;
        QVERIFY2(KyTaskListHtmlWriter::writeFile(m_path, KyTaskListHtmlWriter(&model).composeDocument(title()), &error),
                 qPrintable(error));
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_written = file.readAll();
        m_dom = BrowserPage::dom(m_path, &m_domProblem);
    }

    // Every character of the file is one HTML allows, and the file is UTF-8 throughout.
    void pageHoldsOnlyWhatHtmlAllows()
    {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(m_written);
        QVERIFY(!utf8.hasError());
        const QList<uint> decoded = text.toUcs4();
        for (qsizetype i = 0; i < decoded.size(); ++i) {
            QVERIFY2(!refusedByHtml(decoded.at(i)),
                     qPrintable(QStringLiteral("U+%1 at character %2").arg(decoded.at(i), 4, 16, QLatin1Char('0')).arg(i)));
        }
    }

    void browserShowsEachTitle_data()
    {
        QTest::addColumn<QString>("shown");
        for (const Case& each : cases())
            QTest::newRow(each.tag) << each.shown;
    }
    void browserShowsEachTitle()
    {
        QFETCH(QString, shown);
        QVERIFY2(m_domProblem.isEmpty(), qPrintable(m_domProblem));
        QVERIFY2(m_dom.contains(QStringLiteral("<td>") + shown + QStringLiteral("</td>")), qPrintable(m_dom));
    }

    void browserShowsTheTitle()
    {
        QVERIFY2(m_domProblem.isEmpty(), qPrintable(m_domProblem));
        QVERIFY2(m_dom.contains(QStringLiteral("<title>Garden") + kReplacement + QStringLiteral(" list</title>")),
                 qPrintable(m_dom));
    }
};

MERIVON_TEST_MAIN(TestKyTaskListHtmlWriter)
#include "tst_kytasklisthtmlwriter.moc"
