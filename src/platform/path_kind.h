// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// What a path names. A link counts as what it leads to, or as a link to nothing.
enum class PathKind { Missing, File, Folder, LinkToNothing, Pipe, Device, Socket };

PathKind pathKind(const QString& path);

// The same for a path in the bytes that the system's file calls take, as an environment variable holds it: on
// Linux a name need not be UTF-8, and such a name does not survive the way through a QString.
PathKind pathKindOfName(const QByteArray& name);

// The system's reason when the path cannot be reached because the connection to the file system that holds it
// was lost (a network or FUSE mount whose server or process went away: "Transport endpoint is not connected");
// empty when it can be reached or fails otherwise.
QString lostConnection(const QString& path);
QString lostConnectionOfName(const QByteArray& name);
