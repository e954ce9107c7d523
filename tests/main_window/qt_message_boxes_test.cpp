// SPDX-License-Identifier: GPL-3.0-or-later
// Message boxes on a screen of 1024 × 768, the smallest the program is made for: run with the offscreen
// platform's screen set by support/screen-1024x768.json, or one narrower.

#include "main_window/qt_message_boxes.h"
#include "page_generation/closing_message.h"
#include "page_generation/generation_run.h"
#include "page_generation/product.h"
#include "platform/system_folders.h"
#include "support/fakes.h"
#include "support/folder_double.h"
#include "support/folder_files.h"
#include "support/run_results.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QtMessageBoxes boxes(Product::applicationTitle.toString());

QAbstractButton* detailsButton(QMessageBox& box)
{
    for (QAbstractButton* button : box.buttons())
        if (box.buttonRole(button) == QMessageBox::ActionRole)
            return button;
    return nullptr;
}

void expectFitsTheScreen(QMessageBox& box)
{
    QApplication::processEvents();
    EXPECT_LE(box.frameGeometry().width(), 1024);
    EXPECT_LE(box.frameGeometry().height(), 768);
}

// The most text a closing message holds: ten keywords as long as a message shows them, each with the longest
// reason, which names the keyword twice, in a folder with a long path.
TEST(MessageBox, TheLargestClosingMessageFitsTheScreenWithItsDetailsOpenOrNot)
{
    // A box is made no wider than half its screen, then as wide as the screen if its text needs it; on a
    // narrower screen it only grows taller. Qt for Windows's offscreen platform keeps its 800 pixels.
    ASSERT_LE(QGuiApplication::primaryScreen()->size().width(), 1024);
    QTemporaryDir root;
    const QString folder = root.filePath(QString(60, u'f') + QStringLiteral("/ISP"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QByteArray list;
    for (int i = 0; i < 12; ++i) {
        QByteArray keyword;
        for (int c = 0; c < 200; ++c)
            keyword += char('a' + (i + c) % 26);
        list += keyword + "\r\n";
    }
    writeFile(folder + "/list.txt", list);
    FolderDouble fileSystem;
    fileSystem.seemsTaken = [](const QString&) { return true; };
    ScriptedRandom random { { 0.5f } };
    const Message message = closingMessage(runGeneration({}, folder, fileSystem, random), nativePath(folder));

    const std::unique_ptr<QMessageBox> box(boxes.box(message, nullptr));
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    EXPECT_EQ(box->text(), message.text);
    expectFitsTheScreen(*box);
    QAbstractButton* details = detailsButton(*box);
    ASSERT_TRUE(details);
    details->click();
    EXPECT_EQ(box->detailedText(), message.details);
    expectFitsTheScreen(*box);
}

TEST(MessageBox, OffersDetailsOnlyWhenThereAreAny)
{
    const std::unique_ptr<QMessageBox> plain(boxes.box({ MessageIcon::Information, "done" }, nullptr));
    EXPECT_EQ(detailsButton(*plain), nullptr);
    const std::unique_ptr<QMessageBox> detailed(
        boxes.box({ MessageIcon::Exclamation, "1 keyword skipped", "\"a/b\": holds a path separator" }, nullptr));
    EXPECT_NE(detailsButton(*detailed), nullptr);
    EXPECT_EQ(detailed->detailedText(), "\"a/b\": holds a path separator");
}

TEST(MessageBox, CarriesTheTitleItIsGiven)
{
    EXPECT_EQ(std::unique_ptr<QMessageBox>(boxes.box({ MessageIcon::Information, "done" }, nullptr))->windowTitle(),
        "Keyword Pages");
    EXPECT_EQ(std::unique_ptr<QMessageBox>(QtMessageBoxes("Other").box({ MessageIcon::Critical, "failed" }, nullptr))
                  ->windowTitle(),
        "Other");
}

// The window owns the box it puts up: a window that goes while its box is open takes the box with it, and the box
// is deleted once.
TEST(MessageBox, GoesOnceWithAWindowThatGoesWhileItIsOpen)
{
    auto* window = new QWidget;
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QtMessageBoxes messages(Product::applicationTitle.toString());
    messages.setWindow(window);
    QPointer<QMessageBox> shown;
    QTimer untilShown;
    QObject::connect(&untilShown, &QTimer::timeout, [&] {
        shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!shown)
            return;
        untilShown.stop();
        EXPECT_EQ(shown->parentWidget(), window);
        delete window;
    });
    untilShown.start(1);
    messages.show({ MessageIcon::Information, "done" });
    EXPECT_FALSE(untilShown.isActive()) << "the box was never shown";
    EXPECT_TRUE(shown.isNull());
}

} // namespace
