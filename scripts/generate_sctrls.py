#!/usr/bin/env python3
"""Writes one state-controller template per controller of the engine
vocabulary (versions 1.0 and 1.1 only) into one bundle, resources/sctrls.txt,
by controller name. The build splits the bundle into sctrls/<Name>.sctrl
beside the program (scripts/splitsctrls.cmake).

Each template is a ready section: the header, the type, trigger1 and the
controller's required parameters with a neutral value (of an either-or pair,
the first). Numbers are written
with a dot as decimal separator, as the engine reads them.

An enumeration that names a fixed word list ("enum: AssertSpecial flag")
takes the first word of that list from wordlists.tsv beside controllers.tsv.

Usage: generate_sctrls.py controllers.tsv resources/sctrls.txt
"""
import csv
import os
import sys


def read_word_lists(path):
    lists = {}
    if not os.path.exists(path):
        return lists
    with open(path, newline="", encoding="utf-8") as handle:
        for row in csv.DictReader(handle, delimiter="\t"):
            if row["origin"].startswith(("1.0", "1.1")):
                lists.setdefault(row["list"].strip().lower(), []).append(row["word"].strip())
    return lists


def neutral_value(kind, word_lists):
    kind = kind.strip()
    if kind.startswith("enum:"):
        choices = kind[5:].strip()
        if "|" not in choices and choices.lower() in word_lists:
            return word_lists[choices.lower()][0]
        return choices.split("|")[0].strip()
    if "attr string" in kind:
        return "S, NA"
    if "quoted string" in kind:
        return '""'
    if kind.startswith("bool"):
        return "1"
    if "sound ref" in kind:
        return "0, 0"
    parts = kind.split(" ")[0].replace("[F]", "").split(",")
    values = []
    for part in parts:
        values.append("0.0" if part.startswith("float") else "0")
    return ", ".join(values)


def main():
    if len(sys.argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    source, target = sys.argv[1], sys.argv[2]
    word_lists = read_word_lists(os.path.join(os.path.dirname(source), "wordlists.tsv"))
    controllers = {}
    order = []
    chosen = set()
    with open(source, newline="", encoding="utf-8") as handle:
        for row in csv.DictReader(handle, delimiter="\t"):
            name = row["controller"]
            if name == "*" or not row["origin"].startswith(("1.0", "1.1")):
                continue
            if name not in controllers:
                controllers[name] = []
                order.append(name)
            param = row["parameter"]
            required = row["required"].strip()
            if required.startswith("yes"):
                controllers[name].append((param, neutral_value(row["value_kind"], word_lists)))
            elif required.startswith("one of "):
                # Either of a pair will do: the template names the first one.
                group = (name, required)
                if group not in chosen:
                    chosen.add(group)
                    controllers[name].append((param, neutral_value(row["value_kind"], word_lists)))
    templates = []
    for name in sorted(order):
        lines = ["[State , %s]" % name, "type = %s" % name, "trigger1 = 1"]
        seen = set()
        for param, value in controllers[name]:
            # A parameter named for a family ("v/fv") is shown by its first form.
            param = param.split("/")[0].split(" ")[0]
            if param in seen:
                continue
            seen.add(param)
            lines.append("%s = %s" % (param, value))
        templates.append("\n".join(lines) + "\n")
    with open(target, "w", encoding="utf-8", newline="\n") as out:
        out.write("".join(templates))
    return 0


if __name__ == "__main__":
    sys.exit(main())
