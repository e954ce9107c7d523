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

// What a window would know of a run once it ended: all the run told, and the last page as the window shows it.
inline RunResult resultOf(RunControl& control, const RunInputs& inputs = {})
{
    RunResult result;
    result.add(control.takeNews());
    fillInLastPage(result, pageTemplateFor(inputs));
    return result;
}

// A run on the calling thread, and all it told.
inline RunResult runGeneration(
    const RunInputs& inputs, const QString& folder, FileSystem& fileSystem, RandomSource& random)
{
    RunControl control;
    runGeneration(inputs, folder, fileSystem, random, control);
    return resultOf(control, inputs);
}

// What a window that gives up on a run knows of it: it stops listening and takes what the run told until then.
inline RunResult givenUp(RunControl& control, const RunInputs& inputs = {})
{
    control.stopListening();
    RunResult result;
    result.add(control.takeNews());
    result.endWithoutTheRun();
    fillInLastPage(result, pageTemplateFor(inputs));
    return result;
}
