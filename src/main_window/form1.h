// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class DocumentOpener;
class FileSystem;
class LimitedTextEdit;
class MessageBoxes;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class BackgroundRun;
class KeywordListModel;
class RandomSource;
class RunControl;
struct RunResult;

// What the window needs from the platform; tests pass fakes.
struct WindowServices {
    FileSystem& fileSystem;
    RandomSource& random;
    MessageBoxes& messages;
    DocumentOpener& opener;
};

// The program's only window. Its fields hold the page inputs; its buttons start the commands.
class Form1 : public QWidget {
public:
    Form1(WindowServices services, QString workingFolder, QWidget* parent = nullptr);

    // Prepares the working folder before the window is first shown. False, after telling the user why,
    // when the program cannot start.
    bool load();

    // The usage warning of "How do I use this?".
    static QString usageWarningText();

    // What the window does at a request to end the program (Termination): with no run going it quits at once,
    // whatever box is open; a run stops after the page in hand, the disk gets a moment, and its outcome is told on
    // standard error, as nobody may be there to close a box, before it quits. A command that shows a box first ends
    // with it.
    void endOnRequest();

private:
    // The controls as designed, made in the order they were drawn.
    struct FieldLabels;
    void buildControls();
    FieldLabels buildLabels();
    void buildLineEdits(const FieldLabels& labels);
    void buildPreviewAndDescription(QLabel* descriptionLabel);
    void buildKeywordList(QLabel* listLabel);
    void buildOptionAndButtons();
    void buildSystemFrame();
    void setDesignedTabOrder(); // not QWidget::setTabOrder, which it calls
    void makePages();
    // Empties the list box and holds the window while work goes on in a thread of its own; nothing when the system
    // gave no thread, which the user is told.
    std::optional<RunResult> holdWhile(std::function<void(RunControl& control)> work);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reloadKeywordList();
    void editKeywords();
    void showUsageWarning();
    void showRunResult(const RunResult& result);

    WindowServices services_;
    QString workingFolder_;
    BackgroundRun* running_ = nullptr; // while a run or a reload holds the window
    bool ending_ = false;

    // Named by role; each control keeps its old name (Text1, Command2 ...) as its object name, by which tests and
    // accessibility tools find it.
    QLineEdit* titleEdit_ = nullptr;
    QLineEdit* linkTextEdit_ = nullptr;
    QLineEdit* linkTargetEdit_ = nullptr;
    QPlainTextEdit* previewEdit_ = nullptr;
    QLineEdit* currentKeywordEdit_ = nullptr;
    QLineEdit* messageEdit_ = nullptr;
    QLineEdit* quoteEdit_ = nullptr;
    LimitedTextEdit* descriptionEdit_ = nullptr;
    QLineEdit* httpPrefixEdit_ = nullptr;
    QListView* keywordListView_ = nullptr;
    KeywordListModel* keywordListModel_ = nullptr;
    QCheckBox* noRefreshCheck_ = nullptr;
    QGroupBox* systemFrame_ = nullptr;
    QPushButton* makePagesButton_ = nullptr;
    QPushButton* reloadButton_ = nullptr;
    QPushButton* writeKeywordsButton_ = nullptr;
    QPushButton* howToUseButton_ = nullptr;
};
