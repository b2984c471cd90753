#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class IndexStore;

// Looks whether folders changed since they were read: a stat of each, its time compared
// with the stamp kept when it was read. On a deep tree the lookups of a full path cost
// several times the stat itself, so the folders are walked in tree order from a few open
// ancestors and each stat looks up a name or two. The walk is planned once and kept
// while the folders to check and the store's ids stay the same.
//
// Index thread only; the store must not be renumbered while a pass runs.
class FolderStampCheck {
public:
    explicit FolderStampCheck(const IndexStore& store);
    ~FolderStampCheck();
    FolderStampCheck(const FolderStampCheck&) = delete;
    FolderStampCheck& operator=(const FolderStampCheck&) = delete;

    // True while the plan covers the folders of `version` (the caller's count of changes
    // to which folders are to be checked) under the store's current ids.
    bool planFits(uint64_t version) const;
    // Plans the walk over `folders`. At each pass a folder is looked at only while it still
    // carries `flag`, is listed and is not removed.
    void plan(const std::vector<uint32_t>& folders, uint64_t version, uint8_t flag);

    void start();
    bool running() const { return m_next < m_steps.size(); }
    enum class Outcome { Moved, Gone };
    // Goes on with the pass until `sliceLeft` says stop; `found` hears of each folder whose
    // time moved and each that is no longer a folder at its path.
    void run(const std::function<bool()>& sliceLeft,
             const std::function<void(uint32_t, Outcome)>& found);
    // Ends the pass early.
    void stop();

    size_t opensPerPass() const { return m_opens; }

private:
    // Opens an ancestor (`open`) or looks at a folder, by a path relative to the ancestor
    // opened last among the first `anchors` (none: an absolute path).
    struct Step {
        uint32_t folder;
        uint32_t path; // offset in m_paths
        uint16_t anchors;
        bool open;
    };
    void addPath(const std::vector<uint32_t>& chain, size_t from, size_t to);
    int base(const Step& step, std::string* fullPath) const;
    void closeAnchorsFrom(size_t level);

    const IndexStore& m_store;
    std::vector<Step> m_steps;
    std::string m_paths; // zero-terminated relative paths
    uint8_t m_flag = 0;
    uint64_t m_version = 0;
    uint64_t m_generation = ~uint64_t(0);
    size_t m_opens = 0;
    size_t m_next = 0;
    std::vector<int> m_anchors; // open descriptors of the current ancestors (-1: failed)
};
