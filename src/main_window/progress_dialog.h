// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>

#include <chrono>
#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;
class RunControl;

// The modal progress dialog of a run or a reload of the keyword list. It comes once the work has taken a moment,
// whatever the work waits on, shows the figures the work last told each time it is refreshed, and stays up until
// the work ends. Cancel (its button, Escape or its close button) asks the work to stop after the page in hand;
// once the pages are being saved to the disk, to stop waiting for it.
class ProgressDialog {
public:
    // shownOrHidden is told as the dialog comes up or goes.
    ProgressDialog(QWidget* window, RunControl& control, std::function<void()> shownOrHidden,
        std::chrono::milliseconds showAfter = std::chrono::milliseconds(500));
    ~ProgressDialog();

    void refresh();
    // Whether the dialog is up, and so takes the user's clicks while the window takes none.
    bool shown() const;
    // Whether Cancel was pressed since the last time this was asked.
    bool takeCancel();
    // Hides the dialog, not to come again: the program is ending.
    void hideForGood();

    static QString savingText();

private:
    class Dialog;

    QWidget* window_;
    RunControl& control_;
    std::function<void()> shownOrHidden_;
    std::chrono::milliseconds showAfter_;
    QElapsedTimer sinceStart_;
    std::unique_ptr<Dialog> dialog_;
    bool hiddenForGood_ = false;
    bool cancelled_ = false;
};
