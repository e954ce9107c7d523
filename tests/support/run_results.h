// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "page_generation/generation_run.h"
#include "text/text_lines.h"

#include <QByteArrayView>
#include <QString>

#include <vector>

// The result of a run over the list, whose keywords met these outcomes in turn, with these system errors.
inline RunResult ranOver(
    QByteArrayView list, const std::vector<KeywordOutcome>& outcomes, const std::vector<QString>& systemErrors = {})
{
    RunResult result;
    TextLinesReader reader(list.size());
    reader.add(list);
    result.list.status = ListStatus::Read;
    result.list.keywords = reader.finish();
    for (size_t i = 0; i < outcomes.size(); ++i) {
        result.outcomes.add(outcomes[i], i < systemErrors.size() ? systemErrors[i] : QString());
        if (result.outcomes.written(qsizetype(i)))
            ++result.pagesWritten;
        if (result.outcomes.numbered(qsizetype(i)))
            ++result.pagesNumbered;
    }
    return result;
}
