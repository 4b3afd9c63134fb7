#!/usr/bin/env python3
"""Writes the code editor's completion lists ("completer.xml") from the
engine vocabulary tables.

Usage: gen_completer.py REFERENCE_FOLDER OUTPUT_FILE

Only words of the engine versions 1.0 and 1.1 (and the older ones those
versions still accept) are listed; rows of other engines are left out.
Each list is sorted case-insensitively, because the editor's completer is
told its lists are sorted that way and searches them by halves.
"""

import csv
import os
import sys
from xml.sax.saxutils import quoteattr

KEPT_ORIGINS = {"1.0", "1.1", "older"}

# Characters after which an expression goes on: a trigger name may follow.
EXPRESSION_KEYS = ["=", "(", ",", "!", "&", "|", "^", "+", "-", "*", "/", "%", "<", ">", "~"]

# Parameters whose value is one word of a fixed list: parameter (as typed,
# followed by "=") to the lists of the vocabulary table it takes its words from.
WORD_LIST_KEYS = {
    "movetype=": ["MoveType", "StateDef movetype"],
    "statetype=": ["StateType", "StateTypeSet statetype"],
    "physics=": ["StateDef physics", "StateTypeSet physics"],
    "postype=": ["postype"],
    "space=": ["Explod space"],
    "trans=": ["trans (Trans/Explod)", "trans (AfterImage)"],
    "flag=": ["AssertSpecial flag"],
    "flag2=": ["AssertSpecial flag"],
    "flag3=": ["AssertSpecial flag"],
}

# Triggers whose argument is a name of a fixed list.
ARGUMENT_KEYS = {
    "const(": ["Const"],
    "gethitvar(": ["GetHitVar"],
    "stagevar(": ["StageVar"],
}


def read_table(folder, name):
    path = os.path.join(folder, name)
    with open(path, encoding="utf-8", newline="") as handle:
        return list(csv.DictReader(handle, delimiter="\t"))


def unique_sorted(words):
    seen = {}
    for word in words:
        word = word.strip()
        if word and word.lower() not in seen:
            seen[word.lower()] = word
    return sorted(seen.values(), key=lambda w: (w.lower(), w))


def parameter_word(name):
    # "var(n)" is written "var(3) = ..." and "trigger1..triggerN" starts at trigger1.
    if name.startswith("(") or " " in name:
        return ""
    if name.endswith("(n)"):
        return name[:-3]
    if ".." in name:
        return name.split("..")[0]
    return name


def build_lists(folder):
    controllers = read_table(folder, "controller_index.tsv")
    parameters = read_table(folder, "controllers.tsv")
    triggers = read_table(folder, "triggers.tsv")
    wordlists = read_table(folder, "wordlists.tsv")

    lists = {}
    lists[""] = unique_sorted(parameter_word(row["parameter"]) for row in parameters
                              if row["origin"] in KEPT_ORIGINS)
    trigger_words = unique_sorted(row["trigger"] for row in triggers if row["origin"] in KEPT_ORIGINS)
    for key in EXPRESSION_KEYS:
        lists[key] = trigger_words
    lists["type="] = unique_sorted(row["controller"] for row in controllers
                                   if row["origin"] in KEPT_ORIGINS)
    for key, names in list(WORD_LIST_KEYS.items()) + list(ARGUMENT_KEYS.items()):
        lists[key] = unique_sorted(row["word"] for row in wordlists
                                   if row["list"] in names and row["origin"] in KEPT_ORIGINS)
    for key, words in lists.items():
        if not words:
            raise SystemExit("no words for the completion list %r" % key)
    return lists


def write_xml(lists, path):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<completion>"]
    for key in sorted(lists):
        lines.append("  <model prefix=%s>" % quoteattr(key))
        for word in lists[key]:
            lines.append("    <word value=%s/>" % quoteattr(word))
        lines.append("  </model>")
    lines.append("</completion>")
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="\n") as handle:
        handle.write("\n".join(lines) + "\n")
    os.replace(tmp, path)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    write_xml(build_lists(argv[1]), argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
