// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/display.h"

#include <QByteArray>
#include <QFileInfo>
#include <QList>
#include <QtGlobal>

namespace {

// The platforms Qt tries, in its own order of choice: the last -platform of the command line, else
// QT_QPA_PLATFORM, else Wayland and X11 as the session offers them. A list of several is separated by ';', and a
// platform's options follow its name after ':'.
QList<QByteArray> platformsTried(const QStringList& arguments)
{
    QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("-platform") || arguments.at(i) == QLatin1String("--platform"))
            chosen = arguments.at(++i).toLocal8Bit();
    }
    if (chosen.isEmpty())
        return { "wayland", "xcb" };
    QList<QByteArray> platforms;
    for (const QByteArray& platform : chosen.split(';'))
        platforms.append(platform.split(':').first());
    return platforms;
}

// A Wayland client reaches its compositor through WAYLAND_SOCKET, or else through the socket that WAYLAND_DISPLAY
// names (wayland-0 when it names none), in XDG_RUNTIME_DIR unless the name is a path.
bool waylandCanBeReached()
{
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET"))
        return true;
    QString socket = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    if (socket.isEmpty())
        socket = QStringLiteral("wayland-0");
    if (!socket.startsWith(u'/')) {
        const QString runtimeFolder = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtimeFolder.isEmpty())
            return false;
        socket = runtimeFolder + u'/' + socket;
    }
    return QFileInfo::exists(socket);
}

bool platformCanBeReached(const QByteArray& platform)
{
    if (platform == "xcb")
        return !qEnvironmentVariableIsEmpty("DISPLAY");
    if (platform.startsWith("wayland"))
        return waylandCanBeReached();
    return true; // offscreen, vnc, eglfs …: not for this to judge
}

} // namespace

bool displayCanBeHad(const QStringList& arguments)
{
    for (const QByteArray& platform : platformsTried(arguments))
        if (platformCanBeReached(platform))
            return true;
    return false;
}
