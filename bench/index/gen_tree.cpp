// Builds a deterministic synthetic file tree for the index benchmarks.
//   gen_tree names <dir> [entries=1000000] [big=0]   folders and empty files, realistic
//       names; with big > 0, one folder <dir>/big holds that many of the files
//   gen_tree texts <dir> [files=10000]       text files of generated prose
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace {
// splitmix64: the same sequence on every platform and compiler.
struct Random {
    uint64_t state;
    // Advances the state by a fixed step, then mixes it; the same seed always yields the same
    // sequence.
    uint64_t next() {
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // Reduces by modulo, so n must be non-zero; below(12) gives 0 to 11.
    size_t below(size_t n) { return size_t(next() % n); }
    // True when a draw from 0 to 99 falls under percent, so chance(6) holds for 6 of the 100
    // values.
    bool chance(int percent) { return below(100) < size_t(percent); }
};

// 150 words; the first 131 are plain ASCII and the last 19 carry diacritics, a split word() relies
// on.
const char* const kWords[] = {
    "report",    "invoice",  "budget",      "notes",    "draft",        "final",      "summary",
    "meeting",   "project",  "photo",       "holiday",  "family",       "backup",     "archive",
    "config",    "settings", "readme",      "license",  "main",         "test",       "utils",
    "helper",    "server",   "client",      "index",    "data",         "export",     "import",
    "letter",    "contract", "proposal",    "schedule", "travel",       "receipt",    "scan",
    "music",     "video",    "lecture",     "thesis",   "chapter",      "figure",     "table",
    "sample",    "template", "design",      "logo",     "banner",       "screenshot", "recording",
    "podcast",   "episode",  "season",      "album",    "track",        "playlist",   "recipe",
    "garden",    "kitchen",  "workout",     "running",  "bicycle",      "mountain",   "river",
    "ocean",     "forest",   "winter",      "summer",   "spring",       "autumn",     "monday",
    "friday",    "january",  "march",       "october",  "december",     "alpha",      "beta",
    "gamma",     "delta",    "release",     "build",    "debug",        "module",     "widget",
    "parser",    "engine",   "render",      "shader",   "texture",      "model",      "layout",
    "style",     "script",   "query",       "cache",    "queue",        "socket",     "thread",
    "kernel",    "driver",   "network",     "router",   "firewall",     "database",   "schema",
    "migration", "payment",  "customer",    "order",    "product",      "catalog",    "inventory",
    "warehouse", "shipping", "tax",         "salary",   "insurance",    "medical",    "school",
    "homework",  "exam",     "grades",      "course",   "presentation", "slides",     "poster",
    "flyer",     "brochure", "manual",      "guide",    "tutorial",     "résumé",     "café",
    "naïve",     "Über",     "Straße",      "niño",     "crème",        "façade",     "garçon",
    "jalapeño",  "Ærø",      "smörgåsbord", "déjà",     "fiancée",      "piñata",     "Zürich",
    "Málaga",    "São",      "Ångström"};
constexpr size_t kWordCount = sizeof(kWords) / sizeof(kWords[0]);
constexpr size_t kAccented = 19; // the last words carry diacritics

// The last entry is empty and means no extension; the list also holds upper-case JPG and the
// two-part tar.gz.
const char* const kExtensions[] = {
    "txt", "md",   "pdf",  "jpg",  "JPG",  "png",    "cpp", "h",    "py",   "js",  "json", "html",
    "mp3", "mp4",  "docx", "xlsx", "zip",  "tar.gz", "log", "csv",  "svg",  "odt", "c",    "rs",
    "go",  "java", "xml",  "yaml", "heic", "mov",    "wav", "flac", "epub", "iso", ""};
constexpr size_t kExtensionCount = sizeof(kExtensions) / sizeof(kExtensions[0]);

// Works on bytes: each occurrence of one two-byte sequence is replaced by a three-byte one, every
// other byte copied as it is.
std::string decompose(const std::string& s) {
    // A few names arrive in decomposed form, as another system would write them.
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // i + 1 is checked against the size before the second byte is read, so a lone byte at the
        // end is copied.
        if ((unsigned char)s[i] == 0xC3 && i + 1 < s.size() && (unsigned char)s[i + 1] == 0xA9) {
            out += "e\xCC\x81";
            // Skips the second byte of the pair just replaced.
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string word(Random& r, bool capital) {
    // About 6 in 100 words come from the accented tail (index 131 plus below(19)), the rest from
    // the 131 plain words.
    const bool accented = r.chance(6);
    std::string w = accented ? kWords[kWordCount - kAccented + r.below(kAccented)]
                             : kWords[r.below(kWordCount - kAccented)];
    // Subtracting 32 turns an ASCII lower-case letter into its capital; words starting with a
    // non-ASCII byte or already capitalised are left alone.
    if (capital && w[0] >= 'a' && w[0] <= 'z')
        w[0] = char(w[0] - 32);
    // One in five accented words is decomposed, about 1.2 % of all words.
    if (accented && r.chance(20))
        w = decompose(w);
    return w;
}

// Eight patterns, equally likely; case 2 gives names like "Budget notes 42", case 4 a year from
// 2000 to 2025 and an unpadded month, as "draft-2013-7", and the default, case 7, a word with 0 to
// 999 appended.
std::string baseName(Random& r) {
    switch (r.below(8)) {
    case 0:
        return word(r, true);
    case 1:
        return word(r, false) + "_" + word(r, false);
    case 2:
        return word(r, true) + " " + word(r, false) + " " + std::to_string(r.below(100));
    case 3:
        return "IMG_" + std::to_string(1000 + r.below(9000));
    case 4:
        return word(r, false) + "-" + std::to_string(2000 + r.below(26)) + "-" +
               std::to_string(1 + r.below(12));
    case 5:
        return word(r, true) + word(r, true);
    case 6:
        return word(r, false) + " (" + std::to_string(1 + r.below(5)) + ")";
    default:
        return word(r, false) + std::to_string(r.below(1000));
    }
}

// Creates a folder and its missing parents; false (with a message) when one cannot be
// made.
bool makeFolders(const std::string& path) {
    // Each prefix ending before a '/' or at the end is created in turn; starting at 1 skips the
    // empty prefix of an absolute path. For "a/b/c": "a", "a/b", "a/b/c". EEXIST counts as
    // success.
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/')
            continue;
        const std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            std::fprintf(stderr, "cannot make %s: %s\n", part.c_str(), std::strerror(errno));
            return false;
        }
    }
    struct stat st;
    // The final stat catches a non-folder of that name, which mkdir also reports as EEXIST.
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "%s is not a folder\n", path.c_str());
        return false;
    }
    return true;
}

// Creates or empties the file; a failure to open is ignored.
void touch(const std::string& path) {
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd >= 0)
        ::close(fd);
}

// Makes entries items under root: optionally the crowded folder first, then entries / 10 folders,
// then files spread over the folders until the count is reached; each folder keeps the names used
// in it.
int names(const std::string& root, size_t entries, size_t big) {
    Random r{20261214};
    struct Dir {
        std::string path;
        int depth;
        bool hidden;
        std::unordered_set<std::string> used;
    };
    std::vector<Dir> dirs;
    if (!makeFolders(root))
        return 1;
    dirs.push_back({root, 0, false, {}});
    // Appends "~" until the name is new in that folder, e.g. a second "notes.txt" becomes
    // "notes.txt~".
    auto unique = [&](Dir& dir, std::string name) {
        while (!dir.used.insert(name).second)
            name += "~";
        return name;
    };
    // One entry in ten is a folder; 1,000,000 entries give 100,000.
    const size_t folders = entries / 10;
    size_t made = 0;
    if (big > 0) {
        // Reserved in the root's set so no later folder or file in the root takes the name.
        dirs[0].used.insert("big");
        // One crowded folder (a downloads or photo folder), for the cost of one change.
        const std::string path = root + "/big";
        if (!makeFolders(path))
            return 1;
        Dir crowded{path, 1, false, {}};
        // Stops at big files or at the total, whichever comes first; the crowded folder is not in
        // dirs, so nothing later goes into it.
        for (size_t i = 0; i < big && made < entries; ++i, ++made) {
            const char* ext = kExtensions[r.below(kExtensionCount)];
            std::string name = baseName(r);
            if (*ext)
                name += std::string(".") + ext;
            touch(path + "/" + unique(crowded, name));
        }
        // Counts the crowded folder itself as one entry.
        ++made;
    }
    // Folders: each under a recent one (deep chains) or any one (broad trees).
    const size_t foldersEnd = made + folders;
    while (made < foldersEnd) {
        // 60 % of the time the parent is one of the last up to 50 folders, never the root; with 10
        // folders, 9 - below(9) gives 1 to 9. Otherwise any folder, root included.
        size_t parent = r.chance(60) && dirs.size() > 1
                            ? dirs.size() - 1 - r.below(std::min<size_t>(dirs.size() - 1, 50))
                            : r.below(dirs.size());
        // Hidden folders (settings, caches) stay leaves, as they mostly are.
        while (dirs[parent].depth >= 14 || dirs[parent].hidden)
            parent = r.below(std::min<size_t>(dirs.size(), 100));
        const bool hidden = r.chance(3);
        std::string name = unique(dirs[parent], hidden ? "." + word(r, false) : baseName(r));
        const std::string path = dirs[parent].path + "/" + name;
        // Names are unique per folder, so a failure (a tree already there included)
        // would repeat for ever: stop.
        if (::mkdir(path.c_str(), 0755) != 0) {
            std::fprintf(stderr, "cannot make %s: %s\n", path.c_str(), std::strerror(errno));
            return 1;
        }
        dirs.push_back({path, dirs[parent].depth + 1, hidden, {}});
        ++made;
    }
    // Files: a skewed spread, so some folders hold thousands and most a handful.
    while (made < entries) {
        // A uniform pick, overridden 30 % of the time by one among the first 200 folders, so early
        // folders gather many files.
        size_t at = r.below(dirs.size());
        if (r.chance(30))
            at = r.below(std::min<size_t>(dirs.size(), 200));
        Dir& dir = dirs[at];
        const char* ext = kExtensions[r.below(kExtensionCount)];
        std::string name = baseName(r);
        if (*ext)
            name += std::string(".") + ext;
        touch(dir.path + "/" + unique(dir, name));
        ++made;
    }
    std::printf("%zu entries (%zu folders) under %s\n", made, folders, root.c_str());
    return 0;
}

int texts(const std::string& root, size_t files) {
    Random r{42};
    if (!makeFolders(root))
        return 1;
    for (size_t i = 0; i < files; ++i) {
        // A hundred files per subfolder: i = 250 goes to d2.
        const std::string dir = root + "/d" + std::to_string(i / 100);
        ::mkdir(dir.c_str(), 0755);
        std::string text;
        // 300 to 1199 words; a word ends a line with ".\n" 8 % of the time.
        const size_t words = 300 + r.below(900);
        for (size_t w = 0; w < words; ++w) {
            text += word(r, r.chance(5));
            text += (r.chance(8) ? ".\n" : " ");
        }
        // The index suffix keeps names unique when baseName repeats.
        const std::string path = dir + "/" + baseName(r) + "-" + std::to_string(i) + ".txt";
        FILE* f = std::fopen(path.c_str(), "w");
        // A file that cannot be opened is skipped, yet the count printed is the number requested.
        if (!f)
            continue;
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    std::printf("%zu text files under %s\n", files, root.c_str());
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: %s names <dir> [entries] [big folder entries]\n"
                     "       %s texts <dir> [files]\n",
                     argv[0], argv[0]);
        return 2;
    }
    const std::string mode = argv[1], root = argv[2];
    // Counts go through strtoul, so text that is not a number becomes 0; an unknown mode returns 2
    // without the usage message.
    if (mode == "names")
        return names(root, argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1000000,
                     argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 0);
    if (mode == "texts")
        return texts(root, argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 10000);
    return 2;
}
