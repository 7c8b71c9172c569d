// TEST_ZONES: UTC Europe/Berlin Asia/Kolkata America/New_York
#include "storage/kyhelper.h"
#include "testenvironment.h"

// Pins down how KyHelper handles durations stored as "days:hours:minutes": reading the three
// values, showing them in a short and a long form, and turning typed text back into the stored
// form. Failures are reported through an optional error text.
class TestDurations : public QObject
{
    Q_OBJECT
private slots:
    void readsTheThreeValues_data()
    {
        QTest::addColumn<QString>("duration");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        QTest::newRow("D:H:M") << "2:3:30" << 2 << 3 << 30;
        // Values are returned as written: 27 hours do not become a day and 3 hours, nor 90 minutes
        // an hour and a half.
        QTest::newRow("not normalised") << "0:27:90" << 0 << 27 << 90;
        QTest::newRow("H:M") << "1:30" << 0 << 1 << 30;
        QTest::newRow("comma hours") << "1,5" << 0 << 1 << 30;
        QTest::newRow("point hours") << "1.5" << 0 << 1 << 30;
        QTest::newRow("quarter") << "1.25" << 0 << 1 << 15;
        // 0.333 of an hour is 19.98 minutes, and the expected 19 shows that the rest is cut off,
        // not rounded up to 20.
        QTest::newRow("2.333") << "2.333" << 0 << 2 << 19;
        QTest::newRow("1.1") << "1.1" << 0 << 1 << 6;
        // With a second point the text is not a decimal number; the hour before the first point
        // still counts, the rest does not.
        QTest::newRow("two points") << "1.5.2" << 0 << 1 << 0;
        QTest::newRow("bare number is hours") << "3" << 0 << 3 << 0;
        QTest::newRow("empty") << "" << 0 << 0 << 0;
        QTest::newRow("words") << "soon" << 0 << 0 << 0;
        // More than three parts make the whole text unreadable, while in the next row a bad part
        // counts as 0 and the good one keeps its value.
        QTest::newRow("four parts") << "1:2:3:4" << 0 << 0 << 0;
        QTest::newRow("unreadable part") << "x:2:y" << 0 << 2 << 0;
    }

    void readsTheThreeValues()
    {
        QFETCH(QString, duration);
        // QTEST compares the result with the column of that name in the current data row.
        QTEST(KyHelper::daysFromDurationString(duration), "days");
        QTEST(KyHelper::hoursFromDurationString(duration), "hours");
        QTEST(KyHelper::minutesFromDurationString(duration), "minutes");
    }

    void readableForms_data()
    {
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("shortForm");
        QTest::addColumn<QString>("longForm");
        QTest::newRow("all three") << "2:3:30" << "2d 03:30h" << "2 days, 3 hours, 30 minutes";
        // The blank after "2d" stays even when no clock part follows. typedDurations() has a row
        // for the same text, so it can be read back.
        QTest::newRow("days only") << "2:0:0" << "2d " << "2 days";
        QTest::newRow("minutes only") << "0:0:45" << "00:45h" << "45 minutes";
        QTest::newRow("hours only") << "0:2:0" << "02:00h" << "2 hours";
        QTest::newRow("plural always") << "1:1:1" << "1d 01:01h" << "1 days, 1 hours, 1 minutes";
        // Hours are not turned into days: 90 stays 90 and does not become 3 days and 18 hours.
        QTest::newRow("nothing carried") << "0:90:0" << "90:00h" << "90 hours";
        QTest::newRow("zero") << "0:0:0" << "" << "";
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("negative") << "-1:-2:-3" << "" << "";
        QTest::newRow("H:M") << "1:30" << "01:30h" << "1 hours, 30 minutes";
        QTest::newRow("decimal comma") << "1,5" << "01:30h" << "1 hours, 30 minutes";
        QTest::newRow("decimal point") << "1.5" << "01:30h" << "1 hours, 30 minutes";
    }

    void readableForms()
    {
        QFETCH(QString, duration);
        QTEST(KyHelper::readableStringFromDurationString(duration, true), "shortForm");
        QTEST(KyHelper::readableStringFromDurationString(duration, false), "longForm");
    }

    void typedDurations_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("duration");
        QTest::newRow("short form") << "2d 03:30h" << "2:3:30";
        QTest::newRow("days with blank") << "2d " << "2:0:0";
        QTest::newRow("clock") << "03:30h" << "0:3:30";
        QTest::newRow("clock without h") << "3:30" << "0:3:30";
        QTest::newRow("hours") << "3h" << "0:3:0";
        QTest::newRow("bare hours") << "3" << "0:3:0";
        // A later value for the same unit replaces the earlier one, so the result is 2 days, not
        // the sum of 3.
        QTest::newRow("later token wins") << "1d 2d" << "2:0:0";
        // Two colons mean the stored form with days first, whereas one colon, as in "3:30", means
        // hours and minutes.
        QTest::newRow("stored form") << "2:3:30" << "2:3:30";
        QTest::newRow("empty") << "" << "0:0:0";
        QTest::newRow("trailing blank kept") << "1:30h " << "0:1:30";
        QTest::newRow("blanks between") << "1d  2h" << "1:2:0";
        QTest::newRow("minutes") << "45m" << "0:0:45";
        QTest::newRow("hours and minutes") << "2h 15min" << "0:2:15";
        QTest::newRow("decimal hours") << "1.5h" << "0:1:30";
        QTest::newRow("decimal comma") << "1,5" << "0:1:30";
        QTest::newRow("words") << "2 days, 3 hours, 30 minutes" << "2:3:30";
        QTest::newRow("upper case") << "2D 3H" << "2:3:0";
        QTest::newRow("spelled days") << "2days" << "2:0:0";
    }

    void typedDurations()
    {
        QFETCH(QString, typed);
        // Starts with old text to prove that a successful call clears it.
        QString errorText = QStringLiteral("stale");
        QTEST(KyHelper::durationStringFromReadableString(typed, &errorText), "duration");
        QVERIFY2(errorText.isEmpty(), qPrintable(errorText));
    }

    // What the editor shows in the short form reads back to the same stored value.
    void shortFormReadsBack_data()
    {
        QTest::addColumn<QString>("duration");
        // Each text serves as row name and as value. "0:90:0" is shown as "90:00h" and must return
        // as 90 hours; "0:0:0" is shown as an empty string, which reads back as "0:0:0".
        for (const char* d : {"2:3:30", "2:0:0", "0:3:30", "0:0:45", "0:90:0", "1:1:1", "10:23:59", "0:0:0"})
            QTest::newRow(d) << QString::fromLatin1(d);
    }

    void shortFormReadsBack()
    {
        QFETCH(QString, duration);
        const QString shown = KyHelper::readableStringFromDurationString(duration, true);
        QCOMPARE(KyHelper::durationStringFromReadableString(shown), duration);
    }

    void unreadableInputGivesNothingAndAReason_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("words") << "soon";
        QTest::newRow("four parts") << "1:2:3:4";
        // One unreadable token rejects the whole input; the valid "2d" before it is not kept.
        QTest::newRow("one bad token") << "2d later";
        QTest::newRow("negative") << "-3h";
    }

    void unreadableInputGivesNothingAndAReason()
    {
        QFETCH(QString, typed);
        QString errorText;
        QCOMPARE(KyHelper::durationStringFromReadableString(typed, &errorText), QString());
        // The reason must quote what was typed.
        QVERIFY2(errorText.contains(typed), qPrintable(errorText));
    }

    // A number too large for the readers (as the database may hand back 1.5e+20
    // from the numeric column) is an error, never a wrapped value.
    void storedDurationErrors_data()
    {
        QTest::addColumn<QString>("duration");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("error");
        QTest::newRow("fine") << "2:3:30" << 2 << 3 << 30 << "";
        QTest::newRow("empty is no duration") << "" << 0 << 0 << 0 << "";
        QTest::newRow("decimal hours") << "1.5" << 0 << 1 << 30 << "";
        QTest::newRow("words") << "soon" << 0 << 0 << 0 << "could not be read";
        // An unreadable part is reported but the other two values are still delivered. A number
        // out of range is stricter: in "99999999999:2:3" the 2 and 3 are given up as well and all
        // three readers return 0.
        QTest::newRow("unreadable part") << "x:2:30" << 0 << 2 << 30 << "could not be read";
        QTest::newRow("1.5e20") << "1.5e20" << 0 << 0 << 0 << "out of range";
        QTest::newRow("1.5e+20 as the database writes it") << "1.5e+20" << 0 << 0 << 0 << "out of range";
        QTest::newRow("comma and exponent") << "1,5e20" << 0 << 0 << 0 << "out of range";
        QTest::newRow("exponent alone") << "1e20" << 0 << 0 << 0 << "out of range";
        QTest::newRow("huge decimal hours") << "99999999999.5" << 0 << 0 << 0 << "out of range";
        QTest::newRow("huge days") << "99999999999:2:3" << 0 << 0 << 0 << "out of range";
        QTest::newRow("huge minutes") << "1:2:99999999999" << 0 << 0 << 0 << "out of range";
        QTest::newRow("huge hours in H:M") << "99999999999:30" << 0 << 0 << 0 << "out of range";
        // 2147483647 is the largest 32-bit int and must still pass without an error.
        QTest::newRow("largest int") << "2147483647:0:0" << 2147483647 << 0 << 0 << "";
    }
    void storedDurationErrors()
    {
        QFETCH(QString, duration);
        QFETCH(QString, error);
        // The first reader must replace or clear this text, depending on the row.
        QString errorText = QStringLiteral("stale");
        QTEST(KyHelper::daysFromDurationString(duration, &errorText), "days");
        // Every string contains the empty one, so for rows without an error this proves nothing;
        // the comparison of isEmpty() below covers them.
        QCOMPARE(errorText.contains(error), true);
        QCOMPARE(errorText.isEmpty(), error.isEmpty());
        QTEST(KyHelper::hoursFromDurationString(duration, &errorText), "hours");
        QTEST(KyHelper::minutesFromDurationString(duration, &errorText), "minutes");
        QCOMPARE(errorText.isEmpty(), error.isEmpty());
        const QString shortForm = KyHelper::readableStringFromDurationString(duration, true, &errorText);
        QCOMPARE(errorText.isEmpty(), error.isEmpty());
        // Only numbers out of range are required to give an empty readable form, in the long form
        // too, where no error text is passed.
        if (error == QLatin1String("out of range")) {
            QCOMPARE(shortForm, QString());
            QCOMPARE(KyHelper::readableStringFromDurationString(duration, false), QString());
        }
    }

    void typedNumberTooLargeIsRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("days") << "99999999999d";
        // The readable "3m" does not save the input: a single number beyond the range refuses all
        // of it.
        QTest::newRow("hours") << "99999999999h 3m";
        QTest::newRow("minutes") << "2d 99999999999m";
        QTest::newRow("clock") << "1:99999999999h";
        QTest::newRow("decimal hours") << "99999999999.5h";
        QTest::newRow("stored form") << "1:2:99999999999";
    }
    void typedNumberTooLargeIsRefused()
    {
        QFETCH(QString, typed);
        QString errorText;
        QCOMPARE(KyHelper::durationStringFromReadableString(typed, &errorText), QString());
        // Unlike the "could not be read" cases, the reason must say that the number is too large,
        // and it must repeat the typed text.
        QVERIFY2(errorText.contains(QStringLiteral("too large")) && errorText.contains(typed), qPrintable(errorText));
    }
};

MERIVON_TEST_MAIN(TestDurations)
#include "tst_durations.moc"
