// TEST_FONTS: second
// TEST_SCALES: 1.5
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTextDocument>
#include <QWindow>

#include <memory>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QWidget>

#include "widgets/kymessagebox.h"
#include "messageboxes.h"
#include "testenvironment.h"

namespace {
// Finds a button by class and object name. The name must match the one the box gives its child:
// findChild returns null otherwise, and the tests use the result directly.
QPushButton* button(KyMessageBox* box, const char* name)
{
    return box->findChild<QPushButton*>(QLatin1String(name));
}

// The counterpart for labels. The class is part of the search, so a button of the same name would
// not be found.
QLabel* label(KyMessageBox* box, const char* name)
{
    return box->findChild<QLabel*>(QLatin1String(name));
}

// Runs exec() while the given action ends the box from inside its event loop.
int execWith(KyMessageBox* box, std::function<void()> action)
{
    // The timer must be set before exec(), which does not return until the box has ended. With a
    // delay of 0 the action runs as soon as the box's event loop turns. An action that leaves the
    // box open would keep exec() waiting.
    QTimer::singleShot(0, box, action);
    return box->exec();
}
} // namespace

// Tests the message box through its public setters and through its children, which are looked up
// by object name, so those names are part of what is tested. Tests of the result run the box with
// execWith(), and tests of the layout use show() and wait until the window is exposed. Three
// numbers recur: the box is 456 wide, its texts are measured at a width of 330, and 100 is what
// the height adds to the informative text.
class TestKyMessageBox : public QObject
{
    Q_OBJECT
private slots:
    void buildsWindowModalSheetOverItsWindow()
    {
        QWidget window;
        window.show();
        QApplication::setActiveWindow(&window);
        // Declared after the window, so the box is destroyed while the window it was asked from
        // still exists.
        const auto owned = std::make_unique<KyMessageBox>(&window);
        KyMessageBox* box = owned.get();
        // A window of its own that belongs to the window it was asked from.
        QVERIFY(!box->parentWidget());
        QVERIFY(box->isWindow());
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QCOMPARE(box->width(), 456);
        // Equal minimum and maximum widths keep the box from being resized sideways, by the user
        // or by a layout.
        QCOMPARE(box->minimumWidth(), 456);
        QCOMPARE(box->maximumWidth(), 456);
        QVERIFY(!box->isSizeGripEnabled());

        const QPixmap icon = label(box, "iconLabel")->pixmap();
        QVERIFY2(!icon.isNull(), "the dialog icon is missing from the resources");
        QCOMPARE(icon.size(), QSize(64, 64));
        QCOMPARE(label(box, "iconLabel")->size(), QSize(64, 64));
        // The program's own icon, so that a failure message does not wear a sign of success.
        const QImage shown = icon.toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage program = QImage(QStringLiteral(":/merivon.png"))
                                   .scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                   .convertToFormat(QImage::Format_ARGB32);
        // This has to hold before the loop, because pixel() needs coordinates inside the image and
        // a null image has none.
        QVERIFY2(!program.isNull(), "the program icon is missing from the resources");
        // Sums the absolute differences of red, green, blue and alpha over all pixels. The signs
        // are dropped so that lighter and darker spots cannot cancel each other out.
        qint64 difference = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const QRgb a = shown.pixel(x, y);
                const QRgb b = program.pixel(x, y);
                difference += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b))
                    + qAbs(qAlpha(a) - qAlpha(b));
            }
        }
        // There are 64 * 64 * 4 = 16384 channel values, so the limit of 4.0 allows a sum of just
        // under 65536. Small rounding differences between two ways of scaling pass.
        const double perChannel = double(difference) / (64 * 64 * 4);
        QVERIFY2(perChannel < 4.0, qPrintable(QStringLiteral("the dialog icon differs from the program icon "
                                                             "by %1 per channel").arg(perChannel)));

        const QFont title = label(box, "titleLabel")->font();
        // QFont::family() gives the family that was asked for, not the font found for it, so this
        // holds whether or not the font is installed.
        QCOMPARE(title.family(), QStringLiteral("Lucida Grande"));
        QCOMPARE(title.pointSize(), 12);
        QCOMPARE(title.weight(), QFont::Black);
        // A title longer than the line wraps (titlesAreWhole).
        QVERIFY(label(box, "titleLabel")->wordWrap());
        const QFont text = label(box, "informativeTextLabel")->font();
        QCOMPARE(text.pointSize(), 11);
        QCOMPARE(text.weight(), QFont::Normal);
        QVERIFY(label(box, "informativeTextLabel")->wordWrap());

        box->setText(QStringLiteral("Delete Project"));
        box->setInformativeText(QStringLiteral("Really delete?"));
        QCOMPARE(box->text(), QStringLiteral("Delete Project"));
        QCOMPARE(box->informativeText(), QStringLiteral("Really delete?"));

        // While the sheet runs, it is the modal window and its confirm button has the focus.
        QWidget* modal = nullptr;
        QWidget* focus = nullptr;
        box->setConfirmButton(QStringLiteral("Delete"));
        // Both pointers are taken inside the event loop and before the click. Once the box has
        // ended it is no longer the active modal widget, so asking after exec() would come too
        // late.
        const int result = execWith(box, [&] {
            modal = QApplication::activeModalWidget();
            focus = box->focusWidget();
            button(box, "confirmButton")->click();
        });
        QCOMPARE(result, 1);
        QCOMPARE(modal, box);
        QCOMPARE(focus, button(box, "confirmButton"));
        QCOMPARE(box->owner(), &window);
        // A widget has no window handle until its native window is created, so this comparison has
        // to come after the box has been shown by exec().
        QCOMPARE(box->windowHandle()->transientParent(), window.windowHandle());
    }

    // A panel's style sheet (the preview's and inspector's transparent background)
    // stays out of a box asked from it: the box is drawn with the desktop's palette.
    void askerStyleStaysOut_data()
    {
        // Neither sheet has a selector, so in Qt it applies to the panel and to all widgets below
        // it. A box that inherited the first would lose its ground, and one that inherited the
        // second would show black text on black.
        QTest::addColumn<QString>("styleSheet");
        QTest::addColumn<bool>("translucent");
        QTest::newRow("transparent panel") << QStringLiteral("background:transparent;") << true;
        QTest::newRow("dark panel") << QStringLiteral("background: black; color: black;") << false;
    }
    void askerStyleStaysOut()
    {
        QFETCH(QString, styleSheet);
        QFETCH(bool, translucent);
        QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        panel.setStyleSheet(styleSheet);
        // Set before show(), since the native window gets its alpha channel when it is created.
        panel.setAttribute(Qt::WA_TranslucentBackground, translucent);
        // The box is asked from this inner widget and not from the panel itself, so the owner
        // compared below shows that the box finds the window its asker lies in.
        auto* inside = new QWidget(&panel);
        panel.resize(500, 400);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QApplication::setActiveWindow(&panel);
        KyMessageBox box(inside);
        box.setText(QStringLiteral("The file could not be opened"));
        box.setInformativeText(QStringLiteral("No program could be opened for \"notes.odt\"."));
        box.setConfirmButton(QStringLiteral("OK"));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(box.owner(), &panel);
        // Qt sets this attribute on widgets drawn through a style sheet, so it reveals an
        // inherited sheet as well as one of the box's own.
        QVERIFY(!box.testAttribute(Qt::WA_StyleSheet));
        const QPalette desktop = QApplication::palette();
        QCOMPARE(box.palette().color(QPalette::Window), desktop.color(QPalette::Window));
        QCOMPARE(label(&box, "titleLabel")->palette().color(QPalette::WindowText), desktop.color(QPalette::WindowText));
        // Drawn, the box's ground is the palette's window colour, opaque.
        const QImage drawn = box.grab().toImage();
        // A point four pixels in from the lower left corner, away from the title and the text, so
        // that the ground is read and not a glyph.
        const QColor ground = drawn.pixelColor(4, drawn.height() - 4);
        QCOMPARE(ground.alpha(), 255);
        QCOMPARE(ground.rgb(), desktop.color(QPalette::Window).rgb());
        box.hide();
    }

    // The program's longest titles read whole at the box's width, in either font
    // set and at any scale; one longer than a line takes a second line, and the
    // box grows by it.
    void titlesAreWhole_data()
    {
        QTest::addColumn<QString>("title");
        for (const char* title : { "The tutorial entries could not be created", "The local data could not be deleted",
                                   "The WiFi sync with the device failed.", "Move all Completed items to Trash",
                                   "Re-Sync with Cloud: Replace Local", "The web page could not be opened",
                                   "The address card was not imported" })
            QTest::newRow(title) << QString::fromLatin1(title);
        // The titles above are texts the box must show whole. This one is there to need a second
        // line, so that the box has to grow.
        QTest::newRow("longer than a line") << QStringLiteral("The changes from the cloud could not be stored because "
                                                              "the disk is full");
    }
    void titlesAreWhole()
    {
        QFETCH(QString, title);
        KyMessageBox box;
        box.setInformativeText(QStringLiteral("Please check the disk."));
        // Taken with the informative text but without a title, so that the later difference in
        // height is due to the title alone.
        const int oneLine = box.height();
        const int oneLineTitle = label(&box, "titleLabel")->heightForWidth(330);
        box.setText(title);
        box.setConfirmButton(QStringLiteral("Close"));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QString why;
        // textsWhole() writes its reason into why, and that becomes the failure message.
        QVERIFY2(MessageBoxes::textsWhole(&box, &why), qPrintable(why));
        QLabel* shown = label(&box, "titleLabel");
        // Compares growth and not heights, so no line height of a font has to be known. If the
        // title needs 18 more at width 330 than the empty one did, the box must be 18 higher, and
        // if it needs none, the box must stay as it was.
        QCOMPARE(box.height() - oneLine, shown->heightForWidth(330) - oneLineTitle);
        QVERIFY(label(&box, "informativeTextLabel")->geometry().top() > shown->geometry().bottom());
        QCOMPARE(box.width(), 456);
    }

    // A box asked from a window that goes goes with it: no box is left without its window.
    void goesWithTheWindowItWasAskedFrom()
    {
        // Held by a pointer so that the window can be destroyed in the middle of the test.
        auto window = std::make_unique<QWidget>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
        // The QPointer becomes null when the box is deleted, which is how the end of the test sees
        // that it is gone.
        QPointer<KyMessageBox> box = new KyMessageBox(window.get());
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setConfirmButton(QStringLiteral("OK"));
        // open() returns at once, unlike exec(), so the test can go on and destroy the window
        // while the box is up.
        box->open();
        QVERIFY(box->isVisible());
        QCOMPARE(box->owner(), window.get());
        window.reset();
        // Deletion on close may wait for the event loop, so the check is repeated for a while
        // instead of being made once.
        QTRY_VERIFY(!box);
    }

    // A path or address longer than a line breaks inside the box instead of
    // running off its edge; the text given back is the one set.
    void longWordsBreakInsideTheBox_data()
    {
        QTest::addColumn<QString>("text");
        const QString path = QStringLiteral("/tmp/merivon-test.Ab3dEf/home/.local/share/calverin/Merivon/attachments/"
                                            "Quarterly report for the garden club, final version.odt");
        QTest::newRow("plain path") << QStringLiteral("No program could be opened for \"%1\".").arg(path);
        // convertFromPlainText() escapes the quotes and wraps the text in a paragraph, so this row
        // sends the same long path through as markup.
        QTest::newRow("rich path") << Qt::convertFromPlainText(
            QStringLiteral("No program could be opened for \"%1\". Please check which program your desktop uses.")
                .arg(path),
            Qt::WhiteSpaceNormal);
        QTest::newRow("address") << QStringLiteral("No web browser could be opened for https://calverin.example/"
                                                   "merivon/manual/chapter-seven/the-library-and-its-collections.");
        // With 120 equal letters there is no space, slash or hyphen to break at, so a break has to
        // be made within the word.
        QTest::newRow("one long word") << QString(120, QLatin1Char('x'));
    }
    void longWordsBreakInsideTheBox()
    {
        QFETCH(QString, text);
        KyMessageBox box;
        box.setText(QStringLiteral("The file could not be opened"));
        box.setInformativeText(text);
        box.setConfirmButton(QStringLiteral("OK"));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // The label may hold break marks, but the box must give back the text as it was set,
        // markup included.
        QCOMPARE(box.informativeText(), text);
        QString why;
        QVERIFY2(MessageBoxes::textsWhole(&box, &why), qPrintable(why));
        QLabel* body = label(&box, "informativeTextLabel");
        // What is read is the text set, without the break marks.
        const auto read = [](const QString& shown) {
            // Both texts are laid out before they are compared, so tags and entities drop out and
            // only what a reader sees is left. Qt::mightBeRichText() picks the way of reading, as
            // QLabel does in its automatic format.
            QTextDocument laid;
            if (Qt::mightBeRichText(shown))
                laid.setHtml(shown);
            else
                laid.setPlainText(shown);
            return laid.toPlainText();
        };
        // U+200B is the zero-width space. It is removed from the label's side alone, since the
        // texts set here contain none: the row with one long word must come back as exactly 120
        // letters.
        QCOMPARE(read(body->text()).remove(QChar(0x200B)), read(text));
    }

    void onlyConfirmShowsAndEscapeCancels()
    {
        QWidget window;
        window.show();
        KyMessageBox box(&window);
        box.setConfirmButton(QStringLiteral("Close"));
        box.show();
        // The children of a hidden window count as not visible, so the box is shown before its
        // buttons are asked.
        QVERIFY(button(&box, "confirmButton")->isVisible());
        QVERIFY(!button(&box, "infoButton")->isVisible());
        QVERIFY(!button(&box, "cancelButton")->isVisible());
        QCOMPARE(button(&box, "confirmButton")->text(), QStringLiteral("Close"));
        // Hidden again so that exec() can bring the box up itself for the test of Escape.
        box.hide();

        const int result = execWith(&box, [&] { QTest::keyClick(&box, Qt::Key_Escape); });
        QCOMPARE(result, 0);
        // Closing the window counts as cancel too, also for a box without a parent.
        KyMessageBox orphan;
        orphan.setConfirmButton(QStringLiteral("Close"));
        QCOMPARE(execWith(&orphan, [&] { orphan.close(); }), 0);
        // Return presses the confirm button.
        QCOMPARE(execWith(&orphan, [&] { QTest::keyClick(&orphan, Qt::Key_Return); }), 1);
    }

    void buttonsReadCancelInfoConfirmFromTheLeft()
    {
        KyMessageBox box;
        box.setConfirmButton(QStringLiteral("Delete"));
        box.setCancelButton(QStringLiteral("Cancel"));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // Without a caption the info button stays hidden and takes no part in the order.
        QVERIFY(!button(&box, "infoButton")->isVisible());
        QVERIFY(button(&box, "cancelButton")->x() < button(&box, "confirmButton")->x());

        // The caption is set while the box is already on screen. The new layout may come with a
        // later event, hence the QTRY checks that follow.
        box.setInfoButton(QStringLiteral("More Info"));
        QTRY_VERIFY(button(&box, "infoButton")->isVisible());
        // right() is the last column inside the button, so being smaller than the next button's x
        // means that the two do not overlap.
        QTRY_VERIFY(button(&box, "cancelButton")->geometry().right() < button(&box, "infoButton")->x());
        QVERIFY(button(&box, "infoButton")->geometry().right() < button(&box, "confirmButton")->x());
        // The confirm button keeps its margin of 20 to the right edge.
        QCOMPARE(box.width() - 1 - button(&box, "confirmButton")->geometry().right(), 20);
    }

    void resultsOfTheThreeButtons_data()
    {
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("accepted");
        QTest::addColumn<int>("rejected");
        QTest::newRow("confirm") << "confirmButton" << 1 << 1 << 0;
        QTest::newRow("cancel") << "cancelButton" << 0 << 0 << 1;
        // The info button ends the box with 2, which is neither QDialog::Accepted (1) nor
        // QDialog::Rejected (0). So finished() is sent alone, without accepted() or rejected().
        QTest::newRow("info") << "infoButton" << 2 << 0 << 0;
    }

    void resultsOfTheThreeButtons()
    {
        QFETCH(QString, buttonName);
        QFETCH(int, expected);
        QWidget window;
        window.show();
        KyMessageBox box(&window);
        box.setConfirmButton(QStringLiteral("Go"));
        box.setInfoButton(QStringLiteral("Info"));
        box.setCancelButton(QStringLiteral("Cancel"));
        QSignalSpy accepted(&box, &QDialog::accepted);
        QSignalSpy rejected(&box, &QDialog::rejected);
        QSignalSpy finished(&box, &QDialog::finished);
        const int result = execWith(&box, [&] {
            box.findChild<QPushButton*>(buttonName)->click();
        });
        QCOMPARE(result, expected);
        // QTEST compares with the named column of the current row. It saves a QFETCH, whose
        // variable would clash with the spy of the same name.
        QTEST(int(accepted.count()), "accepted");
        QTEST(int(rejected.count()), "rejected");
        QCOMPARE(finished.count(), 1);
        // The code sent with finished() must equal the return value of exec(), so callers using
        // open() learn the same result.
        QCOMPARE(finished.first().first().toInt(), expected);
        QVERIFY(!box.isVisible());
    }

    void heightFollowsTheInformativeText()
    {
        KyMessageBox box;
        box.setInformativeText(QStringLiteral("Short."));
        // The box has not been shown yet: the setter itself must bring the height up to date.
        const int shortHeight = box.height();
        QCOMPARE(box.sizeHint().width(), 456);

        QLabel* text = label(&box, "informativeTextLabel");
        // A text that needs 28 at width 330 gives a box 128 high. The other 100 must not depend on
        // the text.
        QCOMPARE(shortHeight, text->heightForWidth(330) + 100);
        const int shortTextHeight = text->heightForWidth(330);

        // The <br> tags make this rich text, and three copies make it clearly higher than the
        // short one, so the growth can be compared.
        const QString longText = QStringLiteral("There are still open subtasks for the task you want to complete."
                                                "<br><br>Click 'Auto-Complete' to automatically mark all open "
                                                "subtasks as completed. This action cannot be undone. ")
                                     .repeated(3);
        box.setInformativeText(longText);
        const int longTextHeight = text->heightForWidth(330);
        QVERIFY(longTextHeight > shortTextHeight);
        QCOMPARE(box.height() - shortHeight, longTextHeight - shortTextHeight);
        QCOMPARE(box.width(), 456);
        // Equal limits fix the height, so the setter has to move both of them each time the text
        // changes.
        QCOMPARE(box.minimumHeight(), box.maximumHeight());

        // Title and captions leave the height alone.
        const int before = box.height();
        box.setText(QStringLiteral("A title of one line"));
        box.setConfirmButton(QStringLiteral("Auto-Complete"));
        QCOMPARE(box.height(), before);
    }

    // The shown box gives its text every line it needs: a text with paragraph
    // breaks must not lose its last lines below the label's edge.
    void showsTheWholeInformativeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("one line") << QStringLiteral("Really delete?");
        // The paragraph breaks are plain newlines here, unlike the <br> tags in
        // heightFollowsTheInformativeText().
        QTest::newRow("paragraphs") << QStringLiteral(
            "This will cause all data on your device to be deleted and replaced with the data stored in the "
            "Cloud. \n\nThis action cannot be undone. Are you sure you want to do this?");
        QTest::newRow("long paragraphs") << QStringLiteral(
            "This will cause all data that has been created or modified on your device to be re-transmitted to "
            "the Cloud.\n\nData on your device and in the Cloud will be replaced in the Cloud with the version "
            "stored on your device and pushed on to all other devices. Data from the Cloud that has not been "
            "modified on your device will remain unmodified on your device. \n\nThis action cannot be undone. "
            "Are you sure you want to do this?");
    }

    void showsTheWholeInformativeText()
    {
        QFETCH(QString, text);
        QWidget window;
        window.show();
        KyMessageBox box(&window);
        box.setText(QStringLiteral("Re-Sync with Cloud: Replace Local"));
        box.setInformativeText(text);
        box.setConfirmButton(QStringLiteral("Replace Local"));
        box.setCancelButton(QStringLiteral("Cancel"));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QLabel* body = label(&box, "informativeTextLabel");
        // Uses the width the label really got and not the nominal 330, so a layout that makes the
        // label narrower also has to make it higher.
        QVERIFY2(body->height() >= body->heightForWidth(body->width()),
                 qPrintable(QStringLiteral("text label %1 high, needs %2 at width %3")
                                .arg(body->height()).arg(body->heightForWidth(body->width())).arg(body->width())));
        // The text stays above the buttons.
        QVERIFY(body->geometry().bottom() < button(&box, "confirmButton")->y());
        QCOMPARE(box.width(), 456);
    }
};

// The moc output is included below because the class with Q_OBJECT is declared in this .cpp and
// not in a header.
MERIVON_TEST_MAIN(TestKyMessageBox)
#include "tst_kymessagebox.moc"
