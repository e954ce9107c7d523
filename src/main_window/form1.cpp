// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/form1.h"

#include "main_window/background_run.h"
#include "main_window/keyword_list_model.h"
#include "main_window/limited_text_edit.h"
#include "main_window/wrapping_controls.h"
#include "page_generation/closing_message.h"
#include "page_generation/generation_run.h"
#include "page_generation/keyword_list.h"
#include "page_generation/product.h"
#include "platform/message_boxes.h"
#include "platform/process_memory.h"
#include "platform/system_folders.h"
#include "working_folder/keyword_list_editing.h"
#include "working_folder/startup_preparation.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>

#include <cstdio>

namespace {

// The layout is drawn in units of 1/1440 inch: 15 to a pixel at 96 dots per inch.
constexpr int unitsPerPixel = 15;
constexpr int descriptionMaxLength = 150;
// Stands in both red boxes until a run that found keywords replaces it; see showRunResult.
const QString systemBoxText = QStringLiteral("do not enter data - system box");

// Names the widget and places it within its parent, turning layout units into whole pixels: a
// height of 315 becomes 21. The division drops any remainder, so measures should be multiples of
// 15. The widget comes back with its own type, so that a call can wrap its construction.
template <typename Widget> Widget* place(Widget* widget, const char* name, int left, int top, int width, int height)
{
    widget->setObjectName(QLatin1StringView(name));
    widget->setGeometry(left / unitsPerPixel, top / unitsPerPixel, width / unitsPerPixel, height / unitsPerPixel);
    return widget;
}

// The size is set as a fraction of points because the default is no whole number: 8.25 points are
// 11 pixels at 96 dots per inch.
QFont arial(qreal points = 8.25, bool bold = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    // The same colour in every state, so that a disabled box keeps its red text.
    QPalette palette = widget->palette();
    for (const auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        palette.setColor(group, QPalette::Text, colour);
    widget->setPalette(palette);
}

QLabel* label(QWidget* parent, const char* name, int left, int top, int width, int height, const QString& text,
    const QFont& font = arial())
{
    auto* label = place(new QLabel(text, parent), name, left, top, width, height);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// With a label given, the field becomes its buddy and takes its text as accessible name, so a
// screen reader can tell which field has the focus. The label has to exist by then.
QLineEdit* lineEdit(QWidget* parent, const char* name, int left, int top, int width, int height, const QString& text,
    QLabel* namedBy = nullptr)
{
    auto* edit = place(new QLineEdit(text, parent), name, left, top, width, height);
    edit->setFont(arial());
    if (namedBy) {
        namedBy->setBuddy(edit);
        edit->setAccessibleName(namedBy->text());
    }
    return edit;
}

// Writes the message in the local encoding, with a blank line before the details if there are any:
// text "A" with details "B" comes out as "A", an empty line, "B".
void tellOnStandardError(const Message& message)
{
    QByteArray text = message.text.toLocal8Bit() + '\n';
    if (!message.details.isEmpty())
        text += '\n' + message.details.toLocal8Bit() + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
}

} // namespace

Form1::Form1(WindowServices services, QString workingFolder, QWidget* parent)
    : QWidget(parent)
    , services_(services)
    , workingFolder_(std::move(workingFolder))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(Product::promotionHost.toString()
        + QStringLiteral(" for instructions - click on 'Search Engine Optimization' AND WARNINGS!"));
    setFixedSize(9135 / unitsPerPixel, 6510 / unitsPerPixel);
    buildControls();
    // Works on the finished controls, as the event filters and connections below do, so
    // buildControls has to come first.
    setDesignedTabOrder();
    // Enter presses the button that has the focus, as Space does, as on Windows and in GTK and KDE programs.
    for (QPushButton* button : { makePagesButton_, writeKeywordsButton_, howToUseButton_ })
        button->installEventFilter(this);

    connect(makePagesButton_, &QPushButton::clicked, this, &Form1::makePages);
    connect(reloadButton_, &QPushButton::clicked, this, &Form1::reloadKeywordList);
    connect(writeKeywordsButton_, &QPushButton::clicked, this, &Form1::editKeywords);
    connect(howToUseButton_, &QPushButton::clicked, this, &Form1::showUsageWarning);
}

// The labels that name the fields, drawn before the fields they name.
struct Form1::FieldLabels {
    QLabel* title;
    QLabel* linkText;
    QLabel* linkTarget;
    QLabel* currentKeyword;
    QLabel* message;
    QLabel* keywordList;
    QLabel* description;
};

// The labels come first because the later steps hand them to their fields. Every control gets the
// window or the hidden frame as its parent, which deletes it, so the pointers kept here own
// nothing.
void Form1::buildControls()
{
    const FieldLabels labels = buildLabels();
    buildLineEdits(labels);
    buildPreviewAndDescription(labels.description);
    buildKeywordList(labels.keywordList);
    buildOptionAndButtons();
    buildSystemFrame();
}

Form1::FieldLabels Form1::buildLabels()
{
    FieldLabels labels {};
    labels.title = label(this, "Label1", 2760, 120, 2055, 255, QStringLiteral("Title of your web page(s)"));
    labels.linkText = label(this, "Label2", 2760, 1320, 1095, 255, QStringLiteral("Link Text"));
    labels.linkTarget = label(
        this, "Label3", 2760, 1920, 3735, 255, QStringLiteral("URL link text should go to (NO http://  needed)"));
    labels.currentKeyword = label(this, "Label4", 2760, 720, 6255, 255,
        QStringLiteral("Keywords - click on the 'write keywords' button to list all your keywords"));
    labels.message = label(this, "Label5", 2760, 2520, 3495, 255, QStringLiteral("Message to viewer"));
    labels.keywordList = label(this, "Label6", 120, 120, 1095, 255, QStringLiteral("Keywords"));
    labels.description = label(this, "Label7", 2760, 3120, 1455, 255, QStringLiteral("Description"));
    // Names no field, so it is left out of the struct.
    label(this, "Label8", 240, 5760, 2415, 255, Product::promotionUrl(), arial(9.75, true));
    return labels;
}

void Form1::buildLineEdits(const FieldLabels& labels)
{
    titleEdit_ = lineEdit(this, "Text1", 2760, 360, 6255, 315, QString(), labels.title);
    linkTextEdit_ = lineEdit(
        this, "Text2", 2760, 1560, 3855, 315, QStringLiteral("please click here or whatever...."), labels.linkText);
    linkTargetEdit_
        = lineEdit(this, "Text3", 3600, 2160, 3015, 315, Product::promotionHost.toString(), labels.linkTarget);
    currentKeywordEdit_ = lineEdit(this, "Text5", 2760, 960, 6255, 315, systemBoxText, labels.currentKeyword);
    // Closed to the user only: showRunResult still sets its text from code.
    currentKeywordEdit_->setEnabled(false);
    setTextColour(currentKeywordEdit_, Qt::red);
    messageEdit_ = lineEdit(this, "Text6", 2760, 2760, 6255, 315,
        QStringLiteral("hi there, welcome to our web site or whatever...."), labels.message);
    setTextColour(messageEdit_, Qt::black);
    // Made without lineEdit, because a label has one buddy and Label3 already has the link target.
    // This box takes over only the accessible name.
    httpPrefixEdit_ = place(new QLineEdit(QStringLiteral("http://"), this), "Text9", 2760, 2160, 735, 315);
    httpPrefixEdit_->setEnabled(false);
    httpPrefixEdit_->setAccessibleName(labels.linkTarget->text());
}

void Form1::buildPreviewAndDescription(QLabel* descriptionLabel)
{
    previewEdit_ = place(new QPlainTextEdit(this), "Text4", 2760, 4200, 6255, 1695);
    previewEdit_->setPlainText(systemBoxText + QStringLiteral("\r\n"));
    previewEdit_->setFont(arial());
    previewEdit_->setEnabled(false);
    // Each line of the page stays on one row, reached with the horizontal scroll bar.
    previewEdit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    previewEdit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    previewEdit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    previewEdit_->setAccessibleName(QStringLiteral("Page preview"));
    setTextColour(previewEdit_, Qt::red);

    // Qt's multi-line text boxes have no maximum length of their own, unlike QLineEdit, so the
    // limit is handed to a class of its own.
    descriptionEdit_ = place(new LimitedTextEdit(descriptionMaxLength, this), "Text8", 2760, 3360, 6255, 735);
    // Tab moves on to the next control instead of typing a tab character into the description.
    descriptionEdit_->setTabChangesFocus(true);
    descriptionEdit_->setAccessibleName(descriptionLabel->text());
    descriptionLabel->setBuddy(descriptionEdit_);
}

void Form1::buildKeywordList(QLabel* listLabel)
{
    // A model view over the keywords as the run holds them: lists of millions of keywords fill it at once.
    keywordListModel_ = new KeywordListModel(this);
    keywordListView_ = place(new QListView(this), "List1", 120, 360, 2535, 5325);
    keywordListView_->setModel(keywordListModel_);
    // Lets the view measure one row and take its size for all, instead of asking for the size of
    // every keyword. It holds only while all rows are equally high.
    keywordListView_->setUniformItemSizes(true);
    // The box only shows the keywords; they are changed in the list file, which editKeywords
    // opens.
    keywordListView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    keywordListView_->setAccessibleName(listLabel->text());
    listLabel->setBuddy(keywordListView_);
}

void Form1::buildOptionAndButtons()
{
    noRefreshCheck_ = place(
        new WrappingCheckBox(QStringLiteral("No Refresh Metatag - these pages will not  reroute to main URL"), this),
        "Check1", 7920, 1440, 1215, 1215);
    noRefreshCheck_->setFont(arial());
    // Checked means PageForm::Plain, so the first run makes plain pages unless the user clears the
    // box. showRunResult clears it, so the next run makes PageForm::Refresh pages unless the user
    // checks it again.
    noRefreshCheck_->setChecked(true);

    makePagesButton_
        = place(new QPushButton(QStringLiteral("Make HTML web pages"), this), "Command1", 3840, 6000, 5175, 495);
    makePagesButton_->setFont(arial());
    // Hidden, and pressed by nothing in the window: the reload it stands for is the first step of every run of
    // Command1, which runGeneration makes itself.
    reloadButton_
        = place(new QPushButton(QStringLiteral("Put into listbox from file"), this), "Command2", 6720, 120, 2175, 495);
    reloadButton_->setFont(arial());
    reloadButton_->hide();
    writeKeywordsButton_
        = place(new QPushButton(QStringLiteral("write keywords"), this), "Command3", 0, 6120, 2655, 375);
    writeKeywordsButton_->setFont(arial(8.25, true));
    howToUseButton_
        = place(new WrappingButton(QStringLiteral("How do I use this?"), this), "Command4", 6720, 1440, 1095, 1215);
    howToUseButton_->setFont(arial(8.25, true));
}

void Form1::buildSystemFrame()
{
    // The quote character of the pages, out of the user's reach.
    systemFrame_ = place(new QGroupBox(QStringLiteral("System"), this), "Frame1", 3240, 4440, 5055, 615);
    // Its parent is the frame, so its position counts from the frame's corner and hiding the frame
    // hides it too. makePages reads its text all the same, which makes this the place where the
    // quote character is set.
    quoteEdit_ = place(new QLineEdit(QStringLiteral("\""), systemFrame_), "Text7", 120, 240, 255, 285);
    systemFrame_->hide();
}

void Form1::setDesignedTabOrder()
{
    // The designed order over every control that can take focus; Qt skips those disabled or hidden.
    const QList<QWidget*> order { titleEdit_, linkTextEdit_, linkTargetEdit_, previewEdit_, makePagesButton_,
        currentKeywordEdit_, messageEdit_, quoteEdit_, reloadButton_, keywordListView_, writeKeywordsButton_,
        howToUseButton_, descriptionEdit_, noRefreshCheck_, httpPrefixEdit_ };
    // Each call links one control to the one before it, so the pairs have to be set from first to
    // last: 15 controls take 14 calls.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// To be called once the window is built and before it is shown: the constructor does not touch the
// working folder. On false the user has already been told why, and the caller only has to end the
// program.
bool Form1::load()
{
    const QString problem = prepareWorkingFolder(services_.fileSystem, workingFolder_);
    if (problem.isEmpty())
        return true;
    services_.messages.show({ MessageIcon::Critical, problem });
    return false;
}

QString Form1::usageWarningText()
{
    return QStringLiteral("It is important that you go to our web site ") + Product::promotionHost.toString()
        + QStringLiteral(" and read the SHORT HELP FILE instructions as well as what YOU SHOULD AND SHOULD NOT DO when "
                         "promoting your site with this tool - click on the 'Search Engine Optimization' link.")
        + QStringLiteral("\r\n\r\n")
        + QStringLiteral("If you do not do this, IT IS VERY POSSIBLE YOUR SITE WILL BE PENALISED OR BANNED FROM THE "
                         "SEARCH ENGINES!!!");
}

// Turns Enter into a click for the buttons the constructor installed it on. The cast below relies
// on watched being a QPushButton, so the filter must not be installed on any other kind of widget.
bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Key_Return is the main key, Key_Enter the one on the number pad.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // click() does what a mouse click would, sending clicked() to the connected slot, and
            // does nothing on a disabled button.
            static_cast<QPushButton*>(watched)->click();
            // Handled here: the button must not see the key press as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Shared by makePages and reloadKeywordList. It returns only when the work has ended or was given
// up, but events go on being handled meanwhile, so closeEvent and endOnRequest can be called in
// the middle of it. Nothing comes back when no thread was to be had; the user has been told then,
// and the list box stays empty.
std::optional<RunResult> Form1::holdWhile(std::function<void(RunControl& control)> work)
{
    // The list box lets go of the last list first, so that two lists are never held at once.
    keywordListModel_->setKeywords({});
    BackgroundRun run(this);
    // Points to a local object, so it is set only while run() is under way. closeEvent and
    // endOnRequest take a non-null value to mean that a run holds the window.
    running_ = &run;
    std::optional<RunResult> result = run.run(std::move(work));
    // Cleared before any box is shown below, so that a request to end the program while the box is
    // open goes to QCoreApplication::exit() and not to a finished run.
    running_ = nullptr;
    // An exit of the application during the run counts as a request to end, like endOnRequest.
    // ending_ is only ever set, never taken back.
    if (run.applicationQuitting())
        ending_ = true;
    if (!result)
        services_.messages.show(workNotStartedMessage());
    return result;
}

// Reads every field into a plain value first, as widgets may be used only on this thread and the
// work runs on another. The run, the preview and the closing message then all go by the same
// values.
void Form1::makePages()
{
    RunInputs inputs;
    inputs.page.title = titleEdit_->text();
    inputs.page.linkText = linkTextEdit_->text();
    inputs.page.linkTarget = linkTargetEdit_->text();
    inputs.page.message = messageEdit_->text();
    inputs.page.description = descriptionEdit_->toPlainText();
    inputs.page.quote = quoteEdit_->text();
    inputs.form = noRefreshCheck_->isChecked() ? PageForm::Plain : PageForm::Refresh;
    // Taken once, before holdWhile empties the list box, and the same for the whole run.
    inputs.memoryAvailable = availableMemory();
    // Copies of what the run uses, as it may outlive this call; the file system and the random source last.
    std::optional<RunResult> result
        = holdWhile([inputs, folder = workingFolder_, &fileSystem = services_.fileSystem, &random = services_.random](
                        RunControl& control) { runGeneration(inputs, folder, fileSystem, random, control); });
    if (!result)
        return;
    // Uses the template of the inputs the run had, and comes before showRunResult, which puts the
    // last page into the preview.
    fillInLastPage(*result, pageTemplateFor(inputs));
    showRunResult(*result);
}

// During a run this only asks the run to stop. The exit follows once holdWhile has returned and
// showRunResult or reloadKeywordList finds ending_ set, so the outcome of the run can still be
// taken in.
void Form1::endOnRequest()
{
    // Set before anything else, as code waiting on a box, such as editKeywords, tests it as soon
    // as the box is gone.
    ending_ = true;
    if (running_)
        running_->stopForTheEnd();
    else
        QCoreApplication::exit(); // every event loop ends, a message box's too
}

void Form1::closeEvent(QCloseEvent* event)
{
    // The run holds the window; closing it is one of the things that wait for the run.
    if (running_)
        event->ignore();
    else
        QWidget::closeEvent(event);
}

void Form1::showRunResult(const RunResult& result)
{
    // The title comes back from the result and replaces what the user typed, so the next run
    // starts from this one.
    titleEdit_->setText(result.title);
    keywordListModel_->setKeywords(result.list.keywords);
    // A run without keywords has no last page to show, so both boxes keep what they held before.
    if (!result.list.keywords.isEmpty()) {
        currentKeywordEdit_->setText(result.lastStem);
        previewEdit_->setPlainText(result.lastPage);
    }
    noRefreshCheck_->setChecked(false); // every run clears it
    const Message message = closingMessage(result, nativePath(workingFolder_));
    // The program is ending (a logout, a shutdown): nobody may be there to close a box.
    if (ending_) {
        tellOnStandardError(message);
        // Needed here because endOnRequest leaves the exit to this point when it comes during a
        // run.
        QCoreApplication::exit();
        return;
    }
    services_.messages.show(message);
}

// Reads the list again without making pages: of all the controls only the list box changes, while
// the title, the preview and the check box stay as they are.
void Form1::reloadKeywordList()
{
    // The folder and the memory figure are copied into the work, but the file system is only
    // referred to. A run that was given up may go on after this returns, so the file system has to
    // outlive the window's wait for it.
    const std::optional<RunResult> result
        = holdWhile([folder = workingFolder_, &fileSystem = services_.fileSystem, memory = availableMemory()](
                        RunControl& control) { runReload(folder, fileSystem, memory, control); });
    if (!result)
        return;
    keywordListModel_->setKeywords(result->list.keywords);
    if (ending_) {
        QCoreApplication::exit();
        return;
    }
    // Nothing from listMessage means there is nothing to tell, and the filled list box is the only
    // answer.
    if (const std::optional<Message> problem = listMessage(result->list, nativePath(workingFolder_)))
        services_.messages.show(*problem);
}

// Shows the note, then opens the list once it is closed. The list box is not refreshed here:
// changed keywords appear with the next run, which reads the file anew.
void Form1::editKeywords()
{
    services_.messages.show(writeKeywordsNote());
    if (ending_)
        return; // a request to end the program closed the note
    openKeywordList(workingFolder_, services_.fileSystem, services_.messages, services_.opener);
}

void Form1::showUsageWarning()
{
    services_.messages.show({ MessageIcon::Exclamation, usageWarningText() });
}
