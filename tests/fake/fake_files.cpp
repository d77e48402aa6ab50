/*
 * Keeps a tree of files as one sorted map from absolute path to node, and answers lookups in it
 * with errno values. Changes to nodes name them through absolute(), which tidies a path by its
 * text alone, while find() walks the map part by part and follows links. put() makes missing
 * parents before it stores a node and remove() takes whole subtrees, so the parent of a stored
 * path is stored too, which find() relies on. Reading lays a file's data, then its patches, over
 * zeros, so a huge file needs little memory.
 */
#include "tests/fake/fake_files.h"

#include <algorithm>
#include <cerrno>

namespace zarn::fake {
namespace {

std::vector<std::string> parts_of(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    // The added slash closes the last part, and empty parts are dropped: "/a//b" and "a/b/" both
    // give a and b.
    for (const char c : path + "/") {
        if (c != '/') {
            part += c;
        } else if (!part.empty()) {
            parts.push_back(part);
            part.clear();
        }
    }
    return parts;
}

std::string parent_of(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    // The root is its own parent, so ".." cannot climb above it: "/a/b" gives "/a", "/a" gives
    // "/".
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

Found failed(int error) {
    Found found;
    found.error = error;
    return found;
}

std::string joined(const std::string& dir, const std::string& name) { return dir == "/" ? "/" + name : dir + "/" + name; }

}  // namespace

Files::Files() {
    nodes_["/"].kind = Node::Kind::folder;
    nodes_["/"].mode = 0755;
}

// With cwd "/a", "../b/./c" becomes "/b/c". Links are not followed, so "link/.." is the folder
// that holds the link, where find() would go to the parent of the link's target.
std::string Files::absolute(const std::string& path) const {
    std::string out = "/";
    for (const std::string& part : parts_of(path.empty() || path[0] != '/' ? cwd + "/" + path : path)) {
        if (part == ".") continue;
        out = part == ".." ? parent_of(out) : joined(out, part);
    }
    return out;
}

Node& Files::put(const std::string& path, Node node) {
    const std::string at = absolute(path);
    // make_dir() calls back here, so this climbs until a path exists, at the latest the root made
    // by the constructor.
    if (at != "/") make_dir(parent_of(at));
    node.modified = ++clock_;
    return nodes_[at] = std::move(node);
}

void Files::write(const std::string& path, const std::string& content, unsigned mode) {
    Node file;
    file.data = content;
    file.size = content.size();
    file.mode = mode;
    put(path, file);
}

void Files::make_dir(const std::string& path) {
    const std::string at = absolute(path);
    if (nodes_.count(at) != 0) return;
    Node folder;
    folder.kind = Node::Kind::folder;
    folder.mode = 0755;
    put(at, folder);
}

void Files::link(const std::string& path, const std::string& target) {
    Node link;
    link.kind = Node::Kind::link;
    link.data = target;
    put(path, link);
}

void Files::make_special(const std::string& path, Node::Kind kind) {
    Node special;
    special.kind = kind;
    put(path, special);
}

void Files::remove(const std::string& path) {
    const std::string at = absolute(path);
    for (auto i = nodes_.begin(); i != nodes_.end();) {
        // The slash test spares neighbours: removing "/a" takes "/a/b" but not "/ab".
        const bool below = i->first == at || (i->first.size() > at.size() && i->first.compare(0, at.size(), at) == 0 &&
                                              (at == "/" || i->first[at.size()] == '/'));
        i = below && i->first != "/" ? nodes_.erase(i) : std::next(i);
    }
}

void Files::resize(const std::string& path, std::uint64_t size) {
    // A missing path makes at() throw std::out_of_range; unlike find(), this follows no links.
    Node& file = nodes_.at(absolute(path));
    file.size = size;
    if (file.data.size() > size) file.data.resize(size);
    file.modified = ++clock_;
}

void Files::write_at(const std::string& path, std::uint64_t offset, const std::string& text) {
    Node& file = nodes_.at(absolute(path));
    file.patches[offset] = text;
    file.size = std::max<std::uint64_t>(file.size, offset + text.size());
    file.modified = ++clock_;
}

void Files::set_mode(const std::string& path, unsigned mode) { nodes_.at(absolute(path)).mode = mode; }

bool Files::change_dir(const std::string& path) {
    const Found found = find(path);
    if (found.error != 0 || found.node->kind != Node::Kind::folder) return false;
    cwd = found.path;
    return true;
}

Found Files::find(const std::string& path, bool follow_last) const {
    if (path.empty()) return failed(ENOENT);
    std::vector<std::string> todo = parts_of(path[0] == '/' ? path : cwd + "/" + path);
    // Reversed, so that the next part to walk is at the back, where taking and adding parts is
    // cheap.
    std::reverse(todo.begin(), todo.end());
    std::string at = "/";
    for (int hops = 0; !todo.empty();) {
        const std::string part = todo.back();
        todo.pop_back();
        if (part == ".") continue;
        if (nodes_.at(at).kind != Node::Kind::folder) return failed(ENOTDIR);
        if (part == "..") {
            at = parent_of(at);
            continue;
        }
        const std::string next = joined(at, part);
        const auto node = nodes_.find(next);
        if (node == nodes_.end()) return failed(ENOENT);
        if (node->second.kind != Node::Kind::link || (todo.empty() && !follow_last)) {
            at = next;
            continue;
        }
        if (++hops > 40) return failed(ELOOP);
        const std::string& target = node->second.data;
        std::vector<std::string> more = parts_of(target);
        // The target's parts go before those still to walk. For "/a/l/x" with l leading to "b/c",
        // the walk goes on from "/a" through b, c and x; only an absolute target restarts it at
        // the root.
        todo.insert(todo.end(), more.rbegin(), more.rend());
        if (!target.empty() && target[0] == '/') at.assign(1, '/');  // not = "/", which g++ 12 warns of falsely at -O2
    }
    Found found;
    found.path = at;
    found.node = &nodes_.at(at);
    return found;
}

std::string Files::read(const Node& file, std::uint64_t offset, std::size_t size) const {
    if (offset >= file.size) return "";
    // The subtraction cannot wrap after the test above. Asking for 4 bytes at offset 8 of a 10
    // byte file gives 2.
    std::string out(static_cast<std::size_t>(std::min<std::uint64_t>(size, file.size - offset)), '\0');
    if (offset < file.data.size()) file.data.copy(out.data(), out.size(), static_cast<std::size_t>(offset));
    for (const auto& [at, text] : file.patches) {
        for (std::size_t i = 0; i < text.size(); ++i)
            if (at + i >= offset && at + i < offset + out.size()) out[static_cast<std::size_t>(at + i - offset)] = text[i];
    }
    return out;
}

std::vector<std::string> Files::names_in(const std::string& dir) const {
    std::vector<std::string> names{".", ".."};
    const std::string prefix = dir == "/" ? "/" : dir + "/";
    // Sorted keys put all that begins with the prefix in one run. For "/a", "/a/b" is listed, and
    // "/a/b/c" is passed over for its further slash.
    for (auto i = nodes_.lower_bound(prefix); i != nodes_.end() && i->first.compare(0, prefix.size(), prefix) == 0; ++i)
        if (i->first.size() > prefix.size() && i->first.find('/', prefix.size()) == std::string::npos)
            names.push_back(i->first.substr(prefix.size()));
    return names;
}

}  // namespace zarn::fake
