// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop_document_opener.h"
#include "support/folder_files.h"
#include "support/qt_printers.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

#ifdef Q_OS_WIN
// The shell's answer comes at once; the installed program's test under Wine opens the list in Notepad.
#else
// Counts the processes that the application is asked to delete once their events are handled.
class ProcessesLetGo : public QObject {
public:
    ProcessesLetGo() { QCoreApplication::instance()->installEventFilter(this); }
    ~ProcessesLetGo() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::DeferredDelete && qobject_cast<QProcess*>(object))
            ++count;
        return false;
    }
    int count = 0;
};

// xdg-open on PATH replaced by a script that records its arguments and ends with a given status, as the
// desktop's own would when it cannot open the document.
class DesktopOpener : public testing::Test {
protected:
    void SetUp() override { oldPath = qgetenv("PATH"); }
    void TearDown() override { qputenv("PATH", oldPath); }

    void installXdgOpen(int status)
    {
        const QString script = bin.filePath("xdg-open");
        writeFile(script,
            "#!/bin/sh\nprintf '%s\\n' \"$@\" >\"${0%/*}/arguments\"\nexit " + QByteArray::number(status) + "\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(bin.path()));
    }

    // The failures told once the opener has heard xdg-open's answer, as "kind opener status": it lets go of the
    // process then.
    QStringList openAndWait(const QString& path)
    {
        QStringList reasons;
        ProcessesLetGo letGo;
        DesktopDocumentOpener opener;
        opener.open(path, [&reasons](const OpenFailure& failure) {
            reasons.append(QStringLiteral("%1 %2 %3").arg(failure.kind).arg(failure.opener).arg(failure.status));
        });
        EXPECT_TRUE(QTest::qWaitFor([&letGo] { return letGo.count > 0; }, 20000)) << "no answer from xdg-open";
        return reasons;
    }

    QTemporaryDir bin;
    QByteArray oldPath;
};

TEST_F(DesktopOpener, HandsThePathToXdgOpenAsOneArgument)
{
    installXdgOpen(0);
    const QString path = bin.filePath("my list; $(echo x).txt");
    EXPECT_EQ(openAndWait(path), QStringList());
    EXPECT_EQ(fileBytes(bin.filePath("arguments")), QFile::encodeName(path) + "\n");
}

TEST_F(DesktopOpener, AFailingXdgOpenIsReported)
{
    const std::pair<int, OpenFailure::Kind> statuses[] { { 2, OpenFailure::FileNotFound },
        { 3, OpenFailure::ToolMissing }, { 4, OpenFailure::NoApplication }, { 1, OpenFailure::Failed } };
    for (const auto& [status, kind] : statuses) {
        installXdgOpen(status);
        EXPECT_EQ(openAndWait(bin.filePath("list.txt")),
            QStringList { QStringLiteral("%1 xdg-open %2").arg(kind).arg(status) });
    }
}

TEST_F(DesktopOpener, AMissingXdgOpenIsReported)
{
    qputenv("PATH", QFile::encodeName(bin.path()));
    EXPECT_EQ(openAndWait(bin.filePath("list.txt")),
        QStringList { QStringLiteral("%1 xdg-open 0").arg(OpenFailure::NotStarted) });
}
#endif

} // namespace
