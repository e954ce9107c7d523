// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/display.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace {

#ifdef Q_OS_WIN
// Nothing is prepared in the environment here: on Windows the answer must be yes for the bare
// program name, whatever variables the session has.
TEST(Display, IsThereInEveryWindowsSession)
{
    EXPECT_TRUE(displayCanBeHad({ QStringLiteral("keyword-pages") }));
}
#else
// What the environment holds of the display when the program starts; "{runtime}" stands for a runtime folder
// that holds the socket wayland-0, "{empty}" for one that holds none.
struct DisplayCase {
    const char* name;
    // Values may hold the placeholders, which SetUp replaces with real paths. A variable left out
    // of the map is unset while the case runs.
    std::map<std::string, const char*> environment;
    // What follows the program name on the command line; the test puts the name itself in front.
    QStringList options;
    bool canBeHad;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name on a failure
// instead of the struct's bytes.
void PrintTo(const DisplayCase& c, std::ostream* os)
{
    *os << c.name;
}

// SetUp saves and clears exactly these, and TearDown gives them back. A variable that a case sets
// but this list lacks would leak into later tests. XDG_SESSION_TYPE is cleared although no case
// sets it, so the session running the tests has no say through it.
const char* const displayVariables[]
    = { "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR", "XDG_SESSION_TYPE" };

// Each case sets exactly its variables, and the test's own environment is given back afterwards.
class DisplayEnvironment : public testing::TestWithParam<DisplayCase> {
protected:
    // If an assertion fails here, the test body is skipped but TearDown still runs; saved_ is then
    // still empty, so the environment stays as it was.
    void SetUp() override
    {
        // The socket goes one level down, so that the top folder can serve as the runtime folder
        // without one.
        ASSERT_TRUE(runtime_.isValid() && QDir(runtime_.path()).mkdir(QStringLiteral("with-socket")));
        // A plain file plays the socket: the Wayland cases that expect a display hold only while
        // the path's existence is enough, without connecting to it.
        QFile socket(runtime_.filePath(QStringLiteral("with-socket/wayland-0")));
        ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
        for (const char* name : displayVariables) {
            // Saved before it is unset. An empty optional means the variable was not set, which
            // differs from set to nothing.
            saved_[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
            qunsetenv(name);
        }
        // Runs after every listed variable is cleared, as clearing later would wipe the case's own
        // values.
        for (const auto& [name, value] : GetParam().environment) {
            QByteArray text(value);
            // "{runtime}/wayland-0" becomes the full path of the file made above, while a value
            // such as ":0" passes unchanged.
            text.replace("{runtime}", QFile::encodeName(runtime_.filePath(QStringLiteral("with-socket"))));
            text.replace("{empty}", QFile::encodeName(runtime_.path()));
            qputenv(name.c_str(), text);
        }
    }

    void TearDown() override
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                qputenv(name.c_str(), *value);
            else
                qunsetenv(name.c_str());
        }
    }

    QTemporaryDir runtime_;
    std::map<std::string, std::optional<QByteArray>> saved_;
};

TEST_P(DisplayEnvironment, IsRefusedOnlyWhenEveryPlatformQtWouldTryHasNone)
{
    // The program name takes the first place, as in argv, so the case's options start at index 1.
    const QStringList arguments = QStringList { QStringLiteral("keyword-pages") } + GetParam().options;
    EXPECT_EQ(displayCanBeHad(arguments), GetParam().canBeHad);
}

// Gives the option and its value as two arguments. Joined lists repeat the option: offscreen then
// xcb leaves xcb to count, which has no DISPLAY in that case and is refused.
QStringList asked(const char* platform)
{
    return { QStringLiteral("-platform"), QString::fromLatin1(platform) };
}

// Each name becomes part of a test's name, so it must be unique and made of letters and digits. In
// "EitherAsked", wayland finds no socket but xcb has DISPLAY ":0", and one usable platform of the
// list is enough.
INSTANTIATE_TEST_SUITE_P(Table, DisplayEnvironment,
    testing::Values(DisplayCase { "NothingAtAll", {}, {}, false },
        DisplayCase { "SshWithoutForwarding", { { "XDG_RUNTIME_DIR", "{empty}" } }, {}, false },
        DisplayCase { "QtOptionsAlone", {}, { QStringLiteral("-reverse"), QStringLiteral("--style=fusion") }, false },
        DisplayCase { "EmptyDisplay", { { "DISPLAY", "" }, { "WAYLAND_DISPLAY", "" } }, {}, false },
        DisplayCase { "X11", { { "DISPLAY", ":0" } }, {}, true },
        DisplayCase { "SshWithForwarding", { { "DISPLAY", "localhost:10.0" } }, {}, true },
        DisplayCase {
            "WaylandSession", { { "WAYLAND_DISPLAY", "wayland-0" }, { "XDG_RUNTIME_DIR", "{runtime}" } }, {}, true },
        DisplayCase { "WaylandNamedButGone", { { "WAYLAND_DISPLAY", "wayland-0" }, { "XDG_RUNTIME_DIR", "{empty}" } },
            {}, false },
        DisplayCase { "WaylandWithoutARuntimeFolder", { { "WAYLAND_DISPLAY", "wayland-0" } }, {}, false },
        DisplayCase { "WaylandByItsDefaultSocket", { { "XDG_RUNTIME_DIR", "{runtime}" } }, {}, true },
        DisplayCase { "WaylandByPath", { { "WAYLAND_DISPLAY", "{runtime}/wayland-0" } }, {}, true },
        DisplayCase { "WaylandSocketHandedOver", { { "WAYLAND_SOCKET", "5" } }, {}, true },
        DisplayCase { "X11Asked", { { "QT_QPA_PLATFORM", "xcb" } }, {}, false },
        DisplayCase { "X11AskedWithOptions", { { "QT_QPA_PLATFORM", "xcb:nogl" }, { "DISPLAY", ":0" } }, {}, true },
        // Asked for one platform, Qt tries no other.
        DisplayCase { "X11AskedInAWaylandSession",
            { { "QT_QPA_PLATFORM", "xcb" }, { "WAYLAND_DISPLAY", "wayland-0" }, { "XDG_RUNTIME_DIR", "{runtime}" } },
            {}, false },
        DisplayCase { "WaylandAskedOnX11", { { "QT_QPA_PLATFORM", "wayland" }, { "DISPLAY", ":0" } }, {}, false },
        DisplayCase { "EitherAsked", { { "QT_QPA_PLATFORM", "wayland;xcb" }, { "DISPLAY", ":0" } }, {}, true },
        DisplayCase { "OffscreenAsked", { { "QT_QPA_PLATFORM", "offscreen" } }, {}, true },
        DisplayCase { "UnknownPlatformLeftToQt", { { "QT_QPA_PLATFORM", "vnc" } }, {}, true },
        // The command line's -platform comes before the environment's, and its last one counts.
        DisplayCase { "OffscreenOnTheCommandLine", { { "QT_QPA_PLATFORM", "xcb" } }, asked("offscreen"), true },
        DisplayCase { "X11OnTheCommandLine", { { "QT_QPA_PLATFORM", "offscreen" } }, asked("xcb"), false },
        DisplayCase { "LastPlatformCounts", {}, asked("offscreen") + asked("xcb"), false },
        DisplayCase { "TwoDashes", {}, { QStringLiteral("--platform"), QStringLiteral("offscreen") }, true },
        DisplayCase {
            "PlatformWithoutAValue", { { "QT_QPA_PLATFORM", "offscreen" } }, { QStringLiteral("-platform") }, true }),
    [](const testing::TestParamInfo<DisplayCase>& info) { return std::string(info.param.name); });
#endif

} // namespace
