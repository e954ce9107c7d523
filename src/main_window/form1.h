#pragma once

#include <QWidget>

#include <memory>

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
class KeywordListModel;
class ProgressDialogReporter;
class RandomSource;
class RunProgress;
struct RunInputs;
struct RunResult;

// What the window needs from the platform; tests pass fakes.
struct WindowServices {
    FileSystem& fileSystem;
    RandomSource& random;
    MessageBoxes& messages;
    DocumentOpener& opener;
    RunProgress* progress = nullptr; // by default a progress dialog appears during long runs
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

private:
    void buildControls();
    void setDesignedTabOrder(); // not QWidget::setTabOrder, which it calls
    void makePages();
    // Empties the list box and runs work with a progress dialog at hand.
    template <typename Work> auto withProgress(Work work);
    RunResult runHoldingTheWindow(
        RunInputs inputs, std::shared_ptr<RunProgress> progress, const ProgressDialogReporter& dialog);
    void closeEvent(QCloseEvent* event) override;
    void reloadKeywordList();
    void editKeywords();
    void showUsageWarning();
    void showRunResult(const RunResult& result);

    WindowServices services_;
    QString workingFolder_;
    bool runGoing_ = false;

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
