#include "platform/index/FolderStampCheck.h"

#include "platform/index/FolderScan.h"
#include "platform/index/IndexStore.h"

#include <QByteArray>
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr uint32_t kNone = IndexStore::kNone;

// Opening an ancestor costs about what looking up eight names does: it is opened when
// the folders below it would otherwise look up more names on their way through it.
constexpr uint64_t kLookupsWorthAnOpen = 8;

// The folders to check and their ancestors, as a tree of their own.
struct Node {
    uint32_t id;
    uint32_t parent = kNone;
    uint32_t firstChild = kNone;
    uint32_t nextSibling = kNone;
    uint32_t foldersBelow = 0;
    bool checked = false;
};

// The nodes, with a small open-addressing table of them by store id: an array over all
// the store's ids would cost more to fault in than the rest of the plan.
class Tree {
public:
    std::vector<Node> nodes;

    explicit Tree(size_t expected) : m_cells(1024, kNone) {
        nodes.reserve(expected);
        while (m_cells.size() < expected * 2)
            m_cells.resize(m_cells.size() * 2);
        std::fill(m_cells.begin(), m_cells.end(), kNone);
    }
    // The node of `id`, added when there is none yet.
    uint32_t nodeFor(uint32_t id, bool* added) {
        size_t at = cellOf(id);
        for (; m_cells[at] != kNone; at = (at + 1) & (m_cells.size() - 1))
            if (nodes[m_cells[at]].id == id) {
                *added = false;
                return m_cells[at];
            }
        *added = true;
        m_cells[at] = uint32_t(nodes.size());
        nodes.push_back({id});
        if (nodes.size() * 2 > m_cells.size())
            grow();
        return uint32_t(nodes.size() - 1);
    }

private:
    size_t cellOf(uint32_t id) const {
        return size_t((uint64_t(id) * 0x9e3779b97f4a7c15ull) >> 32) & (m_cells.size() - 1);
    }
    void grow() {
        m_cells.assign(m_cells.size() * 2, kNone);
        for (uint32_t n = 0; n < nodes.size(); ++n) {
            size_t at = cellOf(nodes[n].id);
            while (m_cells[at] != kNone)
                at = (at + 1) & (m_cells.size() - 1);
            m_cells[at] = n;
        }
    }
    std::vector<uint32_t> m_cells;
};

uint32_t components(const QByteArray& path) {
    return uint32_t(std::count(path.begin(), path.end(), '/')) - (path.endsWith('/') ? 1 : 0);
}
} // namespace

FolderStampCheck::FolderStampCheck(const IndexStore& store) : m_store(store) {}

FolderStampCheck::~FolderStampCheck() {
    closeAnchorsFrom(0);
}

bool FolderStampCheck::planFits(uint64_t version) const {
    return m_version == version && m_generation == m_store.generation();
}

void FolderStampCheck::plan(const std::vector<uint32_t>& folders, uint64_t version, uint8_t flag) {
    stop();
    m_steps.clear();
    m_paths.clear();
    m_opens = 0;
    m_flag = flag;
    m_version = version;
    m_generation = m_store.generation();

    Tree tree(folders.size() + folders.size() / 4);
    std::vector<Node>& nodes = tree.nodes;
    std::vector<uint32_t> roots;
    const auto nodeFor = [&](uint32_t id, bool* created) {
        const uint32_t node = tree.nodeFor(id, created);
        if (*created && m_store.isRoot(id))
            roots.push_back(node);
        return node;
    };
    for (uint32_t folder : folders) {
        bool created;
        uint32_t child = nodeFor(folder, &created);
        nodes[child].checked = true;
        // Up to the first ancestor met before: the store's arrays are large, and a walk to
        // the root for every folder would miss the cache at each step.
        for (uint32_t at = m_store.parent(folder); created && at != kNone;
             at = m_store.parent(at)) {
            const uint32_t node = nodeFor(at, &created);
            nodes[child].parent = node;
            nodes[child].nextSibling = nodes[node].firstChild;
            nodes[node].firstChild = child;
            child = node;
        }
    }
    // A parent precedes its children here, so the counts add up from the end.
    std::vector<uint32_t> order;
    order.reserve(nodes.size());
    for (uint32_t root : roots) {
        order.push_back(root);
        for (size_t i = order.size() - 1; i < order.size(); ++i)
            for (uint32_t c = nodes[order[i]].firstChild; c != kNone; c = nodes[c].nextSibling)
                order.push_back(c);
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const Node& n = nodes[*it];
        if (n.parent != kNone)
            nodes[n.parent].foldersBelow += n.foldersBelow + (n.checked ? 1 : 0);
    }

    // Kept from plan to plan: memory new to the process costs a page fault per page.
    m_steps.reserve(nodes.size() + nodes.size() / 4);
    m_paths.reserve(folders.size() * 16);
    // Depth first, so that an ancestor opened serves all the folders below it at once.
    std::vector<uint32_t> chain;   // from the root down to the folder at hand
    std::vector<uint32_t> depths;  // path components of each
    std::vector<size_t> anchorsAt; // positions in `chain` of the ancestors opened
    struct Frame {
        uint32_t nextChild;
        bool anchor;
    };
    std::vector<Frame> frames;
    const auto enter = [&](uint32_t node) {
        const Node& n = nodes[node];
        const size_t at = chain.size();
        chain.push_back(n.id);
        depths.push_back(at == 0 ? components(m_store.path(n.id)) : depths.back() + 1);
        const size_t from = anchorsAt.empty() ? 0 : anchorsAt.back() + 1;
        bool anchor = false;
        if (n.firstChild != kNone && anchorsAt.size() < 0xffff) {
            const uint64_t lookupsSaved =
                uint64_t(n.foldersBelow) *
                (depths[at] - (anchorsAt.empty() ? 0 : depths[anchorsAt.back()]));
            anchor = anchorsAt.empty() || lookupsSaved >= kLookupsWorthAnOpen;
        }
        if (anchor) {
            m_steps.push_back({n.id, uint32_t(m_paths.size()), uint16_t(anchorsAt.size()), true});
            addPath(chain, from, at);
            anchorsAt.push_back(at);
            ++m_opens;
        }
        if (n.checked) {
            // An ancestor just opened is looked at through its descriptor.
            m_steps.push_back({n.id, uint32_t(m_paths.size()), uint16_t(anchorsAt.size()), false});
            if (anchor)
                m_paths += '\0';
            else
                addPath(chain, from, at);
        }
        frames.push_back({n.firstChild, anchor});
    };
    for (uint32_t root : roots) {
        enter(root);
        while (!frames.empty()) {
            Frame& top = frames.back();
            if (top.nextChild != kNone) {
                const uint32_t child = top.nextChild;
                top.nextChild = nodes[child].nextSibling;
                enter(child);
                continue;
            }
            if (top.anchor)
                anchorsAt.pop_back();
            frames.pop_back();
            chain.pop_back();
            depths.pop_back();
        }
    }
    m_next = m_steps.size();
}

void FolderStampCheck::addPath(const std::vector<uint32_t>& chain, size_t from, size_t to) {
    for (size_t i = from; i <= to; ++i) {
        if (i > from)
            m_paths += '/';
        if (i == 0) {
            const QByteArray root = m_store.path(chain[0]);
            m_paths.append(root.constData(), size_t(root.size()));
        } else {
            m_paths += m_store.rawName(chain[i]);
        }
    }
    m_paths += '\0';
}

void FolderStampCheck::start() {
    closeAnchorsFrom(0);
    m_next = 0;
}

void FolderStampCheck::stop() {
    closeAnchorsFrom(0);
    m_next = m_steps.size();
}

void FolderStampCheck::closeAnchorsFrom(size_t level) {
    while (m_anchors.size() > level) {
        if (m_anchors.back() >= 0)
            ::close(m_anchors.back());
        m_anchors.pop_back();
    }
}

// The descriptor the step's path is relative to. Below an ancestor that could not be
// opened, the step falls back on its full path.
int FolderStampCheck::base(const Step& step, std::string* fullPath) const {
    const int anchor = step.anchors == 0 ? AT_FDCWD : m_anchors[step.anchors - 1];
    if (anchor != -1)
        return anchor;
    const QByteArray path = m_store.path(step.folder);
    fullPath->assign(path.constData(), size_t(path.size()));
    return AT_FDCWD;
}

void FolderStampCheck::run(const std::function<bool()>& sliceLeft,
                           const std::function<void(uint32_t, Outcome)>& found) {
    std::string fullPath;
    while (m_next < m_steps.size()) {
        if (m_next % 64 == 0 && !sliceLeft())
            return;
        const Step& step = m_steps[m_next++];
        closeAnchorsFrom(step.anchors);
        const uint8_t flags = m_store.flags(step.folder);
        if (!step.open &&
            (!(flags & m_flag) || !(flags & IndexStore::Listed) || (flags & IndexStore::Deleted)))
            continue;
        fullPath.clear();
        const int dir = base(step, &fullPath);
        const char* path = fullPath.empty() ? m_paths.data() + step.path : fullPath.c_str();
        if (step.open) {
            m_anchors.push_back(::openat(dir, path, O_PATH | O_DIRECTORY | O_CLOEXEC));
            continue;
        }
        struct stat st;
        const int failed =
            *path == 0 ? ::fstat(dir, &st) : ::fstatat(dir, path, &st, AT_SYMLINK_NOFOLLOW);
        if (failed != 0 || !S_ISDIR(st.st_mode))
            found(step.folder, Outcome::Gone);
        else if (folderStamp(st) != m_store.size(step.folder))
            found(step.folder, Outcome::Moved);
    }
    closeAnchorsFrom(0);
}
