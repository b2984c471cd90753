/*
 * Keeps the index as parallel arrays indexed by entry id. All folded names sit in one
 * zero-separated buffer, and a raw name is stored only for roots and for names the fold changes.
 * append() writes an entry, prepends it to its parent's child chain and marks its chunk unsaved.
 * remove() only flags whole subtrees Deleted, and compact() copies the survivors into a fresh
 * store, swaps its arrays in and relinks. path() and find() walk the parent and child links, and
 * child() builds name tables for large folders on demand. save() and load() give IndexStoreFile
 * callbacks that turn ids into SavedEntry records and back.
 */
#include "platform/index/IndexStore.h"

#include "platform/index/Fold.h"

#include <algorithm>

uint32_t IndexStore::append(const NewEntry& e) {
    const uint32_t id = count();
    std::string_view raw(e.raw.constData(), size_t(e.raw.size()));
    // A root's folded name comes from its last path component only, while m_raw still gets the
    // full path below. For "/home/user" the fold sees "user"; "/" stays whole because its size is
    // 1.
    if (e.parent == kNone) { // a root keeps its full path; it is found by its last name
        const auto slash = raw.find_last_of('/');
        if (slash != std::string_view::npos && raw.size() > 1)
            raw = raw.substr(slash + 1);
    }
    bool same = false;
    const QByteArray folded = foldName(raw, &same);
    m_nameOff.push_back(uint32_t(m_folded.size()));
    m_folded.append(folded.constData(), size_t(folded.size()));
    m_folded.push_back('\0');
    // Only a child whose fold reports `same` skips the raw copy, and rawName() then returns the
    // folded name. A root always keeps its raw path, because path() and find() read it from m_raw.
    if (same && e.parent != kNone) {
        m_rawOff.push_back(kNone);
    } else {
        m_rawOff.push_back(uint32_t(m_raw.size()));
        m_raw.append(e.raw.constData(), size_t(e.raw.size()));
        m_raw.push_back('\0');
    }
    m_parent.push_back(e.parent);
    m_mtime.push_back(e.mtime);
    // Zero first, so that setStat() can send a size of 4 GiB or more into m_bigSizes; there is no
    // side-table entry yet to remove.
    m_size.push_back(0);
    m_flags.push_back(e.flags);
    m_firstChild.push_back(kNone);
    m_nextSibling.push_back(kNone);
    // Linking must come before the name-table step: fillTable() rebuilds from the child chain, so
    // the new id has to be at its head already to land in the grown table.
    link(id);
    // Marked here because setStat() marks only when mtime or size differ, and the mtime was just
    // pushed equal.
    m_file.markUnsaved(id);
    setStat(id, e.mtime, e.size);
    if (e.parent != kNone) {
        const auto table = m_nameTables.find(e.parent);
        if (table != m_nameTables.end()) {
            // Keep at most half the cells used; a rebuild drops the removed children.
            NameTable& t = table->second;
            // Example: a 128-cell table with 64 used grows when the 65th child arrives, since 65 *
            // 2 = 130 > 128. The 256-cell rebuild reinserts only live children and resets `used`.
            // Staying at most half full means insert() and lookup() always reach an empty cell.
            if ((t.used + 1) * 2 > t.cells.size()) {
                fillTable(e.parent, t, t.cells.size() * 2);
            } else {
                insert(t, id);
            }
        }
    }
    return id;
}

// Puts a new entry at the head of its parent's children, or among the roots.
void IndexStore::link(uint32_t id) {
    const uint32_t parent = m_parent[id];
    if (parent == kNone) {
        m_roots.push_back(id);
    } else {
        // Prepending keeps each chain newest first.
        m_nextSibling[id] = m_firstChild[parent];
        m_firstChild[parent] = id;
    }
}

// Rebuilds every child chain and the roots list from the parent array, skipping tombstones. Going
// through ids in ascending order and prepending leaves each chain highest id first.
void IndexStore::rebuildLinks() {
    m_firstChild.assign(count(), kNone);
    m_nextSibling.assign(count(), kNone);
    m_roots.clear();
    // The tables hold ids that may be stale now; child() builds a folder's table again on its next
    // lookup.
    m_nameTables.clear();
    for (uint32_t i = 0; i < count(); ++i) {
        if (m_flags[i] & Deleted)
            continue;
        link(i);
    }
}

void IndexStore::setFlags(uint32_t id, uint8_t flags) {
    // Watched and Unwatched are masked out by save(), so a change in only those bits leaves the
    // chunk clean. For example, flags 1 to 33 gives (1 ^ 33) & ~96 = 0.
    constexpr uint8_t kTransient = Watched | Unwatched;
    if ((m_flags[id] ^ flags) & ~kTransient)
        m_file.markUnsaved(id);
    m_flags[id] = flags;
}

void IndexStore::setStat(uint32_t id, uint32_t mtime, uint64_t size) {
    if (m_mtime[id] != mtime || this->size(id) != size)
        m_file.markUnsaved(id);
    m_mtime[id] = mtime;
    // A size equal to kBigSize itself also goes to the side table, because that value in m_size
    // means "read m_bigSizes".
    if (size >= kBigSize) {
        m_size[id] = kBigSize;
        m_bigSizes.insert(id, size);
    } else {
        // Dropping below 4 GiB removes the side-table entry so that size() reads m_size again.
        if (m_size[id] == kBigSize)
            m_bigSizes.remove(id);
        m_size[id] = uint32_t(size);
    }
}

// Works depth first with an explicit stack, so deep trees do not recurse. Removed entries stay in
// their parent's chain, and forEachChild(), find(), child() and lookup() pass over them by the
// Deleted flag.
std::vector<uint32_t> IndexStore::remove(const std::vector<uint32_t>& ids) {
    std::vector<uint32_t> folders;
    std::vector<uint32_t> stack;
    for (uint32_t id : ids) {
        if (m_flags[id] & Deleted)
            continue;
        // Only roots are unlinked now; every other entry stays chained but flagged.
        if (m_parent[id] == kNone)
            m_roots.erase(std::remove(m_roots.begin(), m_roots.end(), id), m_roots.end());
        stack.push_back(id);
        while (!stack.empty()) {
            const uint32_t at = stack.back();
            stack.pop_back();
            // Chains still hold earlier tombstones, and a subtree named twice in `ids` is met
            // again here, so this check makes m_deleted count each entry once.
            if (m_flags[at] & Deleted)
                continue;
            m_flags[at] |= Deleted;
            m_file.markUnsaved(at);
            ++m_deleted;
            if (!(m_flags[at] & Dir))
                continue;
            folders.push_back(at);
            m_nameTables.erase(at);
            for (uint32_t c = m_firstChild[at]; c != kNone; c = m_nextSibling[c])
                stack.push_back(c);
        }
    }
    return folders;
}

std::vector<uint32_t> IndexStore::compact() {
    IndexStore next;
    std::vector<uint32_t> map(count(), kNone);
    const size_t live = liveCount();
    next.m_nameOff.reserve(live);
    next.m_rawOff.reserve(live);
    next.m_parent.reserve(live);
    next.m_mtime.reserve(live);
    next.m_size.reserve(live);
    next.m_flags.reserve(live);
    next.m_folded.reserve(m_folded.size());
    for (uint32_t i = 0; i < count(); ++i) {
        if (m_flags[i] & Deleted)
            continue;
        // Parents have smaller ids than their children, so map[] already holds the parent's new
        // id. A live entry whose parent was dropped is dropped with it.
        const uint32_t parent = m_parent[i] == kNone ? kNone : map[m_parent[i]];
        if (m_parent[i] != kNone && parent == kNone)
            continue;
        // New ids are dense and keep the old order, so parents still come before their children.
        map[i] = next.count();
        const auto folded = foldedName(i);
        next.m_nameOff.push_back(uint32_t(next.m_folded.size()));
        next.m_folded.append(folded);
        next.m_folded.push_back('\0');
        if (m_rawOff[i] == kNone) {
            next.m_rawOff.push_back(kNone);
        } else {
            next.m_rawOff.push_back(uint32_t(next.m_raw.size()));
            // m_raw names are zero-terminated, so this appends up to the terminator.
            next.m_raw.append(m_raw.data() + m_rawOff[i]);
            next.m_raw.push_back('\0');
        }
        next.m_parent.push_back(parent);
        next.m_mtime.push_back(m_mtime[i]);
        next.m_size.push_back(m_size[i]);
        if (m_size[i] == kBigSize)
            next.m_bigSizes.insert(map[i], m_bigSizes.value(i));
        next.m_flags.push_back(m_flags[i]);
    }
    // After the swap, `next` holds the old arrays and frees them at scope end. m_file is not
    // swapped, so the unsaved-chunk record carries over.
    swapArrays(next);
    m_deleted = 0;
    // Ids were renumbered, so holders of old ids can detect it through generation().
    ++m_generation;
    rebuildLinks();
    // Every id moved: the next save writes every chunk and drops the ones past the end.
    markAllUnsaved();
    shrink();
    return map;
}

void IndexStore::swapArrays(IndexStore& other) {
    m_folded.swap(other.m_folded);
    m_raw.swap(other.m_raw);
    m_nameOff.swap(other.m_nameOff);
    m_rawOff.swap(other.m_rawOff);
    m_parent.swap(other.m_parent);
    m_mtime.swap(other.m_mtime);
    m_size.swap(other.m_size);
    m_bigSizes.swap(other.m_bigSizes);
    m_flags.swap(other.m_flags);
    m_firstChild.swap(other.m_firstChild);
    m_nextSibling.swap(other.m_nextSibling);
    m_roots.swap(other.m_roots);
    m_nameTables.swap(other.m_nameTables);
}

void IndexStore::clear() {
    IndexStore empty;
    // Swapping with a default store leaves m_folded as the single leading zero. markCleared()
    // makes the next save drop every stored chunk past the new count.
    swapArrays(empty);
    m_deleted = 0;
    ++m_generation;
    m_file.markCleared();
}

void IndexStore::shrink() {
    m_folded.shrink_to_fit();
    m_raw.shrink_to_fit();
    m_nameOff.shrink_to_fit();
    m_rawOff.shrink_to_fit();
    m_parent.shrink_to_fit();
    m_mtime.shrink_to_fit();
    m_size.shrink_to_fit();
    m_flags.shrink_to_fit();
    m_firstChild.shrink_to_fit();
    m_nextSibling.shrink_to_fit();
}

std::string_view IndexStore::foldedName(uint32_t id) const {
    const uint32_t start = m_nameOff[id];
    // Each name is followed by a zero, so it ends one byte before the next entry's offset, or
    // before the buffer's last byte for the final entry. For the buffer "\0ab\0cd\0" with offsets
    // 1 and 4, this gives "ab" (bytes 1–2) and "cd" (bytes 4–5).
    const uint32_t end = id + 1 < count() ? m_nameOff[id + 1] - 1 : uint32_t(m_folded.size() - 1);
    return std::string_view(m_folded.data() + start, end - start);
}

std::string_view IndexStore::rawName(uint32_t id) const {
    if (m_rawOff[id] == kNone)
        return foldedName(id);
    std::string_view raw(m_raw.data() + m_rawOff[id]);
    // A root's m_raw holds its full path, so only the last component is its name: "/home/user"
    // gives "user", while "/" (size 1) stays "/".
    if (m_parent[id] == kNone && raw.size() > 1)
        raw = raw.substr(raw.find_last_of('/') + 1);
    return raw;
}

QByteArray IndexStore::path(uint32_t id) const {
    // Any depth: the chain lives on the stack only while it is short.
    uint32_t local[64];
    std::vector<uint32_t> heap;
    uint32_t* chain = local;
    size_t depth = 0, capacity = 64;
    uint32_t at = id;
    // Collects ids from `id` up to, but not including, its root. Past 64 levels the chain moves to
    // the heap, which doubles as it fills.
    while (m_parent[at] != kNone) {
        if (depth == capacity) {
            heap.assign(chain, chain + depth);
            heap.resize(capacity *= 2);
            chain = heap.data();
        }
        chain[depth++] = at;
        at = m_parent[at];
    }
    // A root always has a raw copy: append() writes one and addSaved() requires one.
    QByteArray out(m_raw.data() + m_rawOff[at]);
    // A "/" root is emptied so that children give "/etc" and not "//etc"; the root "/" itself gets
    // "/" back at the end. Example: root "/", child "etc" and grandchild "hosts" give
    // "/etc/hosts".
    if (out == "/")
        out.clear();
    while (depth > 0) {
        const auto name = rawName(chain[--depth]);
        out.append('/');
        out.append(name.data(), qsizetype(name.size()));
    }
    return out.isEmpty() ? QByteArray("/") : out;
}

bool IndexStore::isUnder(uint32_t id, uint32_t ancestor) const {
    // Relies on parents having smaller ids, so climbing stops once the id falls to or below
    // `ancestor`. Example: ancestor 5 and id 12 with parents 7 then 3 ends at 3, so the result is
    // false.
    while (id != kNone && id > ancestor)
        id = m_parent[id];
    return id == ancestor;
}

uint32_t IndexStore::find(const QByteArray& path) const {
    // Start from the root with the longest path that contains it, then descend.
    uint32_t best = kNone;
    qsizetype bestLength = -1;
    for (uint32_t root : m_roots) {
        const QByteArray rootPath(m_raw.data() + m_rawOff[root]);
        const bool contains = rootPath == "/"
                                  ? path.startsWith('/')
                                  : (path == rootPath || path.startsWith(rootPath + '/'));
        if (contains && rootPath.size() > bestLength) {
            best = root;
            bestLength = rootPath.size();
        }
    }
    if (best == kNone)
        return kNone;
    // For the root "/" (length 1), the rest starts after its slash. Otherwise it begins with '/'
    // or is empty, and the empty parts from leading or doubled slashes are skipped. Example: root
    // "/home" and path "/home/a/b" leave "/a/b", with parts "a" and "b".
    const QByteArray rest = path.mid(bestLength == 1 ? 1 : bestLength);
    uint32_t at = best;
    for (const QByteArray& part : rest.split('/')) {
        if (part.isEmpty())
            continue;
        const std::string_view want(part.constData(), size_t(part.size()));
        const auto table = m_nameTables.find(at);
        uint32_t found = kNone;
        // An existing table is used, but find() is const and never builds one, so other folders
        // are scanned along their child chain.
        if (table != m_nameTables.end()) {
            found = lookup(table->second, want);
        } else {
            for (uint32_t c = m_firstChild[at]; c != kNone && found == kNone; c = m_nextSibling[c])
                if (!(m_flags[c] & Deleted) && rawName(c) == want)
                    found = c;
        }
        if (found == kNone)
            return kNone;
        at = found;
    }
    return at;
}

QHash<QByteArray, uint32_t> IndexStore::children(uint32_t folder) const {
    QHash<QByteArray, uint32_t> out;
    forEachChild(folder, [&](uint32_t c) {
        const auto name = rawName(c);
        out.insert(QByteArray(name.data(), qsizetype(name.size())), c);
    });
    return out;
}

uint32_t IndexStore::child(uint32_t folder, std::string_view rawName) {
    auto table = m_nameTables.find(folder);
    if (table == m_nameTables.end()) {
        uint32_t found = kNone;
        size_t n = 0;
        // The count covers every chained child, tombstones included.
        for (uint32_t c = m_firstChild[folder]; c != kNone; c = m_nextSibling[c], ++n)
            if (found == kNone && !(m_flags[c] & Deleted) && this->rawName(c) == rawName)
                found = c;
        // Under kTableMinChildren the scan's answer is returned and no table is made.
        if (n < kTableMinChildren)
            return found;
        table = m_nameTables.emplace(folder, NameTable()).first;
        // The table gets at least n * 4 cells, rounded up to a power of two, so 100 children give
        // 512 cells.
        fillTable(folder, table->second, n * 4);
    }
    return lookup(table->second, rawName);
}

void IndexStore::fillTable(uint32_t folder, NameTable& table, size_t cells) const {
    // Starts at 64 and doubles, so the size is a power of two and `& mask` can replace a modulo.
    size_t size = 64;
    while (size < cells)
        size *= 2;
    table.cells.assign(size, kNone);
    table.used = 0;
    // Only live children go in, so a rebuild drops tombstones and recounts `used`.
    forEachChild(folder, [&](uint32_t c) { insert(table, c); });
}

void IndexStore::insert(NameTable& table, uint32_t id) const {
    const size_t mask = table.cells.size() - 1;
    // Linear probing from the raw name's hash; std::hash varies by process, which does not matter
    // since tables are never saved.
    size_t at = std::hash<std::string_view>{}(rawName(id)) & mask;
    while (table.cells[at] != kNone)
        at = (at + 1) & mask;
    table.cells[at] = id;
    ++table.used;
}

uint32_t IndexStore::lookup(const NameTable& table, std::string_view rawName) const {
    const size_t mask = table.cells.size() - 1;
    // Probing ends at the first empty cell. A removed entry with the same name is passed over, so
    // a child added again further along the probe sequence is still found.
    for (size_t at = std::hash<std::string_view>{}(rawName)&mask; table.cells[at] != kNone;
         at = (at + 1) & mask) {
        const uint32_t c = table.cells[at];
        if (!(m_flags[c] & Deleted) && this->rawName(c) == rawName)
            return c;
    }
    return kNone;
}

uint32_t IndexStore::entryAt(size_t pos, uint32_t hint) const {
    // Offset 0 is the buffer's leading zero, before any name; it and an empty store both give 0.
    if (count() == 0 || pos < m_nameOff[0])
        return 0;
    // Gallop forward from the hint, then binary search.
    uint32_t lo = hint, step = 1, hi = hint;
    // The hint must not exceed the answer. Steps of 1, 2, 4 and so on move lo to an offset at or
    // below pos, then upper_bound over [lo, hi) finds the first offset past it. Example: offsets
    // 1, 4, 7 and pos 5 from hint 0 end with hi 3, upper_bound returns 2, and the entry is 1. A
    // terminator byte maps to the entry before it.
    while (hi < count() && m_nameOff[hi] <= pos) {
        lo = hi;
        hi += step;
        step *= 2;
    }
    hi = std::min(hi, count());
    const auto it = std::upper_bound(m_nameOff.begin() + lo, m_nameOff.begin() + hi, uint32_t(pos));
    return uint32_t(it - m_nameOff.begin()) - 1;
}

// An estimate built from capacities: one byte per char or flag, four per uint32_t slot, plus fixed
// allowances per name table and per big size.
size_t IndexStore::memoryBytes() const {
    size_t tables = 0;
    for (const auto& [folder, table] : m_nameTables)
        tables += 4 * table.cells.capacity() + 48;
    return m_folded.capacity() + m_raw.capacity() +
           4 * (m_nameOff.capacity() + m_rawOff.capacity() + m_parent.capacity() +
                m_mtime.capacity() + m_size.capacity() + m_firstChild.capacity() +
                m_nextSibling.capacity()) +
           m_flags.capacity() + 32 * size_t(m_bigSizes.size()) + tables;
}

bool IndexStore::save(sqlite3* db, const QByteArray& rulesKey) {
    // Each entry is written without the watch bits. The raw name is set only when one is stored
    // apart from the folded name, and it is read up to its zero terminator.
    const auto entry = [this](uint32_t id) {
        SavedEntry saved{m_parent[id],   m_mtime[id],
                         size(id),       uint8_t(m_flags[id] & ~(Watched | Unwatched)),
                         foldedName(id), {}};
        if (m_rawOff[id] != kNone)
            saved.raw = std::string_view(m_raw.data() + m_rawOff[id]);
        return saved;
    };
    return m_file.save(db, rulesKey, {count(), m_deleted, entry});
}

bool IndexStore::load(sqlite3* db, QByteArray* rulesKey, QString* damage) {
    // Cleared first so that addSaved() assigns ids from 0 in file order; on failure the store is
    // cleared again so no partial index remains.
    clear();
    const auto reserve = [this](uint32_t entries) {
        m_nameOff.reserve(entries);
        m_rawOff.reserve(entries);
        m_parent.reserve(entries);
        m_mtime.reserve(entries);
        m_size.reserve(entries);
        m_flags.reserve(entries);
    };
    const auto deleted = [this] { return m_deleted; };
    if (!m_file.load(db, {reserve, [this](const SavedEntry& e) { return addSaved(e); }, deleted},
                     rulesKey, damage)) {
        clear();
        return false;
    }
    // addSaved() neither links nor fills roots, so both are built once after every entry is in.
    rebuildLinks();
    shrink();
    ++m_generation;
    return true;
}

bool IndexStore::addSaved(const SavedEntry& e) {
    // A root has its full path; any other entry a parent before it, live unless it is
    // removed itself.
    const bool fits = e.parent == kNone ? e.raw.has_value()
                                        : e.parent < count() && (!(m_flags[e.parent] & Deleted) ||
                                                                 (e.flags & Deleted));
    // A parent id not yet read is refused, which keeps the parent-before-child rule that compact()
    // and isUnder() depend on. A removed entry may sit under a removed parent, as remove() leaves
    // whole subtrees flagged.
    if (!fits)
        return false;
    const uint32_t id = count();
    m_nameOff.push_back(uint32_t(m_folded.size()));
    m_folded.append(e.folded);
    m_folded.push_back('\0');
    if (e.raw) {
        m_rawOff.push_back(uint32_t(m_raw.size()));
        m_raw.append(*e.raw);
        m_raw.push_back('\0');
    } else {
        m_rawOff.push_back(kNone);
    }
    m_parent.push_back(e.parent);
    m_mtime.push_back(e.mtime);
    // As in append(), zero first so that setStat() can fill the side table. The unsaved marks
    // setStat() leaves behind are reset when IndexStoreFile::load() succeeds.
    m_size.push_back(0);
    m_flags.push_back(e.flags);
    setStat(id, e.mtime, e.size);
    if (e.flags & Deleted)
        ++m_deleted;
    return true;
}
