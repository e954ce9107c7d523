/*
 * Turns the kind of a path into a short phrase with its article, which fits inside a longer
 * sentence.
 */
#include "platform/path_kind.h"

QString pathKindText(PathKind kind)
{
    switch (kind) {
    case PathKind::Missing:
        return QStringLiteral("nothing");
    case PathKind::File:
        return QStringLiteral("a file");
    case PathKind::Folder:
        return QStringLiteral("a folder");
    case PathKind::LinkToNothing:
        return QStringLiteral("a link to nothing");
    case PathKind::Pipe:
        return QStringLiteral("a named pipe");
    case PathKind::Device:
        return QStringLiteral("a device");
    case PathKind::Socket:
        return QStringLiteral("a socket");
    }
    // Reached only by a value outside the enumeration: without a default case, compilers can warn
    // when a new kind has no phrase.
    return {};
}
