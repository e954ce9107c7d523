#pragma once

#include <QByteArray>
#include <QString>

// The text in the system's 8-bit encoding, for a page: a character that the encoding cannot hold becomes an
// HTML character reference (&#26085;), so that the page still shows it. Text the encoding holds is unchanged.
QByteArray toPageEncoding(const QString& text);
