// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/background_run.h"
#include "main_window/form1.h"
#include "main_window/keyword_list_model.h"
#include "main_window/limited_text_edit.h"
#include "main_window/progress_dialog.h"
#include "page_generation/page_template.h"
#include "platform/file_system.h"
#include "platform/system_folders.h"
#include "support/default_promotion_host.h"
#include "support/fakes.h"
#include "support/folder_double.h"
#include "support/folder_files.h"
#include "support/pages.h"
#include "support/qt_printers.h"
#include "support/wine.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#ifdef __GLIBC__
#include <pthread.h>
#endif

namespace {

// Once the run's progress dialog is up while the folder holds the run at its stalled step: Cancel is pressed, and
// the folder answers again unless told to stay stalled.
class CancelOnceStalled {
public:
    // With release left true, the stalled step returns right after the click and the run can reach
    // its own end. With false, the folder stays stalled and the test itself has to call release()
    // before it finishes.
    CancelOnceStalled(QWidget& window, FolderDouble& folder, bool release = true)
    {
        // The lambda keeps references to the window and the folder and a pointer to this object,
        // so both must outlive it and it must stay where it was built.
        QObject::connect(&watch_, &QTimer::timeout, [&window, &folder, release, this] {
            auto* dialog = window.findChild<QProgressDialog*>("RunProgress");
            // The timer goes on ticking after the click, so the cancelled flag is what keeps
            // Cancel from being pressed twice. The other conditions make the moment exact: the
            // dialog can be seen and the run is held at the chosen step.
            if (cancelled || !dialog || !dialog->isVisible() || !folder.stalled())
                return;
            QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
            cancelled = true;
            // The clock starts only after the click has been delivered, so it reads slightly less
            // than the time since the window heard it. WindowRun therefore accepts a wait 50 ms
            // short of the give-up time.
            sinceCancel.start();
            // The order matters: the request to cancel is in place before the held step returns,
            // so the run cannot slip on to further pages first.
            if (release)
                folder.release();
        });
        // The timer can fire only while an event loop runs in this thread, which here means during
        // the wait that the click on "Make HTML web pages" starts.
        watch_.start(10);
    }
    // Tests assert this after the run, since a run that was never stalled or never showed its
    // dialog would otherwise pass unnoticed.
    bool cancelled = false;
    // Not valid until Cancel has been pressed, so a reader has to ask isValid() before elapsed().
    QElapsedTimer sinceCancel;

private:
    // Declared last and so destroyed first: no tick can reach the lambda once the fields it uses
    // are gone.
    QTimer watch_;
};

// Gives each test a fresh temporary folder, fresh doubles and a loaded form that is not yet shown.
// Tests that need focus or real visibility call show() themselves.
class Window : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the bodies can rely on a loaded
    // form.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // Loading makes the working folder and a list.txt in it. Tests write their own list over
        // that one or remove it, and they can only do so after this step.
        ASSERT_TRUE(form.load());
    }

    // Looks a control up by object name, and by class as well when W is given. A miss is recorded
    // as a non-fatal failure, because fatal assertions cannot be used in a function that returns a
    // value; the caller then receives null.
    template <typename W = QWidget> W* find(const char* name)
    {
        W* widget = form.findChild<W*>(QLatin1StringView(name));
        if (!widget)
            ADD_FAILURE() << "no " << name;
        return widget;
    }

    // Reads the display text of the rows the model holds at this moment, so a long keyword comes
    // back in its cut form.
    QStringList listItems()
    {
        QStringList items;
        const QAbstractItemModel* model = find<QListView>("List1")->model();
        for (int row = 0; row < model->rowCount(); ++row)
            items.append(model->index(row, 0).data().toString());
        return items;
    }

    // The preview as CR LF text, whatever form the box keeps its line breaks in.
    QString preview() { return withCrLfBreaks(find<QPlainTextEdit>("Text4")->toPlainText()); }

    // The click returns only when the run is over and the closing message has been handed to the
    // message boxes. Timers, stalls and onShow hooks therefore have to be set up before this call.
    void clickMakePages() { QTest::mouseClick(find<QPushButton>("Command1"), Qt::LeftButton); }

    // The order of these members is needed: folder is built from root, and form is built on the
    // four doubles. Destruction runs the other way, so the form goes before the things it uses.
    QTemporaryDir root;
    QString folder = root.filePath("ISP");
    FolderDouble fileSystem;
    // The fraction becomes the number added to a name that is taken: 0.4321 turns "hedge" into
    // "hedge4321".
    ScriptedRandom random { { 0.4321f } };
    RecordingMessageBoxes messages;
    RecordingOpener opener;
    Form1 form { { fileSystem, random, messages, opener }, folder };
};

// One row of the design table below. The rows are filled by position, so a change in the order of
// these fields has to be made in every row too.
struct ControlCase {
    // Both the object name to look up and the name of the generated test, so it must be unique and
    // made of letters and digits.
    const char* name;
    // Compared with inherits(), so a subclass passes: Text8 is listed as QPlainTextEdit though it
    // is a LimitedTextEdit.
    const char* kind;
    // Relative to the parent widget, as QWidget::geometry() reports it.
    QRect geometry;
    QString text;
    bool enabled;
    // Whether the control would be seen if the form were shown.
    bool visible;
    const char* fontFamily; // nullptr: the window's default font
    // Compared only when fontFamily is set; rows with the default font carry 0 here.
    qreal points;
    bool bold;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ControlCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ControlCase& c, std::ostream* os)
{
    *os << c.name;
}

// Gives the one text that a control of any class in the table shows, so that a single comparison
// serves all rows.
QString textOf(QWidget* w)
{
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    // The box hands its text back with bare line feeds, while the table writes breaks as CR LF, as
    // in the row of Text4.
    if (auto* edit = qobject_cast<QPlainTextEdit*>(w))
        return withCrLfBreaks(edit->toPlainText());
    // Covers both the push buttons and the check box, which share this base class.
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text();
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    if (auto* box = qobject_cast<QGroupBox*>(w))
        return box->title();
    // The list view ends up here; its row in the table expects an empty text.
    return {};
}

// Window already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second testing::Test base.
class WindowControl : public Window, public testing::WithParamInterface<ControlCase> { };

TEST_P(WindowControl, IsDrawnAsDesigned)
{
    const ControlCase& c = GetParam();
    QWidget* w = find(c.name);
    // find() has already recorded a missing control; this stops the test before the null pointer
    // is used.
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->inherits(c.kind)) << w->metaObject()->className();
    EXPECT_EQ(w->geometry(), c.geometry);
    // Text3 and Label8 hold the promotion host, which a build for another host changes (tests/site/ checks it).
    if (!c.text.contains(u"www.kwpages.test") || Product::promotionHost == u"www.kwpages.test") {
        EXPECT_EQ(textOf(w), c.text);
    }
    EXPECT_EQ(w->isEnabled(), c.enabled);
    // The form is never shown in this test, so isVisible() would be false for every control.
    // isVisibleTo() answers as if the form were on screen.
    EXPECT_EQ(w->isVisibleTo(&form), c.visible);
    if (c.fontFamily) {
        EXPECT_EQ(w->font().family(), c.fontFamily);
        // The sizes are fractions such as 8.25 and 9.75, which the integer pointSize() could not
        // tell from their neighbours.
        EXPECT_DOUBLE_EQ(w->font().pointSizeF(), c.points);
    } else {
        // A control without a font of its own must match the application font in full, not just in
        // family and size.
        EXPECT_EQ(w->font(), QApplication::font());
    }
    EXPECT_EQ(w->font().bold(), c.bold);
}

const char* arial = "Arial";
// The text that Text5 and Text4 start with. Later tests compare Text5 with it to show that a run
// left the box alone.
const QString systemBox = "do not enter data - system box";

// Each row reads name, class, geometry, text, enabled, visible, font family, points, bold. The
// lambda at the end names each test after its control, so a failure report points straight at the
// row.
INSTANTIATE_TEST_SUITE_P(Table, WindowControl,
    testing::Values(
        ControlCase { "Text9", "QLineEdit", { 184, 144, 49, 21 }, "http://", false, true, nullptr, 0, false },
        ControlCase { "Check1", "QCheckBox", { 528, 96, 81, 81 },
            "No Refresh Metatag - these pages will not  reroute to main URL", true, true, arial, 8.25, false },
        ControlCase { "Text8", "QPlainTextEdit", { 184, 224, 417, 49 }, "", true, true, nullptr, 0, false },
        ControlCase {
            "Command4", "QPushButton", { 448, 96, 73, 81 }, "How do I use this?", true, true, arial, 8.25, true },
        ControlCase { "Command3", "QPushButton", { 0, 408, 177, 25 }, "write keywords", true, true, arial, 8.25, true },
        ControlCase { "List1", "QListView", { 8, 24, 169, 355 }, "", true, true, nullptr, 0, false },
        ControlCase { "Command2", "QPushButton", { 448, 8, 145, 33 }, "Put into listbox from file", true, false, arial,
            8.25, false },
        ControlCase { "Frame1", "QGroupBox", { 216, 296, 337, 41 }, "System", true, false, nullptr, 0, false },
        ControlCase { "Text7", "QLineEdit", { 8, 16, 17, 19 }, "\"", true, false, nullptr, 0, false },
        ControlCase { "Text6", "QLineEdit", { 184, 184, 417, 21 }, "hi there, welcome to our web site or whatever....",
            true, true, arial, 8.25, false },
        ControlCase { "Text5", "QLineEdit", { 184, 64, 417, 21 }, systemBox, false, true, arial, 8.25, false },
        ControlCase {
            "Command1", "QPushButton", { 256, 400, 345, 33 }, "Make HTML web pages", true, true, arial, 8.25, false },
        ControlCase {
            "Text4", "QPlainTextEdit", { 184, 280, 417, 113 }, systemBox + "\r\n", false, true, arial, 8.25, false },
        ControlCase { "Text3", "QLineEdit", { 240, 144, 201, 21 }, "www.kwpages.test", true, true, arial, 8.25, false },
        ControlCase { "Text2", "QLineEdit", { 184, 104, 257, 21 }, "please click here or whatever....", true, true,
            arial, 8.25, false },
        ControlCase { "Text1", "QLineEdit", { 184, 24, 417, 21 }, "", true, true, arial, 8.25, false },
        ControlCase {
            "Label8", "QLabel", { 16, 384, 161, 17 }, "http://www.kwpages.test", true, true, arial, 9.75, true },
        ControlCase { "Label7", "QLabel", { 184, 208, 97, 17 }, "Description", true, true, arial, 8.25, false },
        ControlCase { "Label6", "QLabel", { 8, 8, 73, 17 }, "Keywords", true, true, arial, 8.25, false },
        ControlCase { "Label5", "QLabel", { 184, 168, 233, 17 }, "Message to viewer", true, true, arial, 8.25, false },
        ControlCase { "Label4", "QLabel", { 184, 48, 417, 17 },
            "Keywords - click on the 'write keywords' button to list all your keywords", true, true, arial, 8.25,
            false },
        ControlCase { "Label3", "QLabel", { 184, 128, 249, 17 }, "URL link text should go to (NO http://  needed)",
            true, true, arial, 8.25, false },
        ControlCase { "Label2", "QLabel", { 184, 88, 73, 17 }, "Link Text", true, true, arial, 8.25, false },
        ControlCase {
            "Label1", "QLabel", { 184, 8, 137, 17 }, "Title of your web page(s)", true, true, arial, 8.25, false }),
    [](const testing::TestParamInfo<ControlCase>& info) { return info.param.name; });

TEST_F(Window, HasItsDesignedFrame)
{
    SKIP_IN_A_BUILD_FOR_ANOTHER_PROMOTION_HOST();
    EXPECT_EQ(form.objectName(), "Form1");
    EXPECT_EQ(form.size(), QSize(609, 434));
    // Equal minimum and maximum sizes mean that the user cannot resize the window, which the fixed
    // geometries of the table depend on.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(
        form.windowTitle(), "www.kwpages.test for instructions - click on 'Search Engine Optimization' AND WARNINGS!");
    // The box starts ticked, so a first run writes plain pages. A run unticks it, and the next one
    // then writes refresh pages.
    EXPECT_TRUE(find<QCheckBox>("Check1")->isChecked());
}

TEST_F(Window, TextInTheSystemBoxesIsRedEvenWhileDisabled)
{
    // Both boxes are disabled, and Qt draws disabled text from its own colour group, usually grey.
    // The red therefore has to be set in the Disabled group to be seen.
    for (const char* name : { "Text5", "Text4" })
        EXPECT_EQ(find(name)->palette().color(QPalette::Disabled, QPalette::Text), QColor(Qt::red)) << name;
    // An ordinary input box as the counter-check: the red must not spread beyond the system boxes.
    EXPECT_EQ(find("Text6")->palette().color(QPalette::Active, QPalette::Text), QColor(Qt::black));
}

TEST_F(Window, InputsAreNamedByTheirLabels)
{
    // A line edit has no caption that assistive tools could read out, so it takes the words of its
    // label. These strings repeat the label rows of the table above, and a change to a label has
    // to be made in both places.
    EXPECT_EQ(find("Text1")->accessibleName(), "Title of your web page(s)");
    EXPECT_EQ(find("Text2")->accessibleName(), "Link Text");
    EXPECT_EQ(find("Text3")->accessibleName(), "URL link text should go to (NO http://  needed)");
    EXPECT_EQ(find("Text6")->accessibleName(), "Message to viewer");
    EXPECT_EQ(find("Text8")->accessibleName(), "Description");
    EXPECT_EQ(find("List1")->accessibleName(), "Keywords");
}

TEST_F(Window, TabVisitsTheEnabledVisibleControlsInDesignedOrder)
{
    form.show();
    form.activateWindow();
    // Keyboard focus exists only in an active window. Without this wait focusWidget() could be
    // null on the next lines.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    find("Text1")->setFocus();
    QStringList visited { QApplication::focusWidget()->objectName() };
    // Ten Tabs from Text1 pass nine other controls and come back to the start, so the list has
    // eleven entries with Text1 at both ends. The disabled Text9, Text5 and Text4 and the hidden
    // Command2 and Text7 must not appear.
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget()->objectName());
    }
    // Text8 is a multi-line box, which by default takes Tab as a character. The walk gets from it
    // to Check1 only if Tab moves the focus there.
    EXPECT_EQ(visited,
        QStringList({ "Text1", "Text2", "Text3", "Command1", "Text6", "List1", "Command3", "Command4", "Text8",
            "Check1", "Text1" }));
}

TEST_F(Window, DescriptionHoldsAtMost150CharactersCountingBreaksTwice)
{
    auto* text8 = find<LimitedTextEdit>("Text8");
    // The sum: 146 letters, plus 2 for the break, plus "b" and "c" make 150, so "d" is refused.
    QTest::keyClicks(text8, QString(146, 'a'));
    QTest::keyClick(text8, Qt::Key_Return);
    QTest::keyClicks(text8, "bcd");
    EXPECT_EQ(text8->toPlainText(), QString(146, 'a') + "\nbc");
    EXPECT_EQ(text8->countedLength(), 150);

    text8->clear();
    // Inserted in one go, as a paste is: 149 plus 2 for the break would be 151, so the text is cut
    // before the break. The "y" goes too, although one more letter would have fitted.
    text8->insertPlainText(QString(149, 'x') + "\nyz");
    EXPECT_EQ(text8->toPlainText(), QString(149, 'x')) << "a break that does not fit whole is cut";
    // A typed break follows the same rule and is refused at 149, while the single letter after it
    // still fits and brings the count to 150.
    QTest::keyClick(text8, Qt::Key_Return);
    EXPECT_EQ(text8->countedLength(), 149);
    QTest::keyClicks(text8, "q");
    EXPECT_EQ(text8->countedLength(), 150);
}

TEST_F(Window, HowDoIUseThisShowsTheWarning)
{
    SKIP_IN_A_BUILD_FOR_ANOTHER_PROMOTION_HOST();
    QTest::mouseClick(find<QPushButton>("Command4"), Qt::LeftButton);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(messages.shown[0].text,
        "It is important that you go to our web site www.kwpages.test and read the SHORT HELP FILE "
        "instructions as well as what YOU SHOULD AND SHOULD NOT DO when promoting your site with this tool - "
        "click on the 'Search Engine Optimization' link.\r\n\r\nIf you do not do this, IT IS VERY POSSIBLE "
        "YOUR SITE WILL BE PENALISED OR BANNED FROM THE SEARCH ENGINES!!!");
}

// Enter presses the button that has the focus, as Space does.
TEST_F(Window, EnterPressesTheFocusedButton)
{
    form.show();
    form.activateWindow();
    // The keys go to the focused widget, and there is one only while the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    for (const Qt::Key key : { Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space }) {
        // Cleared for each key, so that the count of one below shows that this key pressed the
        // button exactly once.
        messages.shown.clear();
        find("Command4")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), key);
        ASSERT_EQ(messages.shown.size(), 1u) << key;
        EXPECT_EQ(messages.shown[0].text, Form1::usageWarningText());
    }
}

// A request to end the program that closes the note of "write keywords" ends the command too.
TEST_F(Window, ARequestToEndTheProgramAtTheWriteKeywordsNoteOpensNoEditor)
{
    // The hook runs while the note is being shown, which stands for a request that arrives with
    // the note still open.
    messages.onShow = [this] { form.endOnRequest(); };
    QTest::mouseClick(find<QPushButton>("Command3"), Qt::LeftButton);
    EXPECT_EQ(messages.shown.size(), 1u);
    // Without the request the same click goes on to open list.txt, as
    // WriteKeywordsInstructsThenOpensTheListFile shows.
    EXPECT_TRUE(opener.opened.isEmpty());
}

// Once the application is quitting (QCoreApplication::exit), every event loop of the window's thread ends at once, so
// a run started then is held without one: it is stopped as for the end of the program, or given up on when the
// folder does not answer, and its outcome goes to standard error, as nobody may be there to read a box.
struct RunAfterTheExit {
    const char* name;
    FolderDouble::Step stall;
    // Only the beginning is compared. An empty string fits any outcome, so the "Answering" row
    // asks only that something was written.
    std::string outcomeStart; // on standard error
};

class WindowRunAfterTheExit : public Window, public testing::WithParamInterface<RunAfterTheExit> { };

TEST_P(WindowRunAfterTheExit, ReturnsWithTheOutcomeOnStandardError)
{
    writeFile(folder + "/list.txt", "a\r\nb\r\n");
    fileSystem.stallAt(GetParam().stall);
    // Called before the click, so the run starts in a program that is already quitting.
    QCoreApplication::exit(0);
    testing::internal::CaptureStderr();
    clickMakePages();
    // Ends the capture as well as returning the text, and comes before the checks so that standard
    // error is back in its place when they report.
    const std::string told = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(told.empty());
    EXPECT_EQ(told.substr(0, GetParam().outcomeStart.size()), GetParam().outcomeStart) << told;
    // In the "Stalled" case the run's thread has been left behind, held in the folder; this lets
    // it go.
    fileSystem.release();
    // The thread still uses the fixture's fileSystem, so the test must not end before it has.
    QTRY_VERIFY_WITH_TIMEOUT(!BackgroundRun::anyGoing(), 30000);
}

INSTANTIATE_TEST_SUITE_P(Folders, WindowRunAfterTheExit,
    testing::Values(RunAfterTheExit { "Answering", FolderDouble::Step::None, "" },
        RunAfterTheExit { "Stalled", FolderDouble::Step::Open,
            "Reading the keyword list was cancelled, so no page was written.\n\nThe working folder stopped "
            "answering" }),
    [](const testing::TestParamInfo<RunAfterTheExit>& info) { return std::string(info.param.name); });

TEST_F(Window, WriteKeywordsInstructsThenOpensTheListFile)
{
    // Loading made a list already. With it gone, the last check below shows that the command
    // itself creates the file before it is opened.
    QFile::remove(folder + "/list.txt");
    QTest::mouseClick(find<QPushButton>("Command3"), Qt::LeftButton);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Write all your keywords one word or phrase per line");
    EXPECT_EQ(opener.opened, QStringList { folder + "/list.txt" });
    EXPECT_TRUE(QFileInfo(folder + "/list.txt").isFile());
}

TEST_F(Window, MakeHtmlWebPagesWritesThePagesAndShowsTheLast)
{
    writeFile(folder + "/list.txt", "garden shears\r\nhedge\r\n");
    QTest::keyClicks(find("Text1"), "Tools");
    // Typed as "two", Return, "lines"; the page inputs below expect this as "two\r\nlines", with
    // the break turned into CR LF.
    QTest::keyClicks(find("Text8"), "two");
    QTest::keyClick(find("Text8"), Qt::Key_Return);
    QTest::keyClicks(find("Text8"), "lines");
    clickMakePages();

    PageInputs page { "Tools", "please click here or whatever....", "www.kwpages.test",
        "hi there, welcome to our web site or whatever....", "two\r\nlines" };
    // ASCII pages: the same bytes in every 8-bit encoding.
    EXPECT_EQ(fileBytes(folder + "/garden shears.html"),
        (buildPage(PageForm::Plain, page, "garden shears") + "\r\n").toLatin1());
    EXPECT_EQ(fileBytes(folder + "/hedge.html"), (buildPage(PageForm::Plain, page, "hedge") + "\r\n").toLatin1());
    EXPECT_EQ(listItems(), QStringList({ "garden shears", "hedge" }));
    EXPECT_EQ(find<QLineEdit>("Text5")->text(), "hedge");
    EXPECT_EQ(preview(), buildPage(PageForm::Plain, page, "hedge"));
    // The run has unticked the box by itself, and this is what makes the second run below write
    // the other form of page.
    EXPECT_FALSE(find<QCheckBox>("Check1")->isChecked());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0],
        (Message { MessageIcon::Information, "HTML files created in " + nativePath(folder) + " directory." }));

    // A second run without touching the box writes refresh pages; "hedge" is taken and gets a number.
    clickMakePages();
    // Both keywords have pages from the first run. The scripted 0.4321 gives the number 4321, so
    // the new page stands beside hedge.html instead of replacing it.
    EXPECT_EQ(fileBytes(folder + "/hedge4321.html"), (buildPage(PageForm::Refresh, page, "hedge") + "\r\n").toLatin1());
    EXPECT_EQ(find<QLineEdit>("Text5")->text(), "hedge4321");
    EXPECT_EQ(preview(), buildPage(PageForm::Refresh, page, "hedge"));
}

TEST_F(Window, AnEmptyTitleIsFilledWithThePromotionUrl)
{
    SKIP_IN_A_BUILD_FOR_ANOTHER_PROMOTION_HOST();
    writeFile(folder + "/list.txt", "hedge\r\n");
    clickMakePages();
    // The run writes the substitute into the box as well as into the page, so the user sees which
    // title was used.
    EXPECT_EQ(find<QLineEdit>("Text1")->text(), "http://www.kwpages.test");
    EXPECT_TRUE(fileBytes(folder + "/hedge.html").contains("<title>http://www.kwpages.test</title>"));
}

TEST_F(Window, ANewListReportsItsUrlLineAsSkipped)
{
    SKIP_IN_A_BUILD_FOR_ANOTHER_PROMOTION_HOST();
    // No list is written here: the run reads the one that loading made, whose single line is the
    // promotion URL. Its slashes cannot be part of a file name, so no page comes of it.
    clickMakePages();
    EXPECT_EQ(listItems(), QStringList { "http://www.kwpages.test" });
    EXPECT_EQ(filesIn(folder).keys(), QStringList { "list.txt" });
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Exclamation);
    // A skipped keyword still appears in the list box and the keyword box; only the page is
    // lacking.
    EXPECT_EQ(find<QLineEdit>("Text5")->text(), "http://www.kwpages.test");
}

TEST_F(Window, AMissingListShowsOnlyTheReloadMessageAndKeepsThePreview)
{
    // Takes away the list made at loading, so the run finds none and ends with the critical
    // message alone.
    QFile::remove(folder + "/list.txt");
    clickMakePages();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Critical);
    EXPECT_TRUE(listItems().isEmpty());
    EXPECT_EQ(find<QLineEdit>("Text5")->text(), systemBox);
    // The box is unticked even though no page was written.
    EXPECT_FALSE(find<QCheckBox>("Check1")->isChecked());
}

TEST_F(Window, CancelLeavesTheStateOfTheLastPageWritten)
{
    writeFile(folder + "/list.txt", "a\r\nb\r\nc\r\nd\r\n");
    // The stall is counted in calls: the first write, "a", goes through and the second is held.
    fileSystem.stallAt(FolderDouble::Step::Write, 2); // "b", the page in hand when Cancel comes
    // Releases the folder after the click, so "b" is finished and counted and the run stops before
    // "c".
    const CancelOnceStalled cancel(form, fileSystem);
    clickMakePages();

    EXPECT_TRUE(cancel.cancelled);
    EXPECT_EQ(filesIn(folder).keys(), QStringList({ "a.html", "b.html", "list.txt" }));
    EXPECT_EQ(find<QLineEdit>("Text5")->text(), "b");
    EXPECT_FALSE(find<QCheckBox>("Check1")->isChecked());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0],
        (Message { MessageIcon::Information,
            "The run was cancelled after 2 of 4 keywords: 2 pages written in " + nativePath(folder) + "." }));
}

TEST_F(Window, AHundredThousandKeywordsRunThroughTheWindow)
{
    // Proves that nothing in the path is quadratic: such a run would take hours, not seconds.
    QByteArray list;
    const int count = 100000;
    // The spacing of the keywords that can become pages: 1 makes every keyword a page, 10 only
    // each tenth.
    const int every = pageEvery();
    // Counted back from the end so that the last keyword is a good one whatever the spacing: for i
    // = 99999 the remainder is 0. The slash in the others gets them skipped. The totals below are
    // count / every, which is exact only if the spacing divides 100000.
    for (int i = 0; i < count; ++i)
        list += ((count - 1 - i) % every == 0 ? "keyword " : "bad/keyword ") + QByteArray::number(i) + "\r\n";
    writeFile(folder + "/list.txt", list);
    FolderDouble memory;
    // Keeps the pages off the disk, so that the time measured is that of the program and not of
    // creating many files.
    memory.pagesInMemory = true;
    // The fixture's form is bound to the fixture's own folder double, so this test builds a second
    // window over the one in memory.
    Form1 window { { memory, random, messages, opener }, folder };
    ASSERT_TRUE(window.load());
    // Starts as true so that the check below fails if no message is ever shown.
    bool dialogUpWithMessage = true;
    messages.onShow = [&] { dialogUpWithMessage = window.findChild<QProgressDialog*>() != nullptr; };
    QTest::mouseClick(window.findChild<QPushButton*>("Command1"), Qt::LeftButton);
    EXPECT_FALSE(dialogUpWithMessage) << "the progress dialog is gone before the closing message";
    EXPECT_EQ(window.findChild<QListView*>("List1")->model()->rowCount(), count);
    EXPECT_EQ(window.findChild<QLineEdit*>("Text5")->text(), "keyword 99999");
    ASSERT_EQ(messages.shown.size(), 1u);
    // The closing message has two forms: with a spacing of 1 nothing is skipped and the short one
    // is used, otherwise it counts the pages and the skipped keywords.
    if (every == 1)
        EXPECT_EQ(messages.shown[0].text, "HTML files created in " + nativePath(folder) + " directory.");
    else
        EXPECT_TRUE(messages.shown[0].text.startsWith(QStringLiteral("%1 pages written in %2; %3 keywords skipped:")
                                                          .arg(count / every)
                                                          .arg(nativePath(folder))
                                                          .arg(count - count / every)));
    EXPECT_EQ(memory.pages().size(), count / every);
}

TEST_F(Window, TheListBoxAndTheKeywordBoxShowLongKeywordsCut)
{
    // The last line has no line break and still counts as a keyword. The two long ones are listed
    // but get no page, so hedge.html is the only new file.
    writeFile(folder + "/list.txt", "hedge\r\n" + QByteArray(300, 'y') + "\r\n" + QByteArray(3000000, 'x'));
    clickMakePages();
    // The cut form is the first 250 characters and an ellipsis, so 300 and 3000000 letters both
    // come out 251 characters long.
    const QString cut = QString(250, u'x') + QChar(0x2026);
    EXPECT_EQ(listItems(), QStringList({ "hedge", QString(250, u'y') + QChar(0x2026), cut }));
    EXPECT_EQ(find<QLineEdit>("Text5")->text(), cut);
    EXPECT_EQ(filesIn(folder).keys(), QStringList({ "hedge.html", "list.txt" }));
}

// Two lists are never held at once: the list box lets go of the last one before the run reads the list again.
TEST_F(Window, TheListBoxIsEmptiedWhileTheListIsReadAgain)
{
    writeFile(folder + "/list.txt", "a\r\nb\r\n");
    QAbstractItemModel* listBox = find<QListView>("List1")->model();
    std::vector<int> rowsWhileReading;
    fileSystem.whileReading = [&](qint64) { rowsWhileReading.push_back(listBox->rowCount()); };
    clickMakePages();
    // The box has to hold rows before the second run, or finding it empty during the reading would
    // prove nothing.
    ASSERT_EQ(listBox->rowCount(), 2);
    // Drops what the hook noted during the first run, when the box was empty anyway.
    rowsWhileReading.clear();
    clickMakePages();
    // One element with the value 0, not an empty vector: the hook was called once, and the box had
    // no rows then.
    EXPECT_EQ(rowsWhileReading, std::vector<int> { 0 });
    EXPECT_EQ(listBox->rowCount(), 2);
}

TEST_F(Window, CancelWhileTheListIsReadWritesNothingAndSaysSo)
{
    writeFile(folder + "/list.txt", "a\r\nb\r\n");
    // Holds the run while it reads the list, before any keyword is known, so the message can give
    // no count of keywords.
    fileSystem.stallAt(FolderDouble::Step::ReadList);
    const CancelOnceStalled cancel(form, fileSystem);
    clickMakePages();

    EXPECT_TRUE(cancel.cancelled);
    EXPECT_EQ(filesIn(folder).keys(), QStringList { "list.txt" });
    EXPECT_EQ(find<QListView>("List1")->model()->rowCount(), 0);
    EXPECT_EQ(find<QLineEdit>("Text5")->text(), systemBox);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0],
        (Message { MessageIcon::Information, "Reading the keyword list was cancelled, so no page was written." }));
}

TEST_F(Window, AListThatIsNotAFileIsNamedByTheReloadToo)
{
    QFile::remove(folder + "/list.txt");
    // A folder now bears the list's name, so something is found there that cannot be read as a
    // list.
    QDir().mkdir(folder + "/list.txt");
    // Command2 is hidden and cannot be reached with the mouse, so it is pressed through its
    // click() slot.
    find<QPushButton>("Command2")->click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Critical);
    EXPECT_TRUE(messages.shown[0].text.startsWith("list.txt in " + nativePath(folder) + " is a folder, not a file"))
        << messages.shown[0].text.toStdString();
    EXPECT_TRUE(listItems().isEmpty());
}

struct StalledStep {
    const char* name;
    FolderDouble::Step step;
    // Counted from 1 among the calls of that step: Write with 2 is the page of the second keyword.
    int atCall;
    // May hold %1 for the folder's name, filled in when it is compared.
    QString messageStart; // after the folder's name
    QString keywordBox;
    // Can be more than the message counted: a page still in hand when the run was given up on is
    // finished later.
    QStringList pages; // once the folder answers again
};

void PrintTo(const StalledStep& stalled, std::ostream* os)
{
    *os << stalled.name;
}

class WindowRun : public testing::TestWithParam<StalledStep> { };

// A folder that stops answering leaves the window answering, whether it stalls before the click or during a write:
// the progress dialog comes up, its Cancel is heard, and the window does not wait for the folder: the closing
// message says that the folder stopped answering. Nothing else of the window takes a click meanwhile.
TEST_P(WindowRun, CancelWhileTheFolderDoesNotAnswerEndsTheRunWithoutIt)
{
    const StalledStep& stalled = GetParam();
    QTemporaryDir root;
    const QString folder = root.path();
    // Written before the form is loaded, so that loading meets this list.
    writeFile(folder + "/list.txt", "a\r\nb\r\nc\r\n");
    FolderDouble fileSystem;
    fileSystem.pagesInMemory = true;
    ScriptedRandom random { { 0.5f } };
    RecordingMessageBoxes messages;
    RecordingOpener opener;
    Form1 form({ fileSystem, random, messages, opener }, folder);
    ASSERT_TRUE(form.load());
    // The click sent through the window system below needs a native window, which exists only once
    // the form is shown.
    form.show();
    // Set after load(), so that it is the run that meets the stall and not the loading of the
    // window.
    fileSystem.stallAt(stalled.step, stalled.atCall);

    // This value and the two after it start out as failing ones, so a timer or hook that never
    // runs cannot pass for success.
    bool dialogStayedUp = false;
    bool stalledAtTheMessage = false;
    qint64 messageAfterCancel = -1;
    // Keeps the folder stalled after the click, since the test is about a run that ends without an
    // answer.
    const CancelOnceStalled cancel(form, fileSystem, false);
    QTimer clickAway;
    QObject::connect(&clickAway, &QTimer::timeout, [&] {
        auto* dialog = form.findChild<QProgressDialog*>("RunProgress");
        // Waits until Cancel has been pressed, so the click falls in the time when the window is
        // waiting for the folder to answer.
        if (!cancel.cancelled || !dialog)
            return;
        dialogStayedUp = dialog->isVisible();
        // Through the window system, as a person's click comes, which a modal dialog keeps from the window.
        auto* howToUse = form.findChild<QPushButton*>("Command4");
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, howToUse->mapTo(&form, howToUse->rect().center()));
        clickAway.stop();
    });
    clickAway.start(10);
    messages.onShow = [&] {
        // Noted while the message is being shown: still stalled here means that the window did not
        // wait for the folder.
        stalledAtTheMessage = fileSystem.stalled();
        messageAfterCancel = cancel.sinceCancel.isValid() ? cancel.sinceCancel.elapsed() : -1;
    };
    QTest::mouseClick(form.findChild<QPushButton*>("Command1"), Qt::LeftButton);

    EXPECT_TRUE(cancel.cancelled) << "the dialog came up while the folder stalled";
    EXPECT_TRUE(dialogStayedUp);
    EXPECT_TRUE(stalledAtTheMessage) << "the window waited for the stalled folder";
    // The lower bound shows that the folder was given its full time after the Cancel; the 50 ms
    // allow for the clock starting after the click. The five seconds above leave room for a busy
    // machine.
    EXPECT_GE(messageAfterCancel, BackgroundRun::giveUpAfter.count() - 50);
    EXPECT_LT(messageAfterCancel, BackgroundRun::giveUpAfter.count() + 5000);
    ASSERT_EQ(messages.shown.size(), 1u) << "the window took a click during the run";
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Exclamation);
    EXPECT_TRUE(messages.shown[0].text.startsWith(
        stalled.messageStart.arg(nativePath(folder)) + "\n\nThe working folder stopped answering"))
        << messages.shown[0].text.toStdString();
    EXPECT_EQ(form.findChild<QLineEdit*>("Text5")->text(), stalled.keywordBox);
    EXPECT_EQ(form.findChild<QProgressDialog*>("RunProgress"), nullptr);

    // The run's thread ends by itself once the folder answers, after the step in hand.
    fileSystem.release();
    // The thread left behind still works on the local fileSystem, so the test waits for it before
    // the locals are destroyed and before the pages are looked at.
    QTRY_VERIFY_WITH_TIMEOUT(!BackgroundRun::anyGoing(), 30000);
    EXPECT_EQ(fileSystem.pages().keys(), stalled.pages);
}

// In "DuringAWrite" the page of "b" is held: the message counts only "a" and the keyword box shows
// it, yet b.html is there once the folder has been released.
INSTANTIATE_TEST_SUITE_P(Steps, WindowRun,
    testing::Values(
        StalledStep { "BeforeTheClick", FolderDouble::Step::Open, 1,
            "Reading the keyword list was cancelled, so no page was written.", "do not enter data - system box", {} },
        StalledStep { "DuringAWrite", FolderDouble::Step::Write, 2,
            "The run was cancelled after 1 of 3 keywords: 1 page written in %1.", "a", { "a.html", "b.html" } }),
    [](const testing::TestParamInfo<StalledStep>& info) { return info.param.name; });

// The give-up time runs from the first request to stop: an impatient user who presses Cancel again and again on a
// folder that stopped answering gets the message as soon as one who pressed it once.
TEST_F(Window, FurtherCancelsDoNotPutTheGiveUpOff)
{
    writeFile(folder + "/list.txt", "a\r\nb\r\n");
    fileSystem.stallAt(FolderDouble::Step::Write, 2);
    QElapsedTimer sinceFirstCancel;
    int presses = 0;
    int pressesBeforeTheMessage = -1;
    qint64 messageAfterFirstCancel = -1;
    // Bounds the pressing. If each press did put the end off, the presses would stop after this
    // time and the test would fail rather than go on without end.
    constexpr qint64 pressFor = 4 * BackgroundRun::giveUpAfter.count();
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
        auto* dialog = form.findChild<QProgressDialog*>("RunProgress");
        if (!dialog || !dialog->isVisible() || !fileSystem.stalled()
            || (sinceFirstCancel.isValid() && sinceFirstCancel.elapsed() > pressFor))
            return;
        QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
        // Only the first press starts the clock, because the rule under test counts from there.
        if (!sinceFirstCancel.isValid())
            sinceFirstCancel.start();
        ++presses;
    });
    press.start(300);
    messages.onShow = [&] {
        messageAfterFirstCancel = sinceFirstCancel.elapsed();
        pressesBeforeTheMessage = presses;
    };
    clickMakePages();
    // The run was given up on with the folder still stalled, so its thread is let go here and
    // waited for at the end.
    fileSystem.release();

    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains("The working folder stopped answering"))
        << messages.shown[0].text.toStdString();
    // With fewer presses, nothing would show that the later ones leave the time alone.
    EXPECT_GE(pressesBeforeTheMessage, 3);
    EXPECT_GE(messageAfterFirstCancel, BackgroundRun::giveUpAfter.count());
    // If every press started the time anew, the message could come only after the pressing had
    // stopped, which is later than pressFor.
    EXPECT_LT(messageAfterFirstCancel, pressFor);
    QTRY_VERIFY_WITH_TIMEOUT(!BackgroundRun::anyGoing(), 30000);
}

// A folder at a distance that answers every call, however slowly, is waited for after a Cancel, though a page takes
// longer than the give-up time: the give-up time is for a call, and each call answered is a step of the run.
TEST_F(Window, AFolderThatAnswersEachCallSlowlyIsWaitedForAfterACancel)
{
    writeFile(folder + "/list.txt", "a\r\nb\r\nc\r\n");
    fileSystem.callsTake = std::chrono::milliseconds(800); // three calls a page: longer than the give-up time
    // Guards the premise: 3 times 800 ms is 2400 ms, which must exceed the give-up time. If that
    // constant grows, the test says so instead of passing for nothing.
    ASSERT_GT(3 * fileSystem.callsTake, BackgroundRun::giveUpAfter);
    bool cancelled = false;
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        auto* dialog = form.findChild<QProgressDialog*>("RunProgress");
        // Nothing is stalled here, so Cancel is pressed as soon as the dialog is visible.
        if (cancelled || !dialog || !dialog->isVisible())
            return;
        QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
        cancelled = true;
    });
    cancel.start(10);
    clickMakePages();

    EXPECT_TRUE(cancelled);
    ASSERT_EQ(messages.shown.size(), 1u);
    // The ordinary cancel message with the information icon: the page in hand was finished and
    // counted, and nothing is said of a folder that stopped answering.
    EXPECT_EQ(messages.shown[0],
        (Message { MessageIcon::Information,
            "The run was cancelled after 1 of 3 keywords: 1 page written in " + nativePath(folder) + "." }))
        << messages.shown[0].text.toStdString();
}

// Without a Cancel, the window waits for a folder however long it takes to answer.
TEST_F(Window, AFolderThatStallsIsWaitedForUntilCancelIsPressed)
{
    writeFile(folder + "/list.txt", "a\r\nb\r\n");
    fileSystem.stallAt(FolderDouble::Step::Write, 2);
    QElapsedTimer stalled;
    QTimer release;
    QObject::connect(&release, &QTimer::timeout, [&] {
        if (!fileSystem.stalled())
            return;
        // The clock starts at the first tick that finds the folder stalled, so the wait is
        // measured from the stall and not from the click.
        if (!stalled.isValid())
            stalled.start();
        // Twice the give-up time shows that this limit plays no part as long as nobody has pressed
        // Cancel.
        if (stalled.elapsed() > 2 * BackgroundRun::giveUpAfter.count())
            fileSystem.release();
    });
    release.start(10);
    clickMakePages();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0],
        (Message { MessageIcon::Information, "HTML files created in " + nativePath(folder) + " directory." }));
}

// A disk that answers, however slowly, is never called one that stopped answering: after one Cancel the dialog
// shows the wait for the disk, which a second Cancel ends.
TEST_F(Window, CancelOnASlowDiskWaitsForItAndASecondCancelEndsTheWait)
{
    writeFile(folder + "/list.txt", "a\r\nb\r\nc\r\n");
    // The stall only fixes the moment of the first Cancel, at the second page. It is released
    // right after, so both pages are complete when the wait for the disk begins.
    fileSystem.stallAt(FolderDouble::Step::Write, 2);
    fileSystem.waitsBeforeFlushed = -1; // the disk takes the pages for as long as the run waits, answering each look
    const CancelOnceStalled cancel(form, fileSystem);
    bool savingShown = false;
    QElapsedTimer savingSince;
    QTimer secondCancel;
    QObject::connect(&secondCancel, &QTimer::timeout, [&] {
        auto* dialog = form.findChild<QProgressDialog*>("RunProgress");
        // The label tells the two phases apart: only once it shows the saving text is the run
        // waiting for the disk, and only then is the second press due.
        if (!dialog || dialog->labelText() != ProgressDialog::savingText())
            return;
        if (!savingSince.isValid()) {
            savingShown = dialog->isVisible();
            savingSince.start();
        }
        // Long past the moment a folder that stopped answering is given up on.
        if (savingSince.elapsed() > 2 * BackgroundRun::giveUpAfter.count()) {
            // The second press ends the wait but not the saving, so the message below warns that
            // the two pages are not yet confirmed.
            QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
            secondCancel.stop();
        }
    });
    secondCancel.start(10);
    clickMakePages();

    EXPECT_TRUE(savingShown);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0],
        (Message { MessageIcon::Exclamation,
            "The run was cancelled after 2 of 3 keywords: 2 pages written in " + nativePath(folder)
                + ".\n\nThe disk had not yet confirmed the 2 pages written when the wait for it was ended: the "
                  "system goes on saving them, and until it has, a power cut can still cost some of them." }));
}

#ifdef __GLIBC__
// With no thread to be had (a process limit, or too little memory for a thread's stack), the run is not made: the
// user is told, and nothing typed is lost.
TEST_F(Window, NoThreadToBeHadIsToldAndNothingIsLost)
{
    writeFile(folder + "/list.txt", "a\r\n");
    QTest::keyClicks(find("Text1"), "Tools");
    // The default thread attributes belong to the whole process, so they are kept here to be put
    // back after the run.
    pthread_attr_t usual;
    ASSERT_EQ(pthread_getattr_default_np(&usual), 0);
    pthread_attr_t unaffordable;
    pthread_attr_init(&unaffordable);
    // 1 << 46 bytes are 64 TiB, so creating a thread with this stack size fails whatever the
    // machine has free.
    pthread_attr_setstacksize(&unaffordable, size_t(1) << 46); // more than the address space holds
    ASSERT_EQ(pthread_setattr_default_np(&unaffordable), 0);
    clickMakePages();
    // Restored before the first check, because a failed ASSERT leaves the function at once and
    // later tests would then get no threads either.
    pthread_setattr_default_np(&usual);

    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Critical);
    EXPECT_TRUE(messages.shown[0].text.startsWith("Nothing was done: the system would not start the work"));
    EXPECT_EQ(find<QLineEdit>("Text1")->text(), "Tools");
    // The box stays ticked because no run took place; a run that fails over a missing list does
    // untick it.
    EXPECT_TRUE(find<QCheckBox>("Check1")->isChecked());
    EXPECT_EQ(filesIn(folder).keys(), QStringList { "list.txt" });
    EXPECT_FALSE(BackgroundRun::anyGoing());
}
#endif

// The list box takes a long list a batch of rows at a time, as it is scrolled to its end, so that the view
// never holds more rows than the user has come to.
TEST(KeywordListBox, TakesALongListABatchAtATimeAsItIsScrolled)
{
    TextLinesReader reader;
    QByteArray list;
    for (int i = 0; i < 25; ++i)
        list += "keyword " + QByteArray::number(i) + "\n";
    reader.add(list);
    // The second argument is the batch size. With 25 keywords the row count goes 10, 20, 25, the
    // last batch being a short one.
    KeywordListModel model(nullptr, 10);
    model.setKeywords(reader.finish());
    EXPECT_EQ(model.rowCount(), 10);
    EXPECT_EQ(model.index(9).data().toString(), "keyword 9");
    // Tells the view that more rows are to be had; without it the view would stop at the tenth.
    EXPECT_TRUE(model.canFetchMore({}));

    QListView view;
    view.setUniformItemSizes(true);
    view.resize(200, 100);
    view.setModel(&model);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Two fetches are enough for 25 rows. The limit of five rounds ends the loop if the view never
    // asks for more, and the count below then fails.
    for (int i = 0; i < 5 && model.canFetchMore({}); ++i) {
        view.scrollToBottom();
        // The view reacts to the scrolling while events are handled, so the loop has to let them
        // run before it scrolls again.
        QApplication::processEvents();
    }
    EXPECT_EQ(model.rowCount(), 25);
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_EQ(model.index(24).data().toString(), "keyword 24");
}

TEST(WindowStart, AFolderThatCannotBeMadeStopsTheStartWithAMessage)
{
    QTemporaryDir root;
    FolderDouble fileSystem;
    ScriptedRandom random { { 0.5f } };
    RecordingMessageBoxes messages;
    RecordingOpener opener;
    // The parent folder "missing" does not exist either, so the working folder cannot be made in
    // one step.
    Form1 form({ fileSystem, random, messages, opener }, root.filePath("missing/ISP"));
    // The false result is the caller's sign to end the program instead of showing the window; the
    // reason has already been given in a message that names the folder.
    EXPECT_FALSE(form.load());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Critical);
    EXPECT_TRUE(messages.shown[0].text.contains(nativePath(root.filePath("missing/ISP"))));
    EXPECT_FALSE(form.isVisible());
}

} // namespace
