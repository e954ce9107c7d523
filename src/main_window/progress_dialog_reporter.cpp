#include "main_window/progress_dialog_reporter.h"

#include "page_generation/product.h"
#include "platform/termination_requests.h"

#include <QCoreApplication>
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

QString ProgressDialogReporter::savingText()
{
    return QStringLiteral("The pages are being saved to the disk. Cancel stops the wait, not the saving.");
}

bool ProgressDialogReporter::savingToDisk()
{
    // A run that a logout or shutdown ended still gives the disk this long to confirm its pages; nobody waits
    // for more.
    constexpr qint64 momentAfterARequest = 1000;
    if (!sinceSavingBegan_.isValid()) {
        sinceSavingBegan_.start();
        endedByRequest_ = terminationRequested();
        if (dialog_) {
            // A Cancel that stopped the writing hid the dialog; the wait for the disk can be cancelled in turn.
            if (dialog_->wasCanceled()) {
                dialog_->reset();
                dialog_->show();
            }
            nextUpdateAt_ = 0;
        }
    }
    if (terminationRequested())
        return endedByRequest_ && sinceSavingBegan_.elapsed() < momentAfterARequest;
    if (!update(0, 0, [] { return savingText(); }))
        return false;
    // The bar stands still while the disk works, so the window's events are handled here, behind the modal
    // dialog: it is drawn, and its Cancel answers.
    if (dialog_ && dialog_->isVisible())
        QCoreApplication::processEvents();
    return !dialog_ || !dialog_->wasCanceled();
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
