/*
 * Checks how a colon-separated folder list is cut into entries and how a search walks them. The
 * first test drains next_entry in a loop; the second gives search a callback that records what it
 * is offered and decides when to stop. Both compare whole vectors, so order and number count as
 * well as content.
 */
#include "platform/core/path_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn {
namespace {

TEST(PathList, SplitAtColonsWithEmptyEntriesAsTheCurrentDirectory) {
    struct Row {
        std::string path;
        std::vector<std::string> dirs;
    } rows[] = {
        {"/a:/b", {"/a", "/b"}},
        {"/a:", {"/a", "."}},
        {":/a", {".", "/a"}},
        {"/a::/b", {"/a", ".", "/b"}},
        {"", {"."}},
        {std::string(platform::max_path, 'x') + ":/b", {"(too long)", "/b"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path.substr(0, 20));
        std::vector<std::string> dirs;
        const char* rest = r.path.c_str();
        path_list::Entry entry;
        while (path_list::next_entry(rest, entry)) dirs.push_back(entry.fits ? entry.dir : "(too long)");
        EXPECT_EQ(dirs, r.dirs);
    }
}

// Each place is looked at in order until one answers; one too long to be a
// folder is given as nullptr.
TEST(PathList, LooksInEachFolderUntilOneAnswers) {
    struct Search {
        std::vector<std::string> looked;
        std::string stop_at;
    } search{{}, "/b/x"};
    const auto look = [](const char* candidate, void* context) {
        Search& s = *static_cast<Search*>(context);
        s.looked.push_back(candidate != nullptr ? candidate : "(too long)");
        return s.looked.back() == s.stop_at;
    };
    // The entry "/a/" yields "/a/x" with no doubled slash. "/c" must not show up in looked,
    // because "/b/x" has already answered.
    const std::string path = "/a/::" + std::string(platform::max_path, 'x') + ":/b:/c";
    EXPECT_TRUE(path_list::search(path.c_str(), "x", look, &search));
    EXPECT_EQ(search.looked, (std::vector<std::string>{"/a/x", "./x", "(too long)", "/b/x"}));
    search.looked.clear();
    // A null list has no entries, unlike the empty string, which splits into one.
    EXPECT_FALSE(path_list::search(nullptr, "x", look, &search));
    EXPECT_TRUE(search.looked.empty());
}

}  // namespace
}  // namespace zarn
