// Experiment, not used by the program: content phrases answered from a word table beside
// the trigram table. The word tokenizer wraps unicode61 and adds each token reversed at
// the same position, so "any token ending in the first word" is a prefix query.
//
//   bq_phrase_words <texts dir> <scratch db> [phrase...]
//
// Prints, per phrase, the time to the first 100 hits (median of 21) of the trigram phrase
// and of the word phrase with each candidate's text checked, grep -rli beside them, and
// whether both ways find the same files.
#include "platform/index/Fold.h"

#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sqlite3.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Tokenizer instance handed to FTS5 as an opaque Fts5Tokenizer pointer: it keeps the unicode61
// module's callbacks and the instance made from them, and every call is forwarded to that inner
// tokenizer.
struct Words {
    fts5_tokenizer inner;
    Fts5Tokenizer* innerHandle = nullptr;
};

// Carries the caller's context and callback through the inner tokenizer, whose callback slot takes
// only a plain function pointer and one context pointer.
struct Sink {
    void* context;
    int (*token)(void*, int, const char*, int, int, int);
};

// Reverses the token by UTF-8 character, not by byte, and puts a 0x01 marker first so a reversed
// token never equals a forward one. Walking back from the end, it skips continuation bytes
// (10xxxxxx) to find where each character starts and appends that whole character: "café" (63 61
// 66 C3 A9) gives 01 C3 A9 66 61 63. An empty token gives only the marker.
std::string reversedToken(const char* text, int size) {
    std::string out(1, '\x01');
    int end = size;
    while (end > 0) {
        int start = end - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        out.append(text + start, size_t(end - start));
        end = start;
    }
    return out;
}

// FTS5 passes the fts5_api pointer registered in main as the first argument. Arguments from the
// table definition are ignored, and unicode61 is always created with remove_diacritics 2. If the
// lookup or the creation fails, the wrapper is freed and no handle is returned.
int createWords(void* api, const char**, int, Fts5Tokenizer** out) {
    auto* fts = static_cast<fts5_api*>(api);
    auto* words = new Words;
    void* user = nullptr;
    const char* args[] = {"remove_diacritics", "2"};
    if (fts->xFindTokenizer(fts, "unicode61", &user, &words->inner) != SQLITE_OK ||
        words->inner.xCreate(user, args, 2, &words->innerHandle) != SQLITE_OK) {
        delete words;
        return SQLITE_ERROR;
    }
    *out = reinterpret_cast<Fts5Tokenizer*>(words);
    return SQLITE_OK;
}

// Frees the inner instance before the wrapper that holds its callbacks.
void deleteWords(Fts5Tokenizer* handle) {
    auto* words = reinterpret_cast<Words*>(handle);
    words->inner.xDelete(words->innerHandle);
    delete words;
}

// For queries, text beginning with the marker is one reversed token from reversedToken and is
// passed on whole, so unicode61 cannot split or alter it; other query text goes through unicode61.
// For documents, each unicode61 token is emitted, then its reversed form flagged
// FTS5_TOKEN_COLOCATED with the same offsets, so both share one position and phrases still line
// up.
int tokenizeWords(Fts5Tokenizer* handle, void* context, int flags, const char* text, int size,
                  int (*token)(void*, int, const char*, int, int, int)) {
    auto* words = reinterpret_cast<Words*>(handle);
    if (flags & FTS5_TOKENIZE_QUERY) {
        if (size > 0 && text[0] == '\x01')
            return token(context, 0, text, size, 0, size);
        return words->inner.xTokenize(words->innerHandle, context, flags, text, size, token);
    }
    Sink sink{context, token};
    return words->inner.xTokenize(
        words->innerHandle, &sink, flags, text, size,
        [](void* c, int tflags, const char* t, int n, int start, int end) {
            auto* s = static_cast<Sink*>(c);
            // An error from the forward token stops the walk before its reversed twin is added.
            int rc = s->token(s->context, tflags, t, n, start, end);
            if (rc != SQLITE_OK)
                return rc;
            const std::string rev = reversedToken(t, n);
            return s->token(s->context, FTS5_TOKEN_COLOCATED, rev.data(), int(rev.size()), start,
                            end);
        });
}

// Any failure prints the statement with SQLite's message and ends the process, so callers never
// see an error.
void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, error);
        std::exit(1);
    }
}

// Returns column 0 of at most limit rows, where SIZE_MAX reads them all. The second text is bound
// only when the statement has a second parameter, so one-parameter statements pass an empty b.
// SQLITE_STATIC suffices because a and b outlive the statement, which is finalized here.
std::vector<sqlite3_int64> rows(sqlite3* db, const char* sql, const std::string& a,
                                const std::string& b, size_t limit) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    sqlite3_bind_text(st, 1, a.data(), int(a.size()), SQLITE_STATIC);
    if (sqlite3_bind_parameter_count(st) > 1)
        sqlite3_bind_text(st, 2, b.data(), int(b.size()), SQLITE_STATIC);
    std::vector<sqlite3_int64> out;
    while (out.size() < limit && sqlite3_step(st) == SQLITE_ROW)
        out.push_back(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    return out;
}

// Runs the work the given number of times and returns the middle of the sorted spans in
// milliseconds: with 21 runs the 11th fastest, with 11 the 6th. times must be at least 1.
template <typename F> double medianMs(F&& run, int times) {
    std::vector<double> spans;
    for (int i = 0; i < times; ++i) {
        QElapsedTimer clock;
        clock.start();
        run();
        spans.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(spans.begin(), spans.end());
    return spans[spans.size() / 2];
}

double sizeMb(sqlite3* db, const char* prefix) {
    // The prefix "content" sums the pages of every table and index whose name starts with it; sum
    // yields NULL, read as 0, when none match.
    const auto pages =
        rows(db, "SELECT sum(pgsize) FROM dbstat WHERE name LIKE ?1 || '%'", prefix, {}, 1);
    return pages.empty() ? 0 : double(pages[0]) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <texts dir> <scratch db> [phrase...]\n", argv[0]);
        return 2;
    }
    const std::string texts = argv[1];
    // Deleting the scratch database first makes each run build both tables from nothing.
    std::filesystem::remove(argv[2]);
    sqlite3* db = nullptr;
    if (sqlite3_open(argv[2], &db) != SQLITE_OK)
        return 1;
    fts5_api* api = nullptr;
    sqlite3_stmt* st = nullptr;
    // The fts5() SQL function writes the API pointer through a value bound with the "fts5_api_ptr"
    // type.
    sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &st, nullptr);
    sqlite3_bind_pointer(st, 1, &api, "fts5_api_ptr", nullptr);
    sqlite3_step(st);
    sqlite3_finalize(st);
    fts5_tokenizer words{createWords, deleteWords, tokenizeWords};
    // Registers the wrapper as "words" with the API itself as user data, which createWords reads
    // back.
    if (!api || api->xCreateTokenizer(api, "words", api, &words, nullptr) != SQLITE_OK)
        return 1;

    std::vector<QByteArray> bodies;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(texts)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // Each regular file at any depth is read as UTF-8 and folded; its index in bodies plus one
        // becomes its rowid in both tables.
        bodies.push_back(foldText(QString::fromUtf8(text.str())));
    }
    exec(db, "CREATE VIRTUAL TABLE content USING fts5(body, tokenize='trigram');"
             "CREATE VIRTUAL TABLE words USING fts5(body, content='', tokenize='words');");
    QElapsedTimer clock;
    clock.start();
    exec(db, "BEGIN");
    sqlite3_prepare_v2(db, "INSERT INTO content(rowid, body) VALUES(?1, ?2)", -1, &st, nullptr);
    for (size_t i = 0; i < bodies.size(); ++i) {
        sqlite3_bind_int64(st, 1, sqlite3_int64(i + 1));
        sqlite3_bind_text(st, 2, bodies[i].constData(), int(bodies[i].size()), SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    exec(db, "COMMIT");
    // restart returns the milliseconds so far and starts the clock again for the word table.
    const double trigramMs = double(clock.restart());
    exec(db, "INSERT INTO words(rowid, body) SELECT rowid, body FROM content");
    const double wordsMs = double(clock.elapsed());
    std::printf("%zu files; trigram table %.1f MB in %.0f ms; word table (with reversed "
                "tokens) %.1f MB in %.0f ms\n",
                bodies.size(), sizeMb(db, "content"), trigramMs, sizeMb(db, "words"), wordsMs);

    const char* byTrigrams = "SELECT rowid FROM content WHERE content MATCH ?1";
    // The word query also matches where the first word only ends a longer token or the last only
    // begins one, so instr keeps just rows whose text holds the phrase as given.
    const char* byWords = "SELECT c.rowid FROM words w JOIN content c ON c.rowid = w.rowid "
                          "WHERE words MATCH ?1 AND instr(c.body, ?2) > 0";
    for (int i = 3; i < argc; ++i) {
        const std::string phrase = argv[i];
        const std::string trigramQuery = '"' + phrase + '"';
        // The first word may end a longer token, the last may begin one.
        std::string wordQuery;
        // For "quick brown fox" this builds "\x01kciuq"* + "brown" + "fox"*: the first word as a
        // prefix of reversed tokens, middle words exact, the last as a prefix, with + joining them
        // into one phrase. A phrase without a space gives only "word"*.
        size_t from = 0;
        for (size_t space; (space = phrase.find(' ', from)) != std::string::npos;
             from = space + 1) {
            const std::string word = phrase.substr(from, space - from);
            wordQuery += from == 0 ? '"' + reversedToken(word.data(), int(word.size())) + "\"* + "
                                   : '"' + word + "\" + ";
        }
        wordQuery += '"' + phrase.substr(from) + "\"*";
        // Both ways first run without a limit so their full file sets can be compared; only the
        // timed runs stop at 100 hits.
        const auto all = rows(db, byTrigrams, trigramQuery, {}, SIZE_MAX);
        const auto viaWords = rows(db, byWords, wordQuery, phrase, SIZE_MAX);
        const bool same =
            std::set(all.begin(), all.end()) == std::set(viaWords.begin(), viaWords.end());
        const double tri = medianMs([&] { rows(db, byTrigrams, trigramQuery, {}, 100); }, 21);
        const double word = medianMs([&] { rows(db, byWords, wordQuery, phrase, 100); }, 21);
        // exec lets the shell become grep itself; -r walks the tree, -l lists files, -i ignores
        // case.
        const std::string grep = "exec grep -rli '" + phrase + "' " + texts + " >/dev/null";
        const double grepMs = medianMs([&] { return std::system(grep.c_str()); }, 11);
        std::printf("\"%s\" (%zu files): grep -rli %.0f ms; trigram phrase %.2f ms, %.0fx; "
                    "word phrase + text check %.2f ms, %.0fx; same files: %s\n",
                    phrase.c_str(), all.size(), grepMs, tri, grepMs / tri, word, grepMs / word,
                    same ? "yes" : "NO");
    }
    sqlite3_close(db);
    return 0;
}
