// The kinds the two bars' settings stand for, as the settings file holds them: the
// numbers the preferences page writes, none at all, and the numbers and texts it
// has no entry for (an older or a hand-edited file), which the pane and the menus
// have always read in their own way.
#include "storage/kyreschedulebarsetting.h"
#include "storage/kyreviewdatebarsetting.h"
#include "testenvironment.h"

#include <QSettings>

namespace {
// Stores the text as the settings file holds it; a null text stores nothing.
void store(const QString& key, const QString& text)
{
    QSettings settings;
    if (text.isNull())
        settings.remove(key);
    else
        settings.setValue(key, text);
    settings.sync();
}
} // namespace

class TestStoredBarKinds : public QObject
{
    Q_OBJECT
private slots:
    void init() { TestEnvironment::clearSettings(); }

    // Any number but the first two gives the long bar; a text that is no number, none.
    void reviewDateBar_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("layout");
        QTest::newRow("nothing stored") << QString() << int(KyReviewDateBarSetting::Long);
        QTest::newRow("off") << "0" << int(KyReviewDateBarSetting::NoBar);
        QTest::newRow("short") << "1" << int(KyReviewDateBarSetting::Short);
        QTest::newRow("long") << "2" << int(KyReviewDateBarSetting::Long);
        QTest::newRow("past the entries") << "3" << int(KyReviewDateBarSetting::Long);
        QTest::newRow("negative") << "-1" << int(KyReviewDateBarSetting::Long);
        QTest::newRow("no number") << "short" << int(KyReviewDateBarSetting::NoBar);
    }
    void reviewDateBar()
    {
        QFETCH(QString, stored);
        QFETCH(int, layout);
        store(KyReviewDateBarSetting::key(), stored);
        QCOMPARE(int(KyReviewDateBarSetting::stored()), layout);
    }

    // A number without an entry is kept: the pane shows a bar for it without hour
    // menus, and the View menu marks it only above NoBar.
    void rescheduleBar_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("type");
        QTest::newRow("nothing stored") << QString() << int(KyRescheduleBarSetting::WithHourMenus);
        QTest::newRow("off") << "0" << int(KyRescheduleBarSetting::NoBar);
        QTest::newRow("fixed time") << "1" << int(KyRescheduleBarSetting::AtFixedTime);
        QTest::newRow("hour menus") << "2" << int(KyRescheduleBarSetting::WithHourMenus);
        QTest::newRow("past the entries") << "3" << 3;
        QTest::newRow("negative") << "-1" << -1;
        QTest::newRow("no number") << "menus" << int(KyRescheduleBarSetting::NoBar);
    }
    void rescheduleBar()
    {
        QFETCH(QString, stored);
        QFETCH(int, type);
        store(KyRescheduleBarSetting::key(), stored);
        QCOMPARE(int(KyRescheduleBarSetting::stored()), type);
    }
};

MERIVON_TEST_GUILESS_MAIN(TestStoredBarKinds)
#include "tst_storedbarkinds.moc"
