#pragma once

#include "platform/process_memory.h"

#include <QWidget>

#include <cstdint>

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
class RandomSource;
class RunProgress;
struct RunResult;

// What the window needs from the platform; tests pass fakes.
struct WindowServices {
    FileSystem& fileSystem;
    RandomSource& random;
    MessageBoxes& messages;
    DocumentOpener& opener;
    RunProgress* progress = nullptr; // by default a progress dialog appears during long runs
    std::uint64_t (*availableMemory)() = availableMemoryBytes;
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
    void setTabOrder();
    void makePages();
    void reloadKeywordList();
    void editKeywords();
    void showUsageWarning();
    void showRunResult(const RunResult& result);

    WindowServices services_;
    QString workingFolder_;

    QLineEdit* text1_ = nullptr;
    QLineEdit* text2_ = nullptr;
    QLineEdit* text3_ = nullptr;
    QPlainTextEdit* text4_ = nullptr;
    QLineEdit* text5_ = nullptr;
    QLineEdit* text6_ = nullptr;
    QLineEdit* text7_ = nullptr;
    LimitedTextEdit* text8_ = nullptr;
    QLineEdit* text9_ = nullptr;
    QListView* list1_ = nullptr;
    KeywordListModel* list1Model_ = nullptr;
    QCheckBox* check1_ = nullptr;
    QGroupBox* frame1_ = nullptr;
    QPushButton* command1_ = nullptr;
    QPushButton* command2_ = nullptr;
    QPushButton* command3_ = nullptr;
    QPushButton* command4_ = nullptr;
};
