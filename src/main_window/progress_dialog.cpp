// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/progress_dialog.h"

#include "page_generation/generation_run.h"
#include "page_generation/product.h"

#include <QCloseEvent>
#include <QLocale>
#include <QProgressDialog>

#include <climits>

// A progress dialog that Cancel leaves up: the work goes on for a moment after it, for the page in hand and the wait
// for the disk, and the window stays held until it ends.
class ProgressDialog::Dialog : public QProgressDialog {
public:
    explicit Dialog(QWidget* window)
        : QProgressDialog(window)
    {
        // Made with the string form, so it is undone in that form.
        disconnect(this, SIGNAL(canceled()), this, SLOT(cancel()));
    }

protected:
    void reject() override { emit canceled(); }
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        emit canceled();
    }
};

ProgressDialog::ProgressDialog(
    QWidget* window, RunControl& control, std::function<void()> shownOrHidden, std::chrono::milliseconds showAfter)
    : window_(window)
    , control_(control)
    , shownOrHidden_(std::move(shownOrHidden))
    , showAfter_(showAfter)
{
    sinceStart_.start();
}

ProgressDialog::~ProgressDialog() = default;

QString ProgressDialog::savingText()
{
    return QStringLiteral("The pages are being saved to the disk. Cancel stops the wait, not the saving.");
}

bool ProgressDialog::shown() const
{
    return dialog_ && dialog_->isVisible();
}

bool ProgressDialog::takeCancel()
{
    return std::exchange(cancelled_, false);
}

void ProgressDialog::hideForGood()
{
    hiddenForGood_ = true;
    if (shown()) {
        dialog_->hide();
        shownOrHidden_();
    }
}

void ProgressDialog::refresh()
{
    if (hiddenForGood_ || sinceStart_.elapsed() < showAfter_.count())
        return;
    if (!dialog_) {
        dialog_ = std::make_unique<Dialog>(window_);
        dialog_->setObjectName(QStringLiteral("RunProgress"));
        dialog_->setWindowTitle(Product::applicationTitle.toString());
        // Tells it apart from the message boxes, which bear the same title, for X window managers' rules.
        dialog_->setWindowRole(QStringLiteral("progress"));
        // Application-modal: while pages are written, no control of the window reacts.
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->setMinimumDuration(0);
        QObject::connect(dialog_.get(), &QProgressDialog::canceled, dialog_.get(), [this] {
            cancelled_ = true;
            control_.cancel();
        });
    }
    const qint64 done = control_.done();
    const qint64 total = control_.total();
    QString label;
    qint64 value = done;
    qint64 maximum = total;
    switch (control_.stage()) {
    case RunControl::Stage::Opening:
        label = QStringLiteral("Opening the working folder");
        value = maximum = 0; // the bar shows that work goes on
        break;
    case RunControl::Stage::Reading: {
        // The bar counts kilobytes, which its int holds for any list that fits in memory.
        const QLocale c = QLocale::c();
        label = QStringLiteral("Reading the keyword list: %1 of %2")
                    .arg(c.formattedDataSize(done, 1, QLocale::DataSizeSIFormat),
                        c.formattedDataSize(total, 1, QLocale::DataSizeSIFormat));
        value = done / 1024;
        maximum = total / 1024;
        break;
    }
    case RunControl::Stage::Writing:
        // Counts as the user's locale writes numbers: "keyword 38,663 of 100,000".
        label = QStringLiteral("Writing pages: keyword %1 of %2")
                    .arg(QLocale().toString(done), QLocale().toString(total));
        break;
    case RunControl::Stage::Saving:
        // The bar stands still while the disk works.
        label = savingText();
        value = maximum = 0;
        break;
    }
    const bool wasShown = dialog_->isVisible();
    dialog_->setRange(0, int(std::min<qint64>(maximum, INT_MAX)));
    dialog_->setLabelText(label);
    dialog_->setValue(int(std::min<qint64>(value, INT_MAX)));
    if (!wasShown) {
        dialog_->show();
        shownOrHidden_();
    }
}
