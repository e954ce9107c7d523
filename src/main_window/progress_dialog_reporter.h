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

private:
    template <typename Label> bool update(qint64 done, qint64 total, Label label);

    QWidget* window_;
    std::chrono::milliseconds updateEvery_;
    QElapsedTimer sinceStart_;
    qint64 nextUpdateAt_;
    std::unique_ptr<QProgressDialog> dialog_;
};
