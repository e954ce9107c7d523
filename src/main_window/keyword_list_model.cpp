// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/keyword_list_model.h"

#include "page_generation/keyword_list.h"

#include <algorithm>
#include <climits>

// Gives a list view its keywords in batches: setKeywords replaces the list and offers the first
// batch, and the view then calls canFetchMore and fetchMore for the rest. Row counts stay within
// an int, whatever the list's size.
KeywordListModel::KeywordListModel(QObject* parent, int rowsPerBatch)
    : QAbstractListModel(parent)
    , rowsPerBatch_(rowsPerBatch)
{
}

void KeywordListModel::setKeywords(TextLines keywords)
{
    beginResetModel();
    keywords_ = std::move(keywords);
    rows_ = int(std::min<qsizetype>(rowsThere(), rowsPerBatch_));
    endResetModel();
}

qsizetype KeywordListModel::rowsThere() const
{
    // A view counts its rows in an int.
    return std::min<qsizetype>(keywords_.size(), INT_MAX);
}

int KeywordListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

QVariant KeywordListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return keywordShown(keywords_, keywords_.span(index.row()), longestKeywordShown);
}

bool KeywordListModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && rows_ < rowsThere();
}

void KeywordListModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    const int more = int(std::min<qsizetype>(rowsThere() - rows_, rowsPerBatch_));
    // The last row is inclusive, hence the minus 1: with 2500000 keywords and batches of 1000000,
    // the first fetch adds rows 1000000 to 1999999, the second 2000000 to 2499999.
    beginInsertRows({}, rows_, rows_ + more - 1);
    rows_ += more;
    endInsertRows();
}
