// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Where the system keeps the working folder: a folder fixed for every user ("C:/ISP" on Windows), with '/'
// separators as Qt takes them on every platform; empty where it is the folder ISP of the user's home folder.
QString fixedWorkingFolder();

// The user's home folder in the bytes of the environment's HOME, which need not be UTF-8; maybe empty.
QByteArray homeFolderName();

// The folder that holds the running program, with '/' separators; empty where the system does not tell.
QString programFolder();

// A path as the user's system writes it, for messages.
QString nativePath(const QString& folder);
