/*
 * Reads the hand-written reference tables, checks them against what the Lua binding registers, and
 * writes the HTML script reference. load() parses one .ref file for each class, the globals table
 * and the conventions text, and has to succeed before the rest is of use. problems() and the two
 * ahead lists compare those tables with a QScriptReflection. writePages() first lays the declared
 * types and arguments over a copy of the reflection through typed(), then a PageWriter turns both
 * sources into pages.
 */
#include "reference/qscriptreference.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <algorithm>

namespace {

// Serves as the table name of the globals, set in load(), and is how registers() tells that table
// from a class.
const QString globalsName = QStringLiteral("globals");

// Where in signature a declared type may stand: after "-> " when luabind
// cannot tell the result ("any"), or when it names the class and the member
// also gives nil ("Command or nil" for "-> Command"); -1 elsewhere.
int declarableAt(const QString &signature, const QString &declared)
{
    // For "(number) -> any" the arrow is at 9 and the result is 12, where the type starts, so a
    // caller can keep left(12) and append the declared type. The last arrow is taken so that what
    // follows it is the result alone.
    const int arrow = signature.lastIndexOf(QLatin1String("-> "));
    if (arrow < 0)
        return -1;
    const QString given = signature.mid(arrow + 3);
    // "any" accepts whatever is declared. A named class accepts just its own name with " or nil"
    // added; declaring "Command" for "-> Command" therefore gives -1, as it would add nothing.
    if (given == QLatin1String("any") || declared == given + QLatin1String(" or nil"))
        return arrow + 3;
    return -1;
}

// Parses line by line and stops at the first bad line, leaving in table what was read before it.
// error must point to a string, as it is written without a test.
bool readTable(const QString &path, QScriptReferenceTable &table, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // The captures are the "?" mark, name, arguments, type and text. ".?find(table, number) ->
    // Command or nil: Finds it" gives "?", "find", "(table, number)", "Command or nil" and "Finds
    // it". Arguments and type allow letters and spaces, with commas in the arguments; a digit
    // there stops the line from matching and it ends as an error.
    static const QRegularExpression entry(
        QStringLiteral("^\\.(\\?)?([A-Za-z_][A-Za-z0-9_.]*)(\\s*\\([A-Za-z ,]*\\))?"
                       "(?:\\s*->\\s*([A-Za-z][A-Za-z ]*[A-Za-z]))?:\\s*(.*)$"));
    static const QRegularExpression key(QStringLiteral("^(group|summary|get|text):\\s*(.*)$"));
    for (int i = 0; i < lines.size(); ++i) {
        // Trimming also removes the carriage return left by files with Windows line ends, since
        // the split is at the line feed.
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The example is the last part of a table: all the rest of the file belongs to it, so
        // lines in it that are blank or start with "#" or "." are kept as they are.
        if (line == QLatin1String("example:")) {
            table.example = lines.mid(i + 1).join(QLatin1Char('\n')).trimmed();
            break;
        }
        const QRegularExpressionMatch e = entry.match(line);
        if (e.hasMatch()) {
            const QString name = e.captured(2);
            // Refused, because an insert would silently replace the text of the first entry.
            if (table.entries.contains(name)) {
                *error = QStringLiteral("%1:%2: a second entry for %3").arg(path).arg(i + 1).arg(name);
                return false;
            }
            table.entries.insert(name, e.captured(5));
            // The capture includes any blanks between the name and the parenthesis, hence the
            // trim; withArguments() counts on the text starting at "(".
            if (!e.captured(3).isEmpty())
                table.arguments.insert(name, e.captured(3).trimmed());
            if (!e.captured(4).isEmpty())
                table.types.insert(name, e.captured(4));
            // The "?" marks an entry written ahead of its registration; problems() does not
            // complain about such a name being unregistered.
            if (!e.captured(1).isEmpty())
                table.ahead.insert(name);
            continue;
        }
        const QRegularExpressionMatch k = key.match(line);
        if (!k.hasMatch()) {
            *error = QStringLiteral("%1:%2: expected \".member: text\", \"group:\", \"summary:\", \"get:\", "
                                    "\"text:\" or \"example:\"")
                         .arg(path)
                         .arg(i + 1);
            return false;
        }
        // group, summary and get hold one value, so a repeated key replaces the earlier one, while
        // each "text:" line adds a paragraph.
        const QString name = k.captured(1);
        if (name == QLatin1String("group"))
            table.group = k.captured(2);
        else if (name == QLatin1String("summary"))
            table.summary = k.captured(2);
        else if (name == QLatin1String("get"))
            table.get = k.captured(2);
        else
            table.paragraphs << k.captured(2);
    }
    return true;
}

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Where a member's description lives: its class's page, at the member.
QString memberLink(const QString &className, const QString &member)
{
    // The part after "#" has to equal the id attribute that classPage() writes for the member,
    // which is its bare name.
    return className + QStringLiteral(".html#") + member;
}

// Builds the text of each page from the tables and the reflection, without touching the disk. It
// keeps references to both, so they must outlive it, and it should be given the reflection that
// typed() returns, or the declared types do not show.
class PageWriter
{
public:
    PageWriter(const QScriptReference &reference, const QScriptReflection &registered)
        : m_reference(reference), m_registered(registered)
    {
    }

    // The class that first registers name along cls's line of bases.
    QString ownerOf(const QString &cls, const QString &name) const
    {
        const auto it = m_registered.classes.constFind(cls);
        if (it == m_registered.classes.constEnd())
            return QString();
        // The class itself comes before its bases, so a member registered again in a derived class
        // links to the derived page.
        if (it->members.contains(name) || it->constants.contains(name))
            return cls;
        // The search goes depth first: the first base and everything above it, then the second. An
        // empty result means that no registered class on the way has the name.
        for (const QString &base : it->bases) {
            const QString owner = ownerOf(base, name);
            if (!owner.isEmpty())
                return owner;
        }
        return QString();
    }

    // Text of a table: HTML-escaped, `Name` and `Class.member` as code,
    // linked where they name a class or a member.
    QString rich(const QString &text, const QString &currentClass) const
    {
        // With Point a class, "Give a `Point` & go" becomes "Give a ", the linked code, and "
        // &amp; go". A backtick without a partner matches nothing and stays as plain text.
        static const QRegularExpression code(QStringLiteral("`([^`]+)`"));
        QString out;
        int last = 0;
        QRegularExpressionMatchIterator it = code.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            out += escaped(text.mid(last, m.capturedStart() - last));
            out += codeLink(m.captured(1), currentClass);
            last = m.capturedEnd();
        }
        // The text after the last match, or the whole text when there was none.
        out += escaped(text.mid(last));
        return out;
    }

    QString codeLink(const QString &code, const QString &currentClass) const
    {
        // Anchored at the start only, so a whole call such as `Command:run(1)` still yields
        // Command and run for the link, while the reader sees the full code.
        static const QRegularExpression qualified(QStringLiteral("^([A-Z][A-Za-z0-9]*)[.:]([A-Za-z_][A-Za-z0-9_]*)"));
        static const QRegularExpression plainName(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)$"));
        const QString shown = QStringLiteral("<code>") + escaped(code) + QStringLiteral("</code>");
        const QRegularExpressionMatch q = qualified.match(code);
        if (q.hasMatch() && m_registered.classes.contains(q.captured(1))) {
            const QString owner = ownerOf(q.captured(1), q.captured(2));
            // Both places are filled in one arg() call, so a "%2" inside the shown code is not
            // taken for a place to fill.
            if (!owner.isEmpty())
                return QStringLiteral("<a href=\"%1\">%2</a>").arg(memberLink(owner, q.captured(2)), shown);
            // The class is known but the member is not, so the link leads to the top of the
            // class's page.
            return QStringLiteral("<a href=\"%1.html\">%2</a>").arg(q.captured(1), shown);
        }
        const QRegularExpressionMatch p = plainName.match(code);
        // The order decides what an ambiguous name means: a class first, then a member of the
        // current class or its bases, then a global. A name that is none of these is shown as code
        // without a link.
        if (p.hasMatch()) {
            if (m_registered.classes.contains(code))
                return QStringLiteral("<a href=\"%1.html\">%2</a>").arg(code, shown);
            if (!currentClass.isEmpty()) {
                const QString owner = ownerOf(currentClass, code);
                if (!owner.isEmpty())
                    return QStringLiteral("<a href=\"%1\">%2</a>").arg(memberLink(owner, code), shown);
            }
            if (m_registered.globals.contains(code))
                return QStringLiteral("<a href=\"globals.html#%1\">%2</a>").arg(code, shown);
        }
        return shown;
    }

    // A Lua type of a signature, linked when it is a class.
    QString typeLink(const QString &type) const
    {
        // Lua types such as number, and any class that is not registered, stay plain text, so no
        // link points to a page that is not written.
        if (m_registered.classes.contains(type))
            return QStringLiteral("<a href=\"%1.html\">%1</a>").arg(type);
        return escaped(type);
    }

    // "(number, Widget) -> Point" with the class names linked.
    QString signature(const QString &text) const
    {
        // The pattern takes in ":", "<" and ">" so that a C++ name like std::vector<int> is looked
        // up whole and not in pieces. The arrow is left out because a word must start with a
        // letter or underscore; it reaches the page through escaped().
        static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_:<>]*"));
        QString out;
        int last = 0;
        QRegularExpressionMatchIterator it = word.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            out += escaped(text.mid(last, m.capturedStart() - last));
            out += typeLink(m.captured());
            last = m.capturedEnd();
        }
        out += escaped(text.mid(last));
        return out;
    }

    // Static, together with foot(), so that writePages() can wrap the conventions text without
    // going through a page of the writer. The "../" links expect the pages to lie one folder below
    // the style sheet.
    static QString head(const QString &title)
    {
        return QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                              "<title>%1</title>\n<link rel=\"stylesheet\" href=\"../style.css\">\n</head>\n<body>\n"
                              "<nav class=\"top\"><a href=\"../index.html\">Zandrel help</a> | "
                              "<a href=\"index.html\">Script reference</a> | <a href=\"members.html\">Index of "
                              "members</a> | <a href=\"globals.html\">Global functions</a> | <a "
                              "href=\"conventions.html\">Conventions</a></nav>\n<main>\n")
            .arg(escaped(title));
    }
    static QString foot() { return QStringLiteral("</main>\n</body>\n</html>\n"); }

    QString classPage(const QScriptClassInfo &cls) const
    {
        // value() gives an empty table for a class that has none, so its page is still written
        // from the registered members, without descriptions.
        const QScriptReferenceTable table = m_reference.classes().value(cls.name);
        QString html = head(cls.name + QStringLiteral(" - Zandrel script reference"));
        html += QStringLiteral("<h1>%1</h1>\n").arg(escaped(cls.name));
        if (!cls.bases.isEmpty()) {
            QStringList bases;
            for (const QString &b : cls.bases)
                bases << typeLink(b);
            html += QStringLiteral("<p class=\"inherits\">Inherits %1.</p>\n").arg(bases.join(QStringLiteral(", ")));
        }
        // Derived classes, for going down the tree as well as up.
        QStringList derived;
        // Classes name their bases but not the reverse, so the whole list is searched. Only direct
        // children are found; a grandchild appears on its own parent's page.
        for (const QScriptClassInfo &other : m_registered.classes)
            if (other.bases.contains(cls.name))
                derived << typeLink(other.name);
        if (!derived.isEmpty())
            html += QStringLiteral("<p class=\"inherits\">Inherited by %1.</p>\n").arg(derived.join(QStringLiteral(", ")));
        if (!table.summary.isEmpty())
            html += QStringLiteral("<p class=\"summary\">%1</p>\n").arg(rich(table.summary, cls.name));
        if (!table.get.isEmpty())
            html += QStringLiteral("<p class=\"get\"><b>How to get one:</b> %1</p>\n").arg(rich(table.get, cls.name));
        for (const QString &p : table.paragraphs)
            html += QStringLiteral("<p>%1</p>\n").arg(rich(p, cls.name));

        QList<QScriptMemberInfo> properties, methods, operators, statics;
        // Points into cls.members, which stays unchanged while the page is built, so it remains
        // valid. Null means the class registers no constructor and the section is left out.
        const QScriptMemberInfo *constructor = nullptr;
        for (const QScriptMemberInfo &m : cls.members) {
            switch (m.kind) {
            case QScriptMemberInfo::Constructor:
                constructor = &m;
                break;
            case QScriptMemberInfo::Operator:
                operators << m;
                break;
            case QScriptMemberInfo::Method:
                methods << m;
                break;
            case QScriptMemberInfo::Property:
                properties << m;
                break;
            case QScriptMemberInfo::Static:
                statics << m;
                break;
            }
        }
        if (constructor) {
            html += QStringLiteral("<h2 id=\"__init\">Constructors</h2>\n<p>%1</p>\n<ul class=\"signatures\">\n")
                        .arg(rich(table.entries.value(QStringLiteral("__init")), cls.name));
            for (const QString &s : constructor->signatures) {
                QString args = s;
                // A constructor is shown as a call of the class, so the result is cut off:
                // "(Widget) -> any" becomes "(Widget)" and is printed after the class name.
                args.remove(QRegularExpression(QStringLiteral("\\s*->.*$")));
                html += QStringLiteral("<li><code>%1%2</code></li>\n").arg(escaped(cls.name), signature(args));
            }
            html += QStringLiteral("</ul>\n");
        }
        if (!properties.isEmpty()) {
            html += QStringLiteral("<h2>Properties</h2>\n<table class=\"members\">\n"
                                   "<tr><th>Name</th><th>Type</th><th>Access</th><th>What it is</th></tr>\n");
            for (const QScriptMemberInfo &m : properties) {
                const QString text = table.entries.value(m.name);
                // The wording of the table makes the difference: a property whose text starts with
                // "Signal" is shown as a function with the access "signal", whatever its
                // signatures and writable flag say.
                const bool isSignal = text.startsWith(QLatin1String("Signal"));
                // A property's signatures hold just a result, so "-> number" and "-> string" are
                // joined and stripped to "number or string".
                QString type = m.signatures.join(QStringLiteral(" or "));
                type.remove(QStringLiteral("-> "));
                if (isSignal)
                    type = QStringLiteral("function");
                html += QStringLiteral("<tr id=\"%1\"><td><code>%1</code></td><td>%2</td><td>%3</td><td>%4</td></tr>\n")
                            .arg(escaped(m.name), signature(type),
                                 isSignal ? QStringLiteral("signal")
                                          : (m.writable ? QStringLiteral("read-write") : QStringLiteral("read-only")),
                                 rich(text, cls.name));
            }
            html += QStringLiteral("</table>\n");
        }
        if (!methods.isEmpty()) {
            html += QStringLiteral("<h2>Methods</h2>\n<dl class=\"methods\">\n");
            for (const QScriptMemberInfo &m : methods) {
                html += QStringLiteral("<dt id=\"%1\">").arg(escaped(m.name));
                QStringList forms;
                // The colon form is for calls on an object; the forms from staticSignatures below
                // get the class name and a dot, as they are called without one.
                for (const QString &s : m.signatures)
                    forms << QStringLiteral("<code>:%1%2</code>").arg(escaped(m.name), signature(s));
                // Tested before the static forms are added, so a method without known signatures
                // shows "(...)" even when it has static ones.
                if (forms.isEmpty())
                    forms << QStringLiteral("<code>:%1(...)</code>").arg(escaped(m.name));
                for (const QString &s : m.staticSignatures)
                    forms << QStringLiteral("<code>%1.%2%3</code>").arg(escaped(cls.name), escaped(m.name), signature(s));
                html += forms.join(QStringLiteral("<br>"));
                html += QStringLiteral("</dt>\n<dd>%1</dd>\n").arg(rich(table.entries.value(m.name), cls.name));
            }
            html += QStringLiteral("</dl>\n");
        }
        if (!statics.isEmpty()) {
            html += QStringLiteral("<h2>Functions of the class</h2>\n<dl class=\"methods\">\n");
            for (const QScriptMemberInfo &m : statics) {
                html += QStringLiteral("<dt id=\"%1\">").arg(escaped(m.name));
                QStringList forms;
                for (const QString &s : m.signatures)
                    forms << QStringLiteral("<code>%1.%2%3</code>").arg(escaped(cls.name), escaped(m.name), signature(s));
                if (forms.isEmpty())
                    forms << QStringLiteral("<code>%1.%2(...)</code>").arg(escaped(cls.name), escaped(m.name));
                html += forms.join(QStringLiteral("<br>"));
                html += QStringLiteral("</dt>\n<dd>%1</dd>\n").arg(rich(table.entries.value(m.name), cls.name));
            }
            html += QStringLiteral("</dl>\n");
        }
        if (!operators.isEmpty()) {
            html += QStringLiteral("<h2>Operators</h2>\n<dl class=\"methods\">\n");
            for (const QScriptMemberInfo &m : operators) {
                html += QStringLiteral("<dt id=\"%1\"><code>%1</code> %2</dt>\n<dd>%3</dd>\n")
                            .arg(escaped(m.name), signature(m.signatures.join(QStringLiteral(", "))),
                                 rich(table.entries.value(m.name), cls.name));
            }
            html += QStringLiteral("</dl>\n");
        }
        if (!cls.constants.isEmpty()) {
            html += QStringLiteral("<h2>Constants</h2>\n<p>Read through the class or any of its objects "
                                   "(<code>%1.Name</code>).</p>\n<table class=\"members\">\n"
                                   "<tr><th>Name</th><th>Value</th><th>What it means</th></tr>\n")
                        .arg(escaped(cls.name));
            // The places are filled one after another with the description last, so a "%3" inside
            // that text cannot be mistaken for a place.
            for (auto it = cls.constants.cbegin(); it != cls.constants.cend(); ++it)
                html += QStringLiteral("<tr id=\"%1\"><td><code>%1</code></td><td>%2</td><td>%3</td></tr>\n")
                            .arg(escaped(it.key()))
                            .arg(it.value())
                            .arg(rich(table.entries.value(it.key()), cls.name));
            html += QStringLiteral("</table>\n");
        }
        // Inherited members, by the class that registers them.
        QString inheritedHtml;
        // Starts with the class's own members, so what it registers again is not listed as
        // inherited too.
        QSet<QString> seen;
        for (const QScriptMemberInfo &m : cls.members)
            seen.insert(m.name);
        // Works through the bases level by level, nearest first, so a name registered at several
        // levels is listed under the nearest class. If a base and its own base both have "close",
        // only the first shows it. A base reached by two paths adds nothing the second time, since
        // its names are already in seen.
        QStringList queue = cls.bases;
        while (!queue.isEmpty()) {
            const QString baseName = queue.takeFirst();
            // A base may be named without being registered itself; there is then nothing to list
            // and no way further up from it.
            const auto base = m_registered.classes.constFind(baseName);
            if (base == m_registered.classes.constEnd())
                continue;
            QStringList names;
            for (const QScriptMemberInfo &m : base->members) {
                // Base constructors are left out because they do not make objects of this class.
                if (m.kind == QScriptMemberInfo::Constructor || seen.contains(m.name))
                    continue;
                seen.insert(m.name);
                names << QStringLiteral("<a href=\"%1\"><code>%2</code></a>")
                             .arg(memberLink(baseName, m.name), escaped(m.name));
            }
            if (!names.isEmpty())
                inheritedHtml += QStringLiteral("<p><b>From %1:</b> %2</p>\n")
                                     .arg(typeLink(baseName), names.join(QStringLiteral(", ")));
            queue += base->bases;
        }
        if (!inheritedHtml.isEmpty())
            html += QStringLiteral("<h2>Inherited members</h2>\n") + inheritedHtml;
        // Escaped but not passed through rich(), so backticks in a Lua example stay as they are.
        if (!table.example.isEmpty())
            html += QStringLiteral("<h2>Example</h2>\n<pre class=\"example\">%1</pre>\n").arg(escaped(table.example));
        return html + foot();
    }

    QString indexPage() const
    {
        QString html = head(QStringLiteral("Zandrel script reference"));
        html += QStringLiteral("<h1>Script reference</h1>\n<p>Every class and function a Lua script of Zandrel can "
                               "use, generated from the program's own binding. Start with the <a "
                               "href=\"conventions.html\">conventions</a> (indices, nil, copies and references, "
                               "errors, undo), look a name up in the <a href=\"members.html\">index of members</a>, or "
                               "read the <a href=\"globals.html\">global functions</a> such as <code>project()</code> "
                               "and <code>connect</code>.</p>\n");
        // The map keeps the groups sorted by name, so "Other", which collects classes without a
        // table or a group line, stands in its alphabetical place and not at the end.
        QMap<QString, QStringList> groups;
        for (const QScriptClassInfo &cls : m_registered.classes) {
            QString group = m_reference.classes().value(cls.name).group;
            if (group.isEmpty())
                group = QStringLiteral("Other");
            groups[group] << cls.name;
        }
        html += QStringLiteral("<p class=\"groups\">");
        // The links here and the headings below walk the same map and both use anchorOf(), which
        // keeps each link and its target equal.
        QStringList groupLinks;
        for (auto it = groups.cbegin(); it != groups.cend(); ++it)
            groupLinks << QStringLiteral("<a href=\"#%1\">%2</a>").arg(anchorOf(it.key()), escaped(it.key()));
        html += groupLinks.join(QStringLiteral(" | ")) + QStringLiteral("</p>\n");
        for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
            html += QStringLiteral("<h2 id=\"%1\">%2</h2>\n<table class=\"classes\">\n")
                        .arg(anchorOf(it.key()), escaped(it.key()));
            // Each summary is read with its own class as the current one, so a bare member name in
            // it links to that class.
            for (const QString &name : it.value())
                html += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>\n")
                            .arg(typeLink(name), rich(m_reference.classes().value(name).summary, name));
            html += QStringLiteral("</table>\n");
        }
        return html + foot();
    }

    static QString anchorOf(const QString &text)
    {
        QString a = text.toLower();
        // A run of other characters becomes a single dash: "Files & Folders" gives
        // "files-folders".
        a.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
        return a;
    }

    static QString kindName(QScriptMemberInfo::Kind kind)
    {
        switch (kind) {
        case QScriptMemberInfo::Property:
            return QStringLiteral("property");
        case QScriptMemberInfo::Method:
            return QStringLiteral("method");
        case QScriptMemberInfo::Static:
            return QStringLiteral("function");
        case QScriptMemberInfo::Operator:
            return QStringLiteral("operator");
        // Leaves the switch for the return at the end, so each path returns a value. With no
        // default, a compiler can warn when a new kind is added without a name here.
        case QScriptMemberInfo::Constructor:
            break;
        }
        return QStringLiteral("constructor");
    }

    QString membersPage() const
    {
        // An empty cls marks an entry that belongs to no class, that is a class itself or a
        // global; the list below then leaves out the "of" part.
        struct Row
        {
            QString name, cls, href, kind;
        };
        QList<Row> rows;
        for (const QScriptClassInfo &cls : m_registered.classes) {
            rows << Row{cls.name, QString(), cls.name + QStringLiteral(".html"), QStringLiteral("class")};
            for (const QScriptMemberInfo &m : cls.members) {
                // A constructor carries the name "__init" and not the class's; the class row above
                // already leads to the page.
                if (m.kind == QScriptMemberInfo::Constructor)
                    continue;
                rows << Row{m.name, cls.name, memberLink(cls.name, m.name),
                            kindName(m.kind)};
            }
            for (auto it = cls.constants.cbegin(); it != cls.constants.cend(); ++it)
                rows << Row{it.key(), cls.name, memberLink(cls.name, it.key()), QStringLiteral("constant")};
        }
        for (const QScriptGlobalInfo &g : m_registered.globals)
            rows << Row{g.name, QString(), QStringLiteral("globals.html#") + g.name, QStringLiteral("global")};
        // Case does not count in the order, so "title" and "Title" stand together. Equal names go
        // by class, and as an empty string sorts first, a class "Color" comes before any member
        // "color".
        std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
            const int c = QString::compare(a.name, b.name, Qt::CaseInsensitive);
            if (c != 0)
                return c < 0;
            return a.cls < b.cls;
        });
        QString html = head(QStringLiteral("Index of members - Zandrel script reference"));
        html += QStringLiteral("<h1>Index of members</h1>\n<p>Every class, member, constant and global function, A "
                               "to Z. A member that several classes register is listed once for each.</p>\n");
        // Rows are added in sorted order, so each letter's list needs no second sort. The map
        // orders by character code, which puts "_" after "Z".
        QMap<QChar, QList<Row>> byLetter;
        for (const Row &r : rows) {
            // Needs a name that is not empty. Names that start with something other than a letter,
            // such as "__call", are gathered under "_".
            QChar letter = r.name.at(0).toUpper();
            if (!letter.isLetter())
                letter = QLatin1Char('_');
            byLetter[letter] << r;
        }
        QStringList letters;
        for (auto it = byLetter.cbegin(); it != byLetter.cend(); ++it)
            letters << QStringLiteral("<a href=\"#letter-%1\">%2</a>").arg(it.key() == QLatin1Char('_') ? QStringLiteral("_") : QString(it.key()), escaped(QString(it.key())));
        html += QStringLiteral("<p class=\"letters\">") + letters.join(QLatin1Char(' ')) + QStringLiteral("</p>\n");
        for (auto it = byLetter.cbegin(); it != byLetter.cend(); ++it) {
            html += QStringLiteral("<h2 id=\"letter-%1\">%2</h2>\n<ul class=\"index\">\n")
                        .arg(QString(it.key()), escaped(QString(it.key())));
            for (const Row &r : it.value()) {
                if (r.cls.isEmpty())
                    html += QStringLiteral("<li><a href=\"%1\"><code>%2</code></a> <span class=\"kind\">%3</span></li>\n")
                                .arg(r.href, escaped(r.name), r.kind);
                else
                    html += QStringLiteral("<li><a href=\"%1\"><code>%2</code></a> <span class=\"kind\">%3 of</span> "
                                           "<a href=\"%4.html\">%4</a></li>\n")
                                .arg(r.href, escaped(r.name), r.kind, r.cls);
            }
            html += QStringLiteral("</ul>\n");
        }
        return html + foot();
    }

    QString globalsPage() const
    {
        const QScriptReferenceTable &table = m_reference.globals();
        QString html = head(QStringLiteral("Global functions - Zandrel script reference"));
        html += QStringLiteral("<h1>Global functions</h1>\n");
        // The empty class name passed to rich() here and below switches off the member lookup in
        // codeLink(), as a global has no class to resolve bare names against.
        if (!table.summary.isEmpty())
            html += QStringLiteral("<p class=\"summary\">%1</p>\n").arg(rich(table.summary, QString()));
        for (const QString &p : table.paragraphs)
            html += QStringLiteral("<p>%1</p>\n").arg(rich(p, QString()));
        html += QStringLiteral("<dl class=\"methods\">\n");
        for (const QScriptGlobalInfo &g : m_registered.globals) {
            QStringList forms;
            for (const QString &s : g.signatures)
                forms << QStringLiteral("<code>%1%2</code>").arg(escaped(g.name), signature(s));
            // No signatures means there is no call to show, so the name is printed with its type
            // instead.
            if (forms.isEmpty())
                forms << QStringLiteral("<code>%1</code> <span class=\"kind\">%2</span>")
                             .arg(escaped(g.name), escaped(g.type));
            html += QStringLiteral("<dt id=\"%1\">%2</dt>\n<dd>%3</dd>\n")
                        .arg(escaped(g.name), forms.join(QStringLiteral("<br>")),
                             rich(table.entries.value(g.name), QString()));
        }
        html += QStringLiteral("</dl>\n");
        if (!table.example.isEmpty())
            html += QStringLiteral("<h2>Example</h2>\n<pre class=\"example\">%1</pre>\n").arg(escaped(table.example));
        return html + foot();
    }

private:
    const QScriptReference &m_reference;
    const QScriptReflection &m_registered;
};

bool writeFile(const QString &path, const QString &text, QString *error)
{
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed write
    // leaves an existing page as it was. The conditions run in order and stop at the first
    // failure, which is the one errorString() then tells.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// The signature with its arguments read as declared ("(table, number)"),
// when they fit it: as many, each the same or one the binding calls "any".
// Empty when they do not fit.
QString withArguments(const QString &signature, const QString &declared)
{
    // A property's signature, such as "-> number", has no argument list and so never fits.
    if (!signature.startsWith(QLatin1Char('(')))
        return QString();
    const int close = signature.indexOf(QLatin1Char(')'));
    // Takes off the two parentheses and cuts at the commas. Skipping empty parts makes "()" a list
    // of none, so a declared "()" fits a signature without arguments.
    const auto split = [](const QString &forms) {
        return forms.mid(1, forms.size() - 2).split(QLatin1Char(','), Qt::SkipEmptyParts);
    };
    const QStringList given = split(signature.left(close + 1));
    const QStringList wanted = split(declared);
    if (close < 0 || given.size() != wanted.size())
        return QString();
    // The parts after a comma still carry their blank, hence the trims. A single argument that
    // differs and is not "any" rejects the whole signature.
    for (int i = 0; i < given.size(); ++i)
        if (given.at(i).trimmed() != wanted.at(i).trimmed() && given.at(i).trimmed() != QLatin1String("any"))
            return QString();
    // "(any, number) -> any" with "(table, number)" declared becomes "(table, number) -> any": the
    // result is carried over untouched.
    return declared + signature.mid(close + 1);
}

} // namespace

bool QScriptReference::load(const QString &folder, QString *error)
{
    // Emptied first, so a second load() does not mix with the tables of the first. After a failure
    // the tables read so far remain, so the object should not be used when this returns false.
    m_classes.clear();
    m_globals = QScriptReferenceTable();
    const QDir classes(folder + QStringLiteral("/classes"));
    if (!classes.exists()) {
        *error = QStringLiteral("%1: no such folder").arg(classes.path());
        return false;
    }
    // Sorted by name, so with several bad files the same one is reported on each run.
    for (const QString &name : classes.entryList({QStringLiteral("*.ref")}, QDir::Files, QDir::Name)) {
        QScriptReferenceTable table;
        // Drops the four characters of ".ref": "Wizard.ref" describes the class Wizard. The file
        // name is the sole link to the registered class and must match it exactly.
        table.name = name.chopped(4);
        if (!readTable(classes.filePath(name), table, error))
            return false;
        m_classes.insert(table.name, table);
    }
    m_globals.name = globalsName;
    if (!readTable(folder + QStringLiteral("/globals.ref"), m_globals, error))
        return false;
    QFile conventions(folder + QStringLiteral("/conventions.html"));
    if (!conventions.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(conventions.fileName(), conventions.errorString());
        return false;
    }
    // Kept as HTML and later put between head() and foot() unescaped, so the file should hold just
    // the body of a page.
    m_conventions = QString::fromUtf8(conventions.readAll());
    return true;
}

// Collects everything it finds, so an empty list means the tables and the binding agree. It needs
// the reflection as registered, not the result of typed(): there "-> any" may already read "->
// Command", and a declared "Command" would then be reported as not fitting.
QStringList QScriptReference::problems(const QScriptReflection &registered) const
{
    QStringList result;
    for (const QScriptClassInfo &cls : registered.classes) {
        const auto table = m_classes.constFind(cls.name);
        if (table == m_classes.constEnd()) {
            result << QStringLiteral("%1: registered, but no table (classes/%1.ref)").arg(cls.name);
            continue;
        }
        if (table->summary.isEmpty())
            result << QStringLiteral("%1: no summary").arg(cls.name);
        if (table->example.isEmpty())
            result << QStringLiteral("%1: no example").arg(cls.name);
        // Members and constants share one set of entries in a table, so the names of both are
        // gathered before the entries are checked the other way round.
        QSet<QString> known;
        for (const QScriptMemberInfo &m : cls.members) {
            known.insert(m.name);
            // value() gives an empty string for a missing name, so an entry with no text counts
            // the same as none.
            if (table->entries.value(m.name).trimmed().isEmpty())
                result << QStringLiteral("%1.%2: registered, but no entry").arg(cls.name, m.name);
        }
        for (auto it = cls.constants.cbegin(); it != cls.constants.cend(); ++it) {
            known.insert(it.key());
            if (table->entries.value(it.key()).trimmed().isEmpty())
                result << QStringLiteral("%1.%2: registered constant, but no entry").arg(cls.name, it.key());
        }
        for (auto it = table->entries.cbegin(); it != table->entries.cend(); ++it)
            if (!known.contains(it.key()) && !table->ahead.contains(it.key()))
                result << QStringLiteral("%1.%2: entry, but nothing registered").arg(cls.name, it.key());
        // A declared type stands only where the binding cannot tell, or adds
        // the nil a member gives besides the class the binding names.
        for (auto it = table->types.cbegin(); it != table->types.cend(); ++it) {
            // A declared type for an unregistered name is passed over here: its entry was reported
            // just above, or is marked as ahead.
            const auto member = cls.members.constFind(it.key());
            if (member == cls.members.constEnd())
                continue;
            // One overload that can take the declared type is enough; typed() changes that one and
            // leaves the others.
            bool untyped = false;
            for (const QString &s : member->signatures)
                untyped = untyped || declarableAt(s, it.value()) >= 0;
            if (!untyped)
                result << QStringLiteral("%1.%2: declared -> %3, but the binding gives %4")
                              .arg(cls.name, it.key(), it.value(), member->signatures.join(QStringLiteral(" or ")));
        }
    }
    for (const QScriptClassInfo &cls : registered.classes) {
        const auto table = m_classes.constFind(cls.name);
        // The lack of a table was already reported in the first pass.
        if (table == m_classes.constEnd())
            continue;
        for (auto it = table->arguments.cbegin(); it != table->arguments.cend(); ++it) {
            const auto member = cls.members.constFind(it.key());
            if (member == cls.members.constEnd())
                continue;
            // Judged as for the types: the declaration must fit at least one overload, and
            // withArguments() tells a misfit by an empty string.
            bool fits = false;
            for (const QString &s : member->signatures)
                fits = fits || !withArguments(s, it.value()).isEmpty();
            if (!fits)
                result << QStringLiteral("%1.%2: declared %3, but the binding takes %4")
                              .arg(cls.name, it.key(), it.value(), member->signatures.join(QStringLiteral(" or ")));
        }
    }
    // The opposite direction: a table whose class is no longer registered, or whose file name does
    // not match it.
    for (const QScriptReferenceTable &table : m_classes)
        if (!registered.classes.contains(table.name))
            result << QStringLiteral("%1: table, but no such class registered").arg(table.name);
    // The globals get the same two-way check as members, except that their declared types and
    // arguments are not compared.
    for (const QScriptGlobalInfo &g : registered.globals)
        if (m_globals.entries.value(g.name).trimmed().isEmpty())
            result << QStringLiteral("globals.%1: registered, but no entry").arg(g.name);
    for (auto it = m_globals.entries.cbegin(); it != m_globals.entries.cend(); ++it)
        if (!registered.globals.contains(it.key()) && !m_globals.ahead.contains(it.key()))
            result << QStringLiteral("globals.%1: entry, but nothing registered").arg(it.key());
    return result;
}

namespace {

// Whether a class or the globals register a name.
bool registers(const QScriptReflection &registered, const QString &table, const QString &name)
{
    if (table == globalsName)
        return registered.globals.contains(name);
    const auto cls = registered.classes.constFind(table);
    return cls != registered.classes.constEnd() && (cls->members.contains(name) || cls->constants.contains(name));
}

// wanted chooses the half: false gives the marked names that are still unregistered, true those
// that have been registered since. Both come out as "Table.name".
QStringList aheadEntries(const QScriptReference &reference, const QScriptReflection &registered, bool wanted)
{
    QStringList result;
    // values() makes a list of its own, so the globals table can be added and run through the same
    // loop without changing the reference.
    QList<QScriptReferenceTable> tables = reference.classes().values();
    tables << reference.globals();
    for (const QScriptReferenceTable &table : tables)
        for (const QString &name : table.ahead)
            if (registers(registered, table.name, name) == wanted)
                result << table.name + QLatin1Char('.') + name;
    // The marks come from a set, whose order is not fixed; sorting makes the result the same on
    // each run.
    result.sort();
    return result;
}

} // namespace

QStringList QScriptReference::aheadOfRegistration(const QScriptReflection &registered) const
{
    return aheadEntries(*this, registered, false);
}

// The names listed here no longer need their "?": the registration they were waiting for is there.
QStringList QScriptReference::aheadButRegistered(const QScriptReflection &registered) const
{
    return aheadEntries(*this, registered, true);
}

bool QScriptReference::writePages(const QScriptReflection &registered, const QString &folder, QString *error) const
{
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("%1: cannot make the folder").arg(folder);
        return false;
    }
    // A named local, since the writer keeps a reference to it and it must last until the final
    // page is written.
    const QScriptReflection declared = typed(registered);
    const PageWriter writer(*this, declared);
    const QDir out(folder);
    // The first page that cannot be written ends the run; pages written before it stay in the
    // folder.
    for (const QScriptClassInfo &cls : declared.classes)
        if (!writeFile(out.filePath(cls.name + QStringLiteral(".html")), writer.classPage(cls), error))
            return false;
    QString conventions = PageWriter::head(QStringLiteral("Conventions - Zandrel script reference"));
    conventions += m_conventions + PageWriter::foot();
    // The && chain stops at the first failure, so error tells of that file and is not overwritten
    // by a later one.
    return writeFile(out.filePath(QStringLiteral("index.html")), writer.indexPage(), error)
           && writeFile(out.filePath(QStringLiteral("members.html")), writer.membersPage(), error)
           && writeFile(out.filePath(QStringLiteral("globals.html")), writer.globalsPage(), error)
           && writeFile(out.filePath(QStringLiteral("conventions.html")), conventions, error);
}

// Works on a copy, so the caller's reflection keeps what the binding reported. "(any) -> any" with
// the arguments "(table)" and the type "Command or nil" declared comes out as "(table) -> Command
// or nil".
QScriptReflection QScriptReference::typed(const QScriptReflection &registered) const
{
    QScriptReflection result = registered;
    for (QScriptClassInfo &cls : result.classes) {
        const auto table = m_classes.constFind(cls.name);
        if (table == m_classes.constEnd())
            continue;
        for (auto it = table->types.cbegin(); it != table->types.cend(); ++it) {
            const auto member = cls.members.find(it.key());
            if (member == cls.members.end())
                continue;
            // Each overload is judged by itself: "-> any" takes the declared type while a "->
            // string" beside it stays.
            for (QString &s : member->signatures) {
                const int at = declarableAt(s, it.value());
                if (at >= 0)
                    s = s.left(at) + it.value();
            }
        }
        // Can follow the types without undoing them, because withArguments() replaces the text up
        // to the closing parenthesis and keeps the result behind it.
        for (auto it = table->arguments.cbegin(); it != table->arguments.cend(); ++it) {
            const auto member = cls.members.find(it.key());
            if (member == cls.members.end())
                continue;
            for (QString &s : member->signatures) {
                const QString declared = withArguments(s, it.value());
                // Empty means no fit, and the signature stays as registered; problems() reports a
                // declaration that fits no overload.
                if (!declared.isEmpty())
                    s = declared;
            }
        }
    }
    return result;
}
