#pragma once

#include "page_generation/generation_run.h"

#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>

class QProgressDialog;
class QWidget;

// Shows a modal progress dialog with a Cancel button once a run, or the reading of its list, has taken longer
// than a moment. The work may go on in a thread of its own: it tells its figures to progress(), which only keeps
// them, and the window's thread shows them every updateEvery. Told on the window's thread, the reporter shows them
// at once. Between updates it costs one clock reading or less per keyword or piece of the list, so that it never
// slows the run down noticeably.
class ProgressDialogReporter : public RunProgress {
public:
    explicit ProgressDialogReporter(QWidget* window,
        std::chrono::milliseconds showAfter = std::chrono::milliseconds(500),
        std::chrono::milliseconds updateEvery = std::chrono::milliseconds(50));
    ~ProgressDialogReporter() override;

    // For work on another thread: keeps the figures for the window's thread, and lives as long as the work holds it.
    std::shared_ptr<RunProgress> progress() const;

    bool listRead(qint64 done, qint64 total) override;
    bool keywordDone(qsizetype done, qsizetype total) override;
    // Says that the pages are being saved to the disk. Cancel ends the wait, as a request to end the program does;
    // a run that such a request ended gives the disk a moment first.
    bool savingToDisk() override;

    // On the window's thread: the dialog shows the figures last told.
    void refresh();
    // Whether the dialog is up, to take the user's clicks.
    bool shown() const;
    // Whether Cancel was pressed.
    bool cancelled() const;

    static QString savingText();

private:
    class Figures;

    QWidget* window_;
    std::chrono::milliseconds updateEvery_;
    QElapsedTimer sinceStart_;
    qint64 nextUpdateAt_;
    std::shared_ptr<Figures> figures_;
    std::unique_ptr<QProgressDialog> dialog_;
    bool savingShown_ = false;
    QTimer refreshTimer_;
};
