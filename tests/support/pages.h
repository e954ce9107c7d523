// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "page_generation/page_name.h"
#include "page_generation/page_template.h"

#include <QString>

// The page text for one keyword.
inline QString buildPage(PageForm form, const PageInputs& inputs, const QString& keyword)
{
    // The template is built anew for each call and dropped afterwards.
    return PageTemplate(inputs, form).page(keyword);
}

// Pass the stem without its extension; folder "out/" would give a double slash.
inline QString pageFilePath(const QString& folder, const QString& stem)
{
    return folder + u'/' + stem + pageExtension;
}
