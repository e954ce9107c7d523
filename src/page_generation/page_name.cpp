#include "page_generation/page_name.h"

bool isReservedDeviceName(QStringView stem)
{
    if (stem.size() == 3) {
        for (const char16_t* name : { u"CON", u"PRN", u"AUX", u"NUL" })
            if (stem.compare(QStringView(name), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    if (stem.size() == 4 && stem.at(3) >= u'1' && stem.at(3) <= u'9') {
        const QStringView prefix = stem.first(3);
        return prefix.compare(u"COM", Qt::CaseInsensitive) == 0 || prefix.compare(u"LPT", Qt::CaseInsensitive) == 0;
    }
    return false;
}

QString pageStemProblem(QStringView stem)
{
    for (const QChar c : stem) {
        const char16_t u = c.unicode();
        if (u == u'/' || u == u'\\')
            return QStringLiteral("holds a path separator");
        if (u < 0x20 || u == 0x7F)
            return QStringLiteral("holds a control character");
        switch (u) {
        case u'<':
        case u'>':
        case u':':
        case u'"':
        case u'|':
        case u'?':
        case u'*':
            return QStringLiteral("holds the character %1, which file names cannot hold").arg(c);
        default:
            break;
        }
    }
    if (isReservedDeviceName(stem))
        return QStringLiteral("is a name that Windows reserves for a device");
    return {};
}

QString pageFilePath(const QString& folder, const QString& stem)
{
    return folder + u'/' + stem + QStringLiteral(".html");
}
