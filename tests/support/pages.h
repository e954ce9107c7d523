#pragma once

#include "page_generation/generation_run.h"
#include "page_generation/page_name.h"
#include "page_generation/page_template.h"

#include <QString>

// The page text for one keyword.
inline QString buildPage(PageForm form, const PageInputs& inputs, const QString& keyword)
{
    return PageTemplate(inputs, form).page(keyword);
}

inline QString pageFilePath(const QString& folder, const QString& stem)
{
    return folder + u'/' + stem + pageExtension;
}

// File name (stem + ".html") of the page written for keyword i of a run.
inline QString pageFileName(const RunResult& result, qsizetype i)
{
    const int suffix = result.outcomes.suffix(i);
    const QString number = suffix >= 0 ? QString::number(suffix) : QString();
    return result.list.keywords.line(i) + number + pageExtension;
}
