#include "main_window/progress_dialog_reporter.h"

#include "page_generation/product.h"
#include "platform/termination_requests.h"

#include <QProgressDialog>

ProgressDialogReporter::ProgressDialogReporter(
    QWidget* window, std::chrono::milliseconds showAfter, std::chrono::milliseconds updateEvery)
    : window_(window)
    , updateEvery_(updateEvery)
    , nextUpdateAt_(showAfter.count())
{
    sinceStart_.start();
}

ProgressDialogReporter::~ProgressDialogReporter() = default;

bool ProgressDialogReporter::keywordDone(qsizetype done, qsizetype total)
{
    if (terminationRequested())
        return false;
    const qint64 now = sinceStart_.elapsed();
    if (now < nextUpdateAt_)
        return true;
    nextUpdateAt_ = now + updateEvery_.count();

    if (!dialog_) {
        dialog_ = std::make_unique<QProgressDialog>(window_);
        dialog_->setObjectName(QStringLiteral("RunProgress"));
        dialog_->setWindowTitle(Product::applicationTitle.toString());
        // Application-modal: while pages are written, no control of the window reacts.
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->setMinimumDuration(0);
        dialog_->setRange(0, int(std::min<qsizetype>(total, INT_MAX)));
        dialog_->show();
    }
    dialog_->setLabelText(QStringLiteral("Writing pages: %1 of %2").arg(done).arg(total));
    // A modal dialog handles the pending events here, a click on Cancel among them.
    dialog_->setValue(int(std::min<qsizetype>(done, INT_MAX)));
    return !dialog_->wasCanceled();
}
