/*
 * Checks how the way of naming new files in a folder is chosen, with a table of error codes in
 * place of real file systems. chooseNaming() starts at the best way allowed and calls back for
 * each way it tries; the test answers from the table and records the order. Both the way chosen
 * and the exact list of ways tried have to match, so a needless try fails the test as much as a
 * wrong choice.
 */
#include "platform/page_naming_linux.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <vector>

namespace {

// What a folder's file system answers to each way of naming tried on a scratch file, and the way its pages then
// take.
struct FolderCase {
    const char* name;
    // The way to start from; better ones must not be tried, even if the folder would take them.
    Naming best;
    std::map<Naming, WayAnswer> answers; // a way without an answer must not be tried
    Naming chosen;
    std::vector<Naming> tried;
};

void PrintTo(const FolderCase& c, std::ostream* os)
{
    *os << c.name;
}

class WayOfNaming : public testing::TestWithParam<FolderCase> { };

TEST_P(WayOfNaming, IsTheFirstThatTheFolderTakes)
{
    std::vector<Naming> tried;
    const Naming chosen = chooseNaming(GetParam().best, [&](Naming way) {
        tried.push_back(way);
        const auto answer = GetParam().answers.find(way);
        EXPECT_NE(answer, GetParam().answers.end()) << "tried " << int(way) << " after a way that works";
        // An unexpected try has already failed the test; an empty answer is returned because there
        // is no entry to read from.
        return answer == GetParam().answers.end() ? WayAnswer {} : answer->second;
    });
    EXPECT_EQ(chosen, GetParam().chosen);
    EXPECT_EQ(tried, GetParam().tried);
}

constexpr Naming unnamed = Naming::UnnamedFile;
constexpr Naming renamed = Naming::TemporaryName;
constexpr Naming linked = Naming::TemporaryNameLinked;
constexpr Naming inPlace = Naming::InPlace;

// The first error of an answer is from making the scratch file, the second from naming it. Trying
// stops at the first way without an error, or with EEXIST from naming, which shows that the folder
// does refuse to replace a file. Writing in place is never tried: it is what remains when files
// can be made but linking is refused too, as in FatThroughFuse. Where no way can even make a file,
// as in ReadOnlyFolder, nothing was learnt about naming and the best way stays.
INSTANTIATE_TEST_SUITE_P(Table, WayOfNaming,
    testing::Values(FolderCase { "LocalDisk", unnamed, { { unnamed, { 0, 0 } } }, unnamed, { unnamed } },
        FolderCase { "NoFileWithoutAName", unnamed, { { unnamed, { EOPNOTSUPP, 0 } }, { renamed, { 0, 0 } } },
            renamed, { unnamed, renamed } },
        FolderCase { "UnnamedFilesThatCannotBeNamed", unnamed, { { unnamed, { 0, EIO } }, { renamed, { 0, 0 } } },
            renamed, { unnamed, renamed } },
        FolderCase { "NoRenameWithoutReplacing", unnamed,
            { { unnamed, { EISDIR, 0 } }, { renamed, { 0, EINVAL } }, { linked, { 0, 0 } } }, linked,
            { unnamed, renamed, linked } },
        FolderCase { "FatThroughFuse", unnamed,
            { { unnamed, { EOPNOTSUPP, 0 } }, { renamed, { 0, ENOSYS } }, { linked, { 0, EPERM } } }, inPlace,
            { unnamed, renamed, linked } },
        FolderCase { "RcloneMount", unnamed,
            { { unnamed, { EOPNOTSUPP, 0 } }, { renamed, { 0, EINVAL } }, { linked, { 0, EIO } } }, inPlace,
            { unnamed, renamed, linked } },
        FolderCase { "AnyRefusalOfANameCounts", unnamed,
            { { unnamed, { EOPNOTSUPP, 0 } }, { renamed, { 0, EACCES } }, { linked, { 0, ENOTCONN } } }, inPlace,
            { unnamed, renamed, linked } },
        FolderCase { "ScratchNameTakenMeanwhile", unnamed,
            { { unnamed, { EOPNOTSUPP, 0 } }, { renamed, { 0, EEXIST } } }, renamed, { unnamed, renamed } },
        FolderCase { "ReadOnlyFolder", unnamed,
            { { unnamed, { EROFS, 0 } }, { renamed, { EROFS, 0 } }, { linked, { EROFS, 0 } } }, unnamed,
            { unnamed, renamed, linked } },
        FolderCase { "ConnectionLost", renamed, { { renamed, { ENOTCONN, 0 } }, { linked, { ENOTCONN, 0 } } },
            renamed, { renamed, linked } },
        FolderCase { "BestLowerDown", renamed, { { renamed, { 0, EINVAL } }, { linked, { 0, EIO } } }, inPlace,
            { renamed, linked } },
        FolderCase { "BestInPlace", inPlace, {}, inPlace, {} }),
    [](const testing::TestParamInfo<FolderCase>& info) { return info.param.name; });

} // namespace
