#include "main_window/progress_dialog_reporter.h"

#include "page_generation/product.h"
#include "platform/termination_requests.h"

#include <QLocale>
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

bool ProgressDialogReporter::listRead(qint64 done, qint64 total)
{
    // The bar counts kilobytes, which its int holds for any list that fits in memory.
    return update(done / 1024, total / 1024, [&] {
        const QLocale c = QLocale::c();
        return QStringLiteral("Reading the keyword list: %1 of %2")
            .arg(c.formattedDataSize(done, 1, QLocale::DataSizeSIFormat),
                c.formattedDataSize(total, 1, QLocale::DataSizeSIFormat));
    });
}

bool ProgressDialogReporter::keywordDone(qsizetype done, qsizetype total)
{
    return update(done, total, [&] { return QStringLiteral("Writing pages: %1 of %2").arg(done).arg(total); });
}

template <typename Label> bool ProgressDialogReporter::update(qint64 done, qint64 total, Label label)
{
    // A logout or shutdown ends the reading or the run as Cancel does.
    if (terminationRequested())
        return false;
    const qint64 now = sinceStart_.elapsed();
    if (now < nextUpdateAt_)
        return true;
    nextUpdateAt_ = now + updateEvery_.count();

    if (!dialog_) {
        dialog_ = std::make_unique<QProgressDialog>(window_);
        dialog_->setObjectName(QStringLiteral("RunProgress"));
        // Not the application's title alone, which only its message boxes carry.
        dialog_->setWindowTitle(Product::applicationTitle.toString() + QStringLiteral(" - progress"));
        // Application-modal: while pages are written, no control of the window reacts.
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->setMinimumDuration(0);
        dialog_->show();
    }
    dialog_->setRange(0, int(std::min<qint64>(total, INT_MAX)));
    dialog_->setLabelText(label());
    // A modal dialog handles the pending events here, a click on Cancel among them.
    dialog_->setValue(int(std::min<qint64>(done, INT_MAX)));
    return !dialog_->wasCanceled();
}
