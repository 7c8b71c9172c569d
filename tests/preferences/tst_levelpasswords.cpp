/*
 * Exercises the level passwords from three sides: the digest text that is stored, the security
 * page whose buttons open a password dialog, and the dialog that turns a typed password into a
 * level. These sides meet in the application's QSettings: the page and setPassword write there,
 * storedText reads the raw value back, and unlock shows which level a password opens. The settings
 * are cleared before every test function and data row, so a test begins with no passwords and
 * stores what it needs. Helpers drive real widgets by typing and clicking, and the outcome is read
 * from the dialog and from the stored value.
 */
#include "dialogdriver.h"
#include "testenvironment.h"

#include "preferences/kyauthenticatedialog.h"
#include "preferences/kychangepassworddialog.h"
#include "preferences/kylevelpasswords.h"
#include "preferences/kypassworddigest.h"
#include "preferences/securitypage.h"
#include "storage/kydebug.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QSettings>

// Protection-level passwords: the stored digest form, the security page with its
// password dialog, and unlocking a level.
class TestLevelPasswords : public QObject
{
    Q_OBJECT

private:
    struct DialogOutcome
    {
        // Stays false when no dialog appeared, so a test can tell that case from a dialog that
        // closed at once.
        bool seen = false;
        QString title;
        bool currentEnabled = false;
        // Object name of the field that had the focus on opening, noted before any typing.
        QString focusName;
        QString error;   // what the dialog said when it stayed open
        bool stayedOpen = false;
    };

    // Clicks the page's button for level and answers its dialog: types the
    // three fields and presses "Set new Password"; a dialog that stays open is
    // noted and cancelled.
    static DialogOutcome answerPasswordDialog(SecurityPage& page, int level, const QString& current,
                                              const QString& fresh, const QString& confirmation)
    {
        DialogOutcome outcome;
        // The callback has to be registered before the click below, which is what opens the
        // dialog. It fills outcome by reference, so it must have run by the time the click
        // returns.
        whenDialogShows<KyChangePasswordDialog>(&page, [&](KyChangePasswordDialog* dialog) {
            outcome.seen = true;
            outcome.title = dialog->titleText();
            auto* currentField = dialog->findChild<QLineEdit*>(QStringLiteral("currentPassword"));
            outcome.currentEnabled = currentField && currentField->isEnabled();
            if (QWidget* focus = dialog->focusWidget())
                outcome.focusName = focus->objectName();
            typeInto(dialog, "currentPassword", current);
            typeInto(dialog, "newPassword", fresh);
            typeInto(dialog, "confirmPassword", confirmation);
            QPushButton* set = buttonInRole(dialog, QDialogButtonBox::AcceptRole);
            // QVERIFY returns from the enclosing function, which is only this lambda; the calling
            // test carries on and sees the failure through Qt Test.
            QVERIFY(set);
            QCOMPARE(set->text(), QStringLiteral("&Set new Password"));
            set->click();
            // Still visible after the click means the input was refused. The message is read
            // before reject() closes the dialog, and closing it leaves the page free for the next
            // button click.
            if (dialog->isVisible()) {
                outcome.stayedOpen = true;
                outcome.error = dialog->errorText();
                dialog->reject();
            }
        });
        page.buttonForLevel(level)->click();
        return outcome;
    }

    static QString storedText(int level)
    {
        // A new QSettings object reads the current value each time; a missing key gives an empty
        // string. This suits the digest text only: raw bytes of the older form are read with
        // toByteArray() instead, because toString() would convert them.
        return QSettings().value(KyLevelPasswords::settingsKey(level)).toString();
    }

    // Types password into a fresh unlock dialog and presses "Authorize".
    static int unlock(const QString& password, QString* error = nullptr, bool* accepted = nullptr)
    {
        // Gives the unlocked level, -1 when the password was refused, or -2 when the dialog has no
        // accept button, so a broken dialog is not mistaken for a refusal. The dialog is shown
        // rather than executed, so no nested event loop holds up the typing and clicking.
        KyAuthenticateDialog dialog;
        dialog.show();
        typeInto(&dialog, "password", password);
        QPushButton* authorize = buttonInRole(&dialog, QDialogButtonBox::AcceptRole);
        if (!authorize)
            return -2;
        authorize->click();
        if (error)
            *error = dialog.errorText();
        // Acceptance needs both the result code and a closed window.
        if (accepted)
            *accepted = dialog.result() == QDialog::Accepted && !dialog.isVisible();
        // A dialog that was never accepted has the result Rejected, so a refusal that leaves it
        // open ends up as -1.
        return dialog.result() == QDialog::Accepted ? dialog.authenticationLevel() : -1;
    }

private slots:
    // Qt Test calls init() before each test function, and before each row of a data-driven one.
    void init() { TestEnvironment::clearSettings(); }

    void digestForm()
    {
        const QString first = KyPasswordDigest::digestText(QStringLiteral("geheim"));
        const QString second = KyPasswordDigest::digestText(QStringLiteral("geheim"));
        // Four fields parted by '$': scheme, rounds, salt, key. The lengths follow from Base64: a
        // 16-byte salt gives 22 characters and "==", a 32-byte SHA-256 key gives 43 characters and
        // one "=".
        const QRegularExpression form(QStringLiteral(
            "^pbkdf2-sha256\\$(\\d+)\\$([A-Za-z0-9+/]{22}==)\\$([A-Za-z0-9+/]{43}=)$"));
        const QRegularExpressionMatch match = form.match(first);
        QVERIFY2(match.hasMatch(), qPrintable(first));
        QVERIFY(match.captured(1).toInt() >= 100000);
        // A fresh salt each time: the same password never gives the same text.
        QVERIFY(first != second);
        QVERIFY(form.match(second).hasMatch());
        // Both texts match although their salts differ, so the salt has to be taken from the
        // stored text when a password is checked.
        QVERIFY(KyPasswordDigest::matches(QStringLiteral("geheim"), first));
        QVERIFY(KyPasswordDigest::matches(QStringLiteral("geheim"), second));
        QVERIFY(!KyPasswordDigest::matches(QStringLiteral("Geheim"), first));
        // A trailing space counts as part of the password; nothing is trimmed.
        QVERIFY(!KyPasswordDigest::matches(QStringLiteral("geheim "), first));
        QVERIFY(!KyPasswordDigest::matches(QString(), first));
        QVERIFY(!first.contains(QStringLiteral("geheim")));
    }

    void knownDerivation()
    {
        // PBKDF2-HMAC-SHA256, "password" / "salt", 1 and 4096 rounds (RFC 7914 test
        // vectors' companions, first 32 bytes).
        const QString one = KyPasswordDigest::digestText(QStringLiteral("password"), QByteArrayLiteral("salt"), 1);
        // Section 3 is everything after the third '$', the key in Base64. For one round the text
        // begins "pbkdf2-sha256$1$c2FsdA==$", where the third field is "salt" encoded. Comparing
        // in hex keeps a failure readable.
        QCOMPARE(QByteArray::fromBase64(one.section(QLatin1Char('$'), 3).toLatin1()).toHex(),
                 QByteArrayLiteral("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"));
        const QString many = KyPasswordDigest::digestText(QStringLiteral("password"), QByteArrayLiteral("salt"), 4096);
        QCOMPARE(QByteArray::fromBase64(many.section(QLatin1Char('$'), 3).toLatin1()).toHex(),
                 QByteArrayLiteral("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"));
        // The 4-byte salt and 4096 rounds are accepted here, so the 16 bytes and 100000 rounds
        // seen in digestForm are what new digests get, not what a stored text must have.
        QVERIFY(KyPasswordDigest::matches(QStringLiteral("password"), many));
        // UTF-8 bytes of the password are what is digested.
        const QString umlaut = KyPasswordDigest::digestText(QStringLiteral("Käse"), QByteArrayLiteral("salt"), 2);
        QVERIFY(KyPasswordDigest::matches(QStringLiteral("Käse"), umlaut));
        // Accents are not folded: the plain letter is a different password.
        QVERIFY(!KyPasswordDigest::matches(QStringLiteral("Kase"), umlaut));
    }

    void foreignTextsMatchNothing_data()
    {
        QTest::addColumn<QString>("stored");
        // Fixed salt and 3 rounds keep this quick and repeatable. After the split, fields 0 to 3
        // are scheme, rounds, salt and key, and most rows below swap exactly one of them.
        const QString good = KyPasswordDigest::digestText(QStringLiteral("pw"), QByteArrayLiteral("0123456789abcdef"), 3);
        const QStringList fields = good.split(QLatin1Char('$'));
        QTest::newRow("empty") << QString();
        // Forty hex digits without any '$', so there are no fields to read.
        QTest::newRow("old raw SHA-1 as text") << QStringLiteral("1a91d62f7ca67399625a4368a6ab5d4a3baa6073");
        QTest::newRow("other scheme") << QStringList({ QStringLiteral("pbkdf2-sha1"), fields[1], fields[2], fields[3] }).join(QLatin1Char('$'));
        QTest::newRow("no rounds") << QStringList({ fields[0], QStringLiteral("0"), fields[2], fields[3] }).join(QLatin1Char('$'));
        // The number still fits a 32-bit int, so converting it succeeds and it takes an upper
        // limit on rounds to refuse it. Actually running that many would stall the check.
        QTest::newRow("absurd rounds") << QStringList({ fields[0], QStringLiteral("2000000000"), fields[2], fields[3] }).join(QLatin1Char('$'));
        QTest::newRow("rounds not a number") << QStringList({ fields[0], QStringLiteral("3x"), fields[2], fields[3] }).join(QLatin1Char('$'));
        QTest::newRow("empty salt") << QStringList({ fields[0], fields[1], QString(), fields[3] }).join(QLatin1Char('$'));
        // By default QByteArray::fromBase64 skips characters outside its alphabet, so this field
        // would decode to nothing rather than report an error.
        QTest::newRow("bad Base64") << QStringList({ fields[0], fields[1], fields[2], QStringLiteral("!!!") }).join(QLatin1Char('$'));
        // Valid Base64, but it decodes to 3 bytes where a key has 32. Comparing only the bytes
        // present would make guessing far easier.
        QTest::newRow("short key") << QStringList({ fields[0], fields[1], fields[2], QStringLiteral("AAAA") }).join(QLatin1Char('$'));
        QTest::newRow("extra field") << good + QStringLiteral("$x");
    }
    void foreignTextsMatchNothing()
    {
        QFETCH(QString, stored);
        // Both entry points must refuse the text: isDigestText judges the form alone, matches must
        // not accept even the right password against it.
        QVERIFY(!KyPasswordDigest::isDigestText(stored));
        QVERIFY(!KyPasswordDigest::matches(QStringLiteral("pw"), stored));
        // The good form itself does match, so the rows above fail for their fault only.
        QVERIFY(KyPasswordDigest::matches(QStringLiteral("pw"),
                KyPasswordDigest::digestText(QStringLiteral("pw"), QByteArrayLiteral("0123456789abcdef"), 3)));
    }

    void constantTimeComparison()
    {
        // Checks the answers, not the timing. The differing byte sits last in one case and first
        // in another, so a comparison that skips either end fails.
        QVERIFY(KyPasswordDigest::constantTimeEquals(QByteArrayLiteral("abc"), QByteArrayLiteral("abc")));
        QVERIFY(!KyPasswordDigest::constantTimeEquals(QByteArrayLiteral("abc"), QByteArrayLiteral("abd")));
        QVERIFY(!KyPasswordDigest::constantTimeEquals(QByteArrayLiteral("xbc"), QByteArrayLiteral("abc")));
        // The shorter array is a prefix of the longer one, so the length has to count as well.
        QVERIFY(!KyPasswordDigest::constantTimeEquals(QByteArrayLiteral("abc"), QByteArrayLiteral("abcd")));
        // Two empty arrays are equal, so a caller has to rule out an empty key itself.
        QVERIFY(KyPasswordDigest::constantTimeEquals(QByteArray(), QByteArray()));
    }

    void settingsKeysAndRemoval()
    {
        QCOMPARE(KyLevelPasswords::settingsKey(0), QStringLiteral("PWLevel0"));
        QCOMPARE(KyLevelPasswords::settingsKey(99), QStringLiteral("PWLevel99"));
        KyLevelPasswords::setPassword(4, QStringLiteral("vier"));
        QVERIFY(KyPasswordDigest::isDigestText(storedText(4)));
        // The settings file holds the digest, never the password.
        QFile file(QSettings().fileName());
        // Reads the file from disk with no sync() here, so setPassword's value must already have
        // been written out. It also needs a file-based settings format, since fileName() names no
        // readable file for the Windows registry.
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray contents = file.readAll();
        // Finding the key first proves that the file holds the entry; otherwise an empty file
        // would pass the next check.
        QVERIFY(contents.contains("PWLevel4"));
        QVERIFY(!contents.contains("vier"));
        file.close();
        // An empty password removes the key rather than storing anything.
        KyLevelPasswords::setPassword(4, QString());
        QVERIFY(!QSettings().contains(QStringLiteral("PWLevel4")));
        QVERIFY(!KyLevelPasswords::hasPassword(4));
        // Levels outside 0-5 and 99 are not stored.
        KyLevelPasswords::setPassword(7, QStringLiteral("x"));
        QVERIFY(!QSettings().contains(QStringLiteral("PWLevel7")));
    }

    void securityPageSetsChangesAndRemoves()
    {
        // One page serves the whole test and each step builds on the password left by the one
        // before, so the steps cannot be reordered: set "drei", fail twice, change to "neu",
        // remove.
        SecurityPage page;
        page.show();
        for (int level : { 99, 0, 1, 2, 3, 4, 5 })
            QCOMPARE(page.buttonForLevel(level)->text(), QStringLiteral("Set..."));

        // A first password: no current password asked, focus in the new field.
        DialogOutcome set = answerPasswordDialog(page, 3, QString(), QStringLiteral("drei"), QStringLiteral("drei"));
        QVERIFY(set.seen);
        QVERIFY(!set.stayedOpen);
        QCOMPARE(set.title, QStringLiteral("Set new Password for Classification L3"));
        QVERIFY(!set.currentEnabled);
        QCOMPARE(set.focusName, QStringLiteral("newPassword"));
        QVERIFY(KyPasswordDigest::matches(QStringLiteral("drei"), storedText(3)));
        QCOMPARE(page.buttonForLevel(3)->text(), QStringLiteral("Change..."));
        // Setting one level leaves its neighbour's button alone.
        QCOMPARE(page.buttonForLevel(2)->text(), QStringLiteral("Set..."));
        // Kept as exact text. Since every new digest gets a new salt, even storing the same
        // password again would change it, so equality later proves that nothing was written.
        const QString storedBefore = storedText(3);

        // Confirmation mismatch is reported before the current password is checked.
        DialogOutcome mismatch = answerPasswordDialog(page, 3, QStringLiteral("wrong"), QStringLiteral("neu"), QString());
        // Both faults are present at once, a wrong current password and "neu" against an empty
        // confirmation, so the message shows which check comes first.
        QVERIFY(mismatch.stayedOpen);
        QVERIFY(mismatch.currentEnabled);
        QCOMPARE(mismatch.focusName, QStringLiteral("currentPassword"));
        // Compared letter for letter, so this text and the dialog's have to change together.
        QCOMPARE(mismatch.error, QStringLiteral("New Password and Confirmation do not match. Pleasy verify."));
        QCOMPARE(storedText(3), storedBefore);

        // A wrong current password changes nothing.
        DialogOutcome wrong = answerPasswordDialog(page, 3, QStringLiteral("zwei"), QStringLiteral("neu"), QStringLiteral("neu"));
        QVERIFY(wrong.stayedOpen);
        QCOMPARE(wrong.error, QStringLiteral("Input for Current Password is wrong. Please verify."));
        QCOMPARE(storedText(3), storedBefore);

        // The right one changes it.
        DialogOutcome change = answerPasswordDialog(page, 3, QStringLiteral("drei"), QStringLiteral("neu"), QStringLiteral("neu"));
        QVERIFY(!change.stayedOpen);
        QVERIFY(KyPasswordDigest::matches(QStringLiteral("neu"), storedText(3)));
        // The old password must stop working, not merely be joined by the new one.
        QVERIFY(!KyPasswordDigest::matches(QStringLiteral("drei"), storedText(3)));

        // Empty new and confirmation fields remove it.
        DialogOutcome remove = answerPasswordDialog(page, 3, QStringLiteral("neu"), QString(), QString());
        QVERIFY(!remove.stayedOpen);
        QVERIFY(!QSettings().contains(QStringLiteral("PWLevel3")));
        QCOMPARE(page.buttonForLevel(3)->text(), QStringLiteral("Set..."));

        // The universal password has its own button, title and key.
        DialogOutcome universal = answerPasswordDialog(page, 99, QString(), QStringLiteral("alles"), QStringLiteral("alles"));
        QCOMPARE(universal.title, QStringLiteral("Set new Universal Password"));
        QVERIFY(KyPasswordDigest::matches(QStringLiteral("alles"), storedText(99)));
        QCOMPARE(page.buttonForLevel(99)->text(), QStringLiteral("Change..."));
        // No dialog is left behind.
        QTRY_COMPARE(page.findChildren<KyChangePasswordDialog*>().size(), 0);
    }

    void cancelChangesNothing()
    {
        // Starts from a stored password so that there is something to lose.
        KyLevelPasswords::setPassword(1, QStringLiteral("eins"));
        const QString before = storedText(1);
        SecurityPage page;
        page.show();
        QCOMPARE(page.buttonForLevel(1)->text(), QStringLiteral("Change..."));
        bool seen = false;
        whenDialogShows<KyChangePasswordDialog>(&page, [&](KyChangePasswordDialog* dialog) {
            seen = true;
            // All three fields hold valid input that would change the password, so only the reject
            // button can be what prevents it.
            typeInto(dialog, "currentPassword", QStringLiteral("eins"));
            typeInto(dialog, "newPassword", QStringLiteral("x"));
            typeInto(dialog, "confirmPassword", QStringLiteral("x"));
            buttonInRole(dialog, QDialogButtonBox::RejectRole)->click();
        });
        page.buttonForLevel(1)->click();
        // Without this the test would also pass if no dialog had opened.
        QVERIFY(seen);
        QCOMPARE(storedText(1), before);
    }

    // A password kept in the older form, the 20 raw bytes of the SHA-1 digest of its
    // UTF-8 bytes, still unlocks its level and can be changed; its first match puts
    // the salted form in its place.
    void olderStoredFormIsAcceptedAndReplaced()
    {
        // Gives the 20 raw bytes, not their hex text.
        const auto sha1 = [](const QString& password) {
            return QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1);
        };
        QSettings settings;
        // Written straight to the settings because setPassword would store the salted form.
        settings.setValue(KyLevelPasswords::settingsKey(3), sha1(QStringLiteral("alt")));
        settings.setValue(KyLevelPasswords::settingsKey(5), sha1(QString::fromUtf8("fünf")));
        // One byte short of a SHA-1 digest, for the length check at the end.
        settings.setValue(KyLevelPasswords::settingsKey(1), QByteArray(19, 'x'));
        settings.sync();
        QVERIFY(KyLevelPasswords::hasPassword(3));

        // A wrong password, or the digest typed as text, leaves the old form as it was.
        QCOMPARE(unlock(QStringLiteral("falsch")), -1);
        // The stored digest must not serve as a password: its hex text is hashed like any other
        // input and does not match.
        QCOMPARE(unlock(QString::fromLatin1(sha1(QStringLiteral("alt")).toHex())), -1);
        QCOMPARE(QSettings().value(KyLevelPasswords::settingsKey(3)).toByteArray(), sha1(QStringLiteral("alt")));

        // This unlock checks against the old bytes and replaces them, so the value is a digest
        // text afterwards. The second unlock with "alt" then goes through the new form and must
        // open the same level.
        QCOMPARE(unlock(QStringLiteral("alt")), 3);
        QVERIFY(KyPasswordDigest::isDigestText(storedText(3)));
        QVERIFY(KyPasswordDigest::matches(QStringLiteral("alt"), storedText(3)));
        QCOMPARE(unlock(QStringLiteral("alt")), 3);
        QCOMPARE(unlock(QStringLiteral("Alt")), -1);

        // The security page takes the old form as the current password.
        SecurityPage page;
        page.show();
        QCOMPARE(page.buttonForLevel(5)->text(), QStringLiteral("Change..."));
        // "funf" lacks the umlaut. The failed attempt must leave the old bytes in place, as only a
        // match may replace them.
        const DialogOutcome wrong = answerPasswordDialog(page, 5, QStringLiteral("funf"), QStringLiteral("neu"),
                                                         QStringLiteral("neu"));
        QVERIFY(wrong.stayedOpen);
        QCOMPARE(QSettings().value(KyLevelPasswords::settingsKey(5)).toByteArray(), sha1(QString::fromUtf8("fünf")));
        const DialogOutcome change = answerPasswordDialog(page, 5, QString::fromUtf8("fünf"), QStringLiteral("neu"),
                                                          QStringLiteral("neu"));
        QVERIFY(!change.stayedOpen);
        QVERIFY(KyPasswordDigest::matches(QStringLiteral("neu"), storedText(5)));

        // Bytes of any other length match nothing.
        QCOMPARE(unlock(QStringLiteral("x")), -1);
        // Typing exactly the stored 19 bytes fails too, so they are not compared as plain text.
        QVERIFY(!KyLevelPasswords::matches(1, QString(19, QLatin1Char('x'))));
    }

    void samePasswordForSeveralLevels()
    {
        KyLevelPasswords::setPassword(2, QStringLiteral("gleich"));
        KyLevelPasswords::setPassword(4, QStringLiteral("gleich"));
        // Each key holds its own salted digest of the same password.
        QVERIFY(storedText(2) != storedText(4));
        QVERIFY(KyLevelPasswords::matches(2, QStringLiteral("gleich")));
        QVERIFY(KyLevelPasswords::matches(4, QStringLiteral("gleich")));
    }

    void unlockOrder_data()
    {
        // Each entry is split at its first '=', so "99=top" stores "top" for level 99. Together
        // the rows fix the order of the search: 99 first, then higher levels before lower ones.
        QTest::addColumn<QStringList>("levelPasswords");   // "level=password"
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("unlocked");                  // -1: refused
        QTest::newRow("universal before level 5")
            << QStringList{ "99=top", "5=top" } << "top" << 99;
        QTest::newRow("higher of two levels")
            << QStringList{ "2=zwei", "4=zwei" } << "zwei" << 4;
        // Here "null" is an ordinary four-letter password. Level 0 is a successful result, so a
        // refusal has to be told by -1 and not by testing for zero.
        QTest::newRow("level 0")
            << QStringList{ "0=null", "3=drei" } << "null" << 0;
        QTest::newRow("one level of several")
            << QStringList{ "1=eins", "3=drei", "5=fuenf" } << "drei" << 3;
        QTest::newRow("wrong password")
            << QStringList{ "1=eins", "99=alles" } << "zwei" << -1;
        // An empty input must be refused although other levels have no password stored.
        QTest::newRow("empty password")
            << QStringList{ "1=eins" } << "" << -1;
        QTest::newRow("nothing stored")
            << QStringList{} << "eins" << -1;
        QTest::newRow("case counts")
            << QStringList{ "2=Zwei" } << "zwei" << -1;
    }
    void unlockOrder()
    {
        QFETCH(QStringList, levelPasswords);
        QFETCH(QString, typed);
        QFETCH(int, unlocked);
        for (const QString& entry : levelPasswords)
            KyLevelPasswords::setPassword(entry.section(QLatin1Char('='), 0, 0).toInt(), entry.section(QLatin1Char('='), 1));
        QString error;
        bool accepted = false;
        // The call also fills error and accepted, which the next two checks rely on.
        QCOMPARE(unlock(typed, &error, &accepted), unlocked);
        QCOMPARE(accepted, unlocked != -1);
        QCOMPARE(error, unlocked == -1 ? QStringLiteral("Password does not match any Authentication Level. Please verify.")
                                       : QString());
    }

    void wrongThenRight()
    {
        KyLevelPasswords::setPassword(2, QStringLiteral("zwei"));
        KyAuthenticateDialog dialog;
        QVERIFY(dialog.isModal());
        // Window modality blocks only the dialog's parent windows, not the whole application.
        QCOMPARE(dialog.windowModality(), Qt::WindowModal);
        dialog.show();
        typeInto(&dialog, "password", QStringLiteral("drei"));
        buttonInRole(&dialog, QDialogButtonBox::AcceptRole)->click();
        QVERIFY(dialog.isVisible());
        // The refused text stays in the field. The next typeInto therefore has to replace it;
        // appending would give "dreizwei".
        QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("password"))->text(), QStringLiteral("drei"));
        QVERIFY(!dialog.errorText().isEmpty());
        typeInto(&dialog, "password", QStringLiteral("zwei"));
        buttonInRole(&dialog, QDialogButtonBox::AcceptRole)->click();
        QVERIFY(!dialog.isVisible());
        // result() is an int, and QCOMPARE wants both sides of the same type.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.authenticationLevel(), 2);
        // Despite its name, this takes the plain password bytes, not a hash. It checks one level
        // only: the same bytes fail for level 3, which has no password.
        QVERIFY(dialog.isHashValidForLevel(QByteArrayLiteral("zwei"), 2));
        QVERIFY(!dialog.isHashValidForLevel(QByteArrayLiteral("zwei"), 3));
    }

    // Both dialogs with their longest message, saved beside the other screenshots.
    void dialogsShowTheirTextsWhole()
    {
        // Gives level 5 a password, so the change dialog has a current one to ask for and the
        // prompt has something to compare with.
        KyLevelPasswords::setPassword(5, QStringLiteral("fuenf"));
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
        // mkpath also succeeds when the folder already exists.
        QVERIFY(QDir().mkpath(folder));

        KyChangePasswordDialog change;
        change.setAuthenticationLevel(5);
        change.show();
        // Sizes and the grabbed picture are meaningful only once the window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&change));
        QCOMPARE(change.width(), 450);
        typeInto(&change, "currentPassword", QStringLiteral("x"));
        // Differing values bring up the mismatch message whatever the current password is.
        typeInto(&change, "newPassword", QStringLiteral("a"));
        typeInto(&change, "confirmPassword", QStringLiteral("b"));
        buttonInRole(&change, QDialogButtonBox::AcceptRole)->click();
        // Makes sure that the message is showing; without it the clipping check would pass on a
        // dialog with less text.
        QVERIFY(!change.errorText().isEmpty());
        QStringList clipped = clippedTexts(&change);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
        QVERIFY(change.grab().save(folder + QStringLiteral("/password-change.png")));

        KyAuthenticateDialog prompt;
        prompt.show();
        QVERIFY(QTest::qWaitForWindowExposed(&prompt));
        QCOMPARE(prompt.width(), 450);
        typeInto(&prompt, "password", QStringLiteral("wrong"));
        buttonInRole(&prompt, QDialogButtonBox::AcceptRole)->click();
        clipped = clippedTexts(&prompt);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
        QVERIFY(prompt.grab().save(folder + QStringLiteral("/password-authorize.png")));
    }

    void secretsNeverLogged()
    {
        // With the trace switch on, nothing typed or stored reaches the log.
        static QStringList messages;
        // The list is static because qInstallMessageHandler takes a plain function pointer: the
        // lambda may capture nothing, yet can use a static local. Static data outlives the call,
        // hence the clear.
        messages.clear();
        QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            messages.append(text);
        });
        KyDebug::setGloballyEnabled(true);
        {
            // The inner scope destroys the page while the handler is still installed, so traces
            // written during its destruction are collected as well.
            SecurityPage page;
            page.show();
            answerPasswordDialog(page, 5, QString(), QStringLiteral("streng"), QStringLiteral("streng"));
            unlock(QStringLiteral("streng"));
            // A refused password is covered too, since a failure is a tempting place to log the
            // input.
            unlock(QStringLiteral("falsch"));
        }
        // The switch goes off before the previous handler returns, and both are restored ahead of
        // the checks, since a failing QVERIFY would leave the function early.
        KyDebug::setGloballyEnabled(false);
        qInstallMessageHandler(previous);
        const QString stored = storedText(5);
        QVERIFY(!stored.isEmpty());
        QVERIFY(!messages.isEmpty());   // the switch was on and traces were written
        const QString all = messages.join(QLatin1Char('\n'));
        QVERIFY2(!all.contains(QStringLiteral("streng")), qPrintable(all));
        QVERIFY(!all.contains(QStringLiteral("falsch")));
        // Field 2 is the salt and field 3 the key. They are searched for separately, so a trace
        // holding only one of them is caught as well.
        QVERIFY(!all.contains(stored.section(QLatin1Char('$'), 2, 2)));
        QVERIFY(!all.contains(stored.section(QLatin1Char('$'), 3, 3)));
    }
};

// The .moc file is included after the class because Q_OBJECT stands in a source file, and the
// meta-object code needs the full class declaration before it.
MERIVON_TEST_MAIN(TestLevelPasswords)
#include "tst_levelpasswords.moc"
