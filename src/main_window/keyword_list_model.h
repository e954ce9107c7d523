// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/text_lines.h"

#include <QAbstractListModel>

// The list box's rows over the keywords as the run holds them: a row is decoded only when the view shows it,
// and cut as the window shows long keywords. The view takes rows a batch at a time, as it is scrolled to its
// end, so that a list of millions of lines costs it no more than a batch.
class KeywordListModel : public QAbstractListModel {
public:
    explicit KeywordListModel(QObject* parent = nullptr, int rowsPerBatch = 1000000);

    void setKeywords(TextLines keywords);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    qsizetype rowsThere() const;

    TextLines keywords_;
    int rowsPerBatch_;
    int rows_ = 0; // the rows the view has been given
};
