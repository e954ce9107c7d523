#pragma once

#include "page_generation/generation_run.h"
#include "page_generation/page_name.h"
#include "page_generation/page_template.h"

#include <QHash>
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

// The file names (stem + ".html") of the pages written by the runs made with the given inputs, as the run tells
// them, by the place of their keyword in the list.
class WrittenPages {
public:
    explicit WrittenPages(RunInputs& inputs)
    {
        inputs.pageWritten = [this](qsizetype keyword, const QString& fileName) { names_.insert(keyword, fileName); };
    }
    WrittenPages(const WrittenPages&) = delete;
    WrittenPages& operator=(const WrittenPages&) = delete;

    // Keyword i's page in the last run that wrote one for it; empty when none did.
    QString fileName(qsizetype i) const { return names_.value(i); }
    qsizetype size() const { return names_.size(); }
    void clear() { names_.clear(); }

private:
    QHash<qsizetype, QString> names_;
};
