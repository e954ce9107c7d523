#pragma once

#include "page_generation/generation_run.h"

#include <QElapsedTimer>

#include <chrono>
#include <memory>

class QProgressDialog;
class QWidget;

// Shows a modal progress dialog with a Cancel button once a run, or the reading of its list, has taken longer
// than a moment. Between updates it costs one clock reading per keyword or piece of the list, so that it never
// slows the run down noticeably.
class ProgressDialogReporter : public RunProgress {
public:
    explicit ProgressDialogReporter(QWidget* window,
        std::chrono::milliseconds showAfter = std::chrono::milliseconds(500),
        std::chrono::milliseconds updateEvery = std::chrono::milliseconds(50));
    ~ProgressDialogReporter() override;

    bool listRead(qint64 done, qint64 total) override;
    bool keywordDone(qsizetype done, qsizetype total) override;
    // Says that the pages are being saved to the disk, and keeps the window's events going meanwhile. Cancel
    // ends the wait, as a request to end the program does; a run that such a request ended gives the disk a
    // moment first.
    bool savingToDisk() override;

    static QString savingText();

private:
    template <typename Label> bool update(qint64 done, qint64 total, Label label);

    QWidget* window_;
    std::chrono::milliseconds updateEvery_;
    QElapsedTimer sinceStart_;
    qint64 nextUpdateAt_;
    std::unique_ptr<QProgressDialog> dialog_;
    QElapsedTimer sinceSavingBegan_; // invalid until the run waits for the disk
    bool endedByRequest_ = false; // a request to end the program came before the wait for the disk
};
