// The fake machine's file tree, in memory: folders, files with a mode and a
// time, symbolic links, devices and FIFOs, and the current folder.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zarn::fake {

struct Node {
    enum class Kind { file, folder, link, device, fifo, socket } kind = Kind::file;
    std::string data;        // a file's first bytes, a link's target
    std::uint64_t size = 0;  // a file's length: bytes past data are zero but for patches
    std::map<std::uint64_t, std::string> patches;  // bytes written further on
    unsigned mode = 0644;    // as the user sees it: 0400 read, 0100 execute
    std::int64_t modified = 0;
};

// Where a path leads: an errno value, or 0 with the node and its path.
struct Found {
    int error = 0;
    std::string path;
    const Node* node = nullptr;
};

class Files {
public:
    Files();

    // Paths are taken from the current folder unless they begin with '/'.
    std::string absolute(const std::string& path) const;
    // Writes a file, making the folders it needs.
    void write(const std::string& path, const std::string& content, unsigned mode = 0644);
    void make_dir(const std::string& path);
    void link(const std::string& path, const std::string& target);
    void make_special(const std::string& path, Node::Kind kind);
    // Takes path and all below it away.
    void remove(const std::string& path);
    // Makes a file size bytes long, zeros past what it held.
    void resize(const std::string& path, std::uint64_t size);
    // Writes text into a file at offset, which it then reaches past.
    void write_at(const std::string& path, std::uint64_t offset, const std::string& text);
    void set_mode(const std::string& path, unsigned mode);
    bool change_dir(const std::string& path);

    // Follows path from the root, links on the way and at its end (when
    // follow_last) followed, as the system would.
    Found find(const std::string& path, bool follow_last = true) const;
    // The size bytes of a file from offset on, fewer at its end.
    std::string read(const Node& file, std::uint64_t offset, std::size_t size) const;
    // The names in a folder (an absolute, resolved path).
    std::vector<std::string> names_in(const std::string& dir) const;

    std::string cwd = "/";

private:
    Node& put(const std::string& path, Node node);
    std::map<std::string, Node> nodes_;
    std::int64_t clock_ = 1000;  // each write is newer than the last
};

}  // namespace zarn::fake
