#include "platform/memory_limits_linux.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

// v1 writes its "no limit" as the largest page count it holds, in bytes: anything this large is none.
constexpr std::uint64_t noLimit = std::uint64_t(1) << 62;

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\n");
    return text.substr(first, last - first + 1);
}

std::optional<std::uint64_t> number(std::string_view text)
{
    text = trimmed(text);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || text.empty())
        return std::nullopt;
    return value;
}

// The lines of a text, without their breaks.
std::vector<std::string_view> linesOf(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

std::vector<std::string_view> fieldsOf(std::string_view line, char separator)
{
    std::vector<std::string_view> fields;
    for (;;) {
        const auto end = line.find(separator);
        fields.push_back(line.substr(0, end));
        if (end == std::string_view::npos)
            return fields;
        line = line.substr(end + 1);
    }
}

// mountinfo writes a space in a path as \040, and likewise tabs, line breaks and backslashes.
std::string unescaped(std::string_view field)
{
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        const auto octal = [&](size_t at) { return at < field.size() && field[at] >= '0' && field[at] <= '7'; };
        if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            text += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else
            text += field[i];
    }
    return text;
}

// The value of a "key value" line of memory.stat.
std::optional<std::uint64_t> statFigure(std::string_view stat, std::string_view key)
{
    for (const std::string_view line : linesOf(stat))
        if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == ' ')
            return number(line.substr(key.size() + 1));
    return std::nullopt;
}

struct Mount {
    std::string root; // the group the mount shows at its top
    std::string point;
};

// The control group of a hierarchy as /proc/self/cgroup names it, and the folders of it and the groups above it
// in the mount that shows them.
void addFolders(std::vector<CgroupFolder>& folders, const Mount& mount, std::string_view group, bool unified)
{
    if (mount.root != "/") {
        if (group.substr(0, mount.root.size()) != mount.root
            || (group.size() > mount.root.size() && group[mount.root.size()] != '/'))
            return; // a group outside what the mount shows
        group = group.substr(mount.root.size());
    }
    std::string relative(group);
    while (!relative.empty() && relative.back() == '/')
        relative.pop_back();
    for (;;) {
        folders.push_back({ mount.point + relative, unified });
        if (relative.empty())
            return;
        relative.erase(relative.rfind('/'));
    }
}

} // namespace

std::optional<std::uint64_t> procFigure(std::string_view text, std::string_view name)
{
    for (const std::string_view line : linesOf(text)) {
        if (line.substr(0, name.size()) != name)
            continue;
        std::string_view value = trimmed(line.substr(name.size()));
        const bool kilobytes = value.size() > 3 && value.substr(value.size() - 3) == " kB";
        if (kilobytes)
            value = value.substr(0, value.size() - 3);
        const std::optional<std::uint64_t> figure = number(value);
        if (!figure)
            return std::nullopt;
        return kilobytes ? *figure * 1024 : *figure;
    }
    return std::nullopt;
}

std::vector<CgroupFolder> memoryCgroupFolders(std::string_view procCgroup, std::string_view mountInfo)
{
    std::optional<Mount> unifiedMount;
    std::optional<Mount> memoryMount;
    for (const std::string_view line : linesOf(mountInfo)) {
        // "35 31 0:32 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory": the fields after the
        // " - " are the type, the source and the options of the file system.
        const auto dash = line.find(" - ");
        if (dash == std::string_view::npos)
            continue;
        const std::vector<std::string_view> mountFields = fieldsOf(line.substr(0, dash), ' ');
        const std::vector<std::string_view> fileSystem = fieldsOf(line.substr(dash + 3), ' ');
        if (mountFields.size() < 5 || fileSystem.size() < 3)
            continue;
        const Mount mount { unescaped(mountFields[3]), unescaped(mountFields[4]) };
        const std::vector<std::string_view> options = fieldsOf(fileSystem[2], ',');
        if (fileSystem[0] == "cgroup2" && !unifiedMount)
            unifiedMount = mount;
        else if (fileSystem[0] == "cgroup" && !memoryMount
            && std::find(options.begin(), options.end(), "memory") != options.end())
            memoryMount = mount;
    }
    std::vector<CgroupFolder> folders;
    for (const std::string_view line : linesOf(procCgroup)) {
        // "4:memory:/user.slice" for a v1 hierarchy, "0::/user.slice" for the unified one.
        const std::vector<std::string_view> fields = fieldsOf(line, ':');
        if (fields.size() < 3)
            continue;
        const std::string_view group = line.substr(fields[0].size() + fields[1].size() + 2);
        const std::vector<std::string_view> controllers = fieldsOf(fields[1], ',');
        if (fields[0] == "0" && fields[1].empty() && unifiedMount)
            addFolders(folders, *unifiedMount, group, true);
        else if (memoryMount && std::find(controllers.begin(), controllers.end(), "memory") != controllers.end())
            addFolders(folders, *memoryMount, group, false);
    }
    return folders;
}

std::optional<std::uint64_t> cgroupMemoryLeft(const CgroupMemoryTexts& texts)
{
    const std::optional<std::uint64_t> limit = number(texts.limit);
    const std::optional<std::uint64_t> usage = number(texts.usage);
    if (!limit || *limit >= noLimit || !usage)
        return std::nullopt;
    // v1's own figure counts the groups below it too; v2's always does.
    std::optional<std::uint64_t> droppable
        = statFigure(texts.stat, texts.unified ? "inactive_file" : "total_inactive_file");
    if (!droppable && !texts.unified)
        droppable = statFigure(texts.stat, "inactive_file");
    const std::uint64_t used = *usage - std::min(*usage, droppable.value_or(0));
    return *limit - std::min(*limit, used);
}

std::uint64_t availableMemory(const MemoryTexts& texts)
{
    std::uint64_t available = std::numeric_limits<std::uint64_t>::max();
    if (const std::optional<std::uint64_t> free = procFigure(texts.memInfo, "MemAvailable:"))
        available = *free;
    if (texts.addressSpaceLimit) {
        const std::uint64_t mapped = procFigure(texts.status, "VmSize:").value_or(0);
        available = std::min(available, *texts.addressSpaceLimit - std::min(*texts.addressSpaceLimit, mapped));
    }
    for (const CgroupMemoryTexts& group : texts.cgroups)
        if (const std::optional<std::uint64_t> left = cgroupMemoryLeft(group))
            available = std::min(available, *left);
    return available;
}
