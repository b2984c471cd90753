#!/usr/bin/env python3
"""Ways to answer a two-word content phrase, measured outside the program.

Usage: phrase_probe.py <texts dir> <scratch db> [phrase]

Builds the content table as the index does (FTS5, trigram tokenizer, over the folded
text: NFD, case folding, combining marks dropped) and a word table beside it, then times
each way to the first 100 hits (median of 21) against `grep -rli` in the same run. Every
way is checked to find the same files as the trigram phrase.
"""
import os
import sqlite3
import statistics
import subprocess
import sys
import time
import unicodedata


def fold(text):
    decomposed = unicodedata.normalize("NFD", text.casefold())
    return "".join(c for c in decomposed if not unicodedata.combining(c))


def median_ms(run, times=21):
    spans = []
    rows = None
    for _ in range(times):
        start = time.perf_counter()
        rows = run()
        spans.append(time.perf_counter() - start)
    return statistics.median(spans) * 1000, rows


def main():
    texts, path = sys.argv[1], sys.argv[2]
    phrase = sys.argv[3] if len(sys.argv) > 3 else "kitchen river"
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path)
    db.execute("CREATE VIRTUAL TABLE content USING fts5(body, tokenize='trigram')")
    bodies = []
    for folder, _, names in os.walk(texts):
        for name in names:
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                bodies.append(fold(f.read()))
    start = time.perf_counter()
    db.executemany("INSERT INTO content(rowid, body) VALUES(?, ?)", enumerate(bodies, 1))
    db.commit()
    trigram_build = time.perf_counter() - start
    db.execute("CREATE VIRTUAL TABLE words USING fts5(body, content='', "
               "tokenize='unicode61 remove_diacritics 2')")
    start = time.perf_counter()
    db.execute("INSERT INTO words(rowid, body) SELECT rowid, body FROM content")
    db.commit()
    words_build = time.perf_counter() - start
    # Terms reversed, so the tokens ending in the first word are a range.
    db.execute("CREATE VIRTUAL TABLE temp.vocab USING fts5vocab(main, words, 'row')")
    db.execute("CREATE TABLE terms(rev TEXT PRIMARY KEY) WITHOUT ROWID")
    start = time.perf_counter()
    db.executemany("INSERT INTO terms VALUES(?)",
                   [(t[::-1],) for (t,) in db.execute("SELECT term FROM vocab")])
    vocab_scan = time.perf_counter() - start
    db.commit()

    def size(prefix):
        return db.execute("SELECT sum(pgsize) FROM dbstat WHERE name LIKE ?",
                          (prefix + "%",)).fetchone()[0] / 1e6

    print(f"{len(bodies)} files; trigram table {size('content')} MB built in "
          f"{trigram_build:.1f} s; word table {size('words')} MB built in {words_build:.1f} s; "
          f"full vocabulary scan {vocab_scan * 1000:.0f} ms")

    trigrams = [phrase[i:i + 3] for i in range(len(phrase) - 2)]
    counts = {t: db.execute("SELECT count(*) FROM content WHERE content MATCH ?",
                            ('"' + t + '"',)).fetchone()[0] for t in trigrams}
    print("files per trigram:", ", ".join(f"'{t}' {n}" for t, n in sorted(counts.items(),
                                                                           key=lambda x: x[1])))
    rarest = sorted(trigrams, key=counts.get)[:3]
    first, *middle, last = phrase.split(" ")

    def match(query, check):
        sql = "SELECT rowid FROM content WHERE content MATCH ?1"
        if check:
            sql += " AND instr(body, ?2) > 0"
        return lambda: db.execute(sql, (query, phrase) if check else (query,)).fetchmany(100)

    def words_then_check():
        rev = first[::-1]
        ends = [r[::-1] for (r,) in db.execute(
            "SELECT rev FROM terms WHERE rev >= ?1 AND rev < ?1 || char(1114111)", (rev,))]
        inner = "".join(f' + "{w}"' for w in middle)
        query = " OR ".join(f'"{t}"{inner} + "{last}"*' for t in ends)
        return db.execute("SELECT w.rowid FROM words w JOIN content c ON c.rowid = w.rowid "
                          "WHERE words MATCH ?1 AND instr(c.body, ?2) > 0",
                          (query, phrase)).fetchmany(100)

    ways = [
        ("trigram phrase (today)", match(f'"{phrase}"', False)),
        ("(a) 3 rarest trigrams AND, exact check", match(
            " AND ".join(f'"{t}"' for t in rarest), True)),
        ("(b) boundary trigrams AND, exact check", match(
            " AND ".join(f'"{t}"' for t in trigrams if " " in t), True)),
        ("(b) boundary sub-phrase, exact check", match(
            '"' + phrase[max(0, len(first) - 2):len(first) + 3] + '"', True)),
        ("(c) word phrase, first word as suffix, exact check", words_then_check),
    ]
    grep = median_ms(lambda: subprocess.run(["grep", "-rli", phrase, texts],
                                            stdout=subprocess.DEVNULL), 11)[0]
    for label, run in ways:
        ms, rows = median_ms(run)
        found = {r[0] for r in db.execute(
            "SELECT rowid FROM content WHERE content MATCH ?", (f'"{phrase}"',))}
        got = set(r[0] for r in rows)
        same = got <= found and len(got) == min(100, len(found))
        print(f"{label:52} {ms:6.2f} ms to 100 hits, grep -rli {grep:.0f} ms, "
              f"{grep / ms:5.1f}x{'' if same else '  (DIFFERENT FILES)'}")


if __name__ == "__main__":
    main()
