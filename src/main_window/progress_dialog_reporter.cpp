#include "main_window/progress_dialog_reporter.h"

#include "page_generation/product.h"
#include "page_generation/termination_requests.h"

#include <QLocale>
#include <QProgressDialog>

// What the work tells, kept for the window's thread; told on any one thread, read on any.
class ProgressDialogReporter::Figures : public RunProgress {
public:
    enum Stage : int { None, Reading, Writing, Saving };

    bool listRead(qint64 done, qint64 total) override
    {
        tell(Reading, done, total);
        return goOn();
    }

    bool keywordDone(qsizetype done, qsizetype total) override
    {
        tell(Writing, done, total);
        return goOn();
    }

    bool savingToDisk() override
    {
        if (!savingBegan_.isValid()) {
            savingBegan_.start();
            requestedBeforeSaving_ = terminationRequested();
            // A Cancel that stopped the writing does not end the wait as well; the wait can be cancelled in turn.
            cancelsBeforeSaving_ = cancels.load();
            stage.store(Saving);
        }
        if (terminationRequested())
            return mayWaitForTheDiskAfterARequest(
                requestedBeforeSaving_, std::chrono::milliseconds(savingBegan_.elapsed()));
        return cancels.load() == cancelsBeforeSaving_;
    }

    // A logout or shutdown ends the reading or the run as Cancel does.
    bool goOn() const { return !terminationRequested() && cancels.load(std::memory_order_relaxed) == 0; }

    std::atomic<int> stage { None };
    std::atomic<qint64> done { 0 };
    std::atomic<qint64> total { 0 };
    std::atomic<int> cancels { 0 }; // presses of Cancel, on the window's thread

private:
    void tell(Stage now, qint64 doneNow, qint64 totalNow)
    {
        done.store(doneNow, std::memory_order_relaxed);
        total.store(totalNow, std::memory_order_relaxed);
        stage.store(now, std::memory_order_relaxed);
    }

    // The working thread's own.
    QElapsedTimer savingBegan_; // invalid until the run waits for the disk
    bool requestedBeforeSaving_ = false; // a request to end the program stopped the run before the wait
    int cancelsBeforeSaving_ = 0;
};

ProgressDialogReporter::ProgressDialogReporter(
    QWidget* window, std::chrono::milliseconds showAfter, std::chrono::milliseconds updateEvery)
    : window_(window)
    , updateEvery_(updateEvery)
    , nextUpdateAt_(showAfter.count())
    , figures_(std::make_shared<Figures>())
{
    sinceStart_.start();
    QObject::connect(&refreshTimer_, &QTimer::timeout, &refreshTimer_, [this] { refresh(); });
    refreshTimer_.start(updateEvery);
}

ProgressDialogReporter::~ProgressDialogReporter() = default;

std::shared_ptr<RunProgress> ProgressDialogReporter::progress() const
{
    return figures_;
}

bool ProgressDialogReporter::listRead(qint64 done, qint64 total)
{
    figures_->listRead(done, total);
    refresh();
    return figures_->goOn();
}

bool ProgressDialogReporter::keywordDone(qsizetype done, qsizetype total)
{
    figures_->keywordDone(done, total);
    refresh();
    return figures_->goOn();
}

bool ProgressDialogReporter::savingToDisk()
{
    figures_->savingToDisk();
    refresh();
    return figures_->savingToDisk(); // asked again: the refresh may have handled a press of Cancel
}

QString ProgressDialogReporter::savingText()
{
    return QStringLiteral("The pages are being saved to the disk. Cancel stops the wait, not the saving.");
}

bool ProgressDialogReporter::shown() const
{
    return dialog_ && dialog_->isVisible();
}

bool ProgressDialogReporter::cancelled() const
{
    return figures_->cancels.load() > 0;
}

void ProgressDialogReporter::refresh()
{
    // After a request to end the program nothing is shown: the work ends as it would on Cancel.
    const int stage = figures_->stage.load(std::memory_order_relaxed);
    if (stage == Figures::None || terminationRequested())
        return;
    if (stage == Figures::Saving && !savingShown_) {
        savingShown_ = true;
        if (dialog_) {
            // A Cancel that stopped the writing hid the dialog; the wait for the disk can be cancelled in turn.
            if (dialog_->wasCanceled()) {
                dialog_->reset();
                dialog_->show();
            }
            nextUpdateAt_ = 0;
        }
    }
    const qint64 now = sinceStart_.elapsed();
    if (now < nextUpdateAt_)
        return;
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
        QObject::connect(
            dialog_.get(), &QProgressDialog::canceled, dialog_.get(), [figures = figures_] { ++figures->cancels; });
        dialog_->show();
    }
    const qint64 done = figures_->done.load(std::memory_order_relaxed);
    const qint64 total = figures_->total.load(std::memory_order_relaxed);
    QString label;
    qint64 value = done;
    qint64 maximum = total;
    switch (stage) {
    case Figures::Reading: {
        // The bar counts kilobytes, which its int holds for any list that fits in memory.
        const QLocale c = QLocale::c();
        label = QStringLiteral("Reading the keyword list: %1 of %2")
                    .arg(c.formattedDataSize(done, 1, QLocale::DataSizeSIFormat),
                        c.formattedDataSize(total, 1, QLocale::DataSizeSIFormat));
        value = done / 1024;
        maximum = total / 1024;
        break;
    }
    case Figures::Writing:
        label = QStringLiteral("Writing pages: %1 of %2").arg(done).arg(total);
        break;
    default:
        // The bar stands still while the disk works.
        label = savingText();
        value = maximum = 0;
        break;
    }
    dialog_->setRange(0, int(std::min<qint64>(maximum, INT_MAX)));
    dialog_->setLabelText(label);
    // A modal dialog handles the pending events here, a click on Cancel among them.
    dialog_->setValue(int(std::min<qint64>(value, INT_MAX)));
}
