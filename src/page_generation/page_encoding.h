#pragma once

#include <QByteArray>
#include <QString>

// The text as a page's bytes: in the ANSI code page on Windows, in ASCII elsewhere. A character that the
// encoding cannot hold becomes a decimal character reference (&#26085;), so that the page still shows it
// whatever character set a browser reads it in. Text the encoding holds is unchanged.
QByteArray toPageEncoding(const QString& text);
