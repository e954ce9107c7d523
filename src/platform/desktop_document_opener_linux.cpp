// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop_document_opener.h"

#include <QElapsedTimer>
#include <QProcess>

namespace {

// xdg-open fails at once when it fails; an exit later is the editor's own, which it may wait for.
constexpr qint64 answerWithinMs = 15000;

OpenFailure xdgOpenFailure(OpenFailure::Kind kind, int status = 0)
{
    return { kind, QStringLiteral("xdg-open"), status };
}

// What xdg-open's exit status says went wrong.
OpenFailure::Kind xdgOpenFailureKind(int status)
{
    switch (status) {
    case 2:
        return OpenFailure::FileNotFound;
    case 3:
        return OpenFailure::ToolMissing;
    case 4:
        return OpenFailure::NoApplication;
    default:
        return OpenFailure::Failed;
    }
}

} // namespace

void DesktopDocumentOpener::open(const QString& path, Failed failed)
{
    // The path is one argument of xdg-open, never part of a command line. QProcess rather than Qt's own
    // opener, which starts xdg-open detached and so never learns that it failed.
    auto* process = new QProcess;
    process->setProgram(QStringLiteral("xdg-open"));
    process->setArguments({ path });
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer started;
    started.start();
    QObject::connect(
        process, &QProcess::finished, process, [process, failed, started](int status, QProcess::ExitStatus exit) {
            if (started.elapsed() < answerWithinMs) {
                if (exit != QProcess::NormalExit)
                    failed(xdgOpenFailure(OpenFailure::EndedAbnormally));
                else if (status != 0)
                    failed(xdgOpenFailure(xdgOpenFailureKind(status), status));
            }
            process->deleteLater();
        });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, failed](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        failed(xdgOpenFailure(OpenFailure::NotStarted));
        process->deleteLater();
    });
    // Still running when the program ends, it is left alone: it may be holding the editor.
    process->start();
}
