#ifndef QSCRIPTREFERENCE_H
#define QSCRIPTREFERENCE_H

// The script reference: the text of each bound class, one table file per class
// ("classes/<Class>.ref"), the global functions ("globals.ref") and the
// conventions page ("conventions.html"), all in one folder of the source. The
// types of every member come from the binding itself (QScriptReflection), so
// the tables hold only what a person writes: what a class is, how to get one,
// one line per member and an example.
//
// A table file, line by line ('#' starts a comment line):
//   group: Widgets                      the heading the class is listed under
//   summary: A button that ...          one line on what the class is
//   get: PushButton("OK")               how a script gets one
//   text: ...                           a further paragraph (any number)
//   .name: what the member does         one per member, constant, "__init"
//                                       (the constructors) or operator
//   .name -> Sprite: what it does      the same, for a member whose binding
//                                       gives "any" (a Lua value luabind
//                                       cannot type): the type it really
//                                       gives, checked by the tests; or
//   .name -> Sprite or nil: ...         for a member the binding types as
//                                       Sprite that gives nil as well
//   .name (table, number): ...          the arguments of a form whose
//                                       binding takes "any" for a value of
//                                       one kind (with or without "->")
//   .?name: what it will do             an entry written ahead of its member
//                                       (another branch adds it): used once
//                                       the member is registered, and no
//                                       problem while it is not
//   example:                            the rest of the file: Lua code that
//                                       runs as it stands (the tests run it)
// A backticked name (`Sprite`, `Sprite.itemGroup`) in any text becomes a link
// when it names a class or a member; "Signal" at the start of a property's
// line marks a signal property.

#include "reference/qscriptreflection.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

struct QScriptReferenceTable
{
    // The class's name, or "globals" for the global functions.
    QString name;
    QString group;
    QString summary;
    QString get;
    QStringList paragraphs;
    // Member or constant name to its one line, in the order written.
    QMap<QString, QString> entries;
    // Entries written ahead of their members (".?name:").
    QSet<QString> ahead;
    // Member name to the type its line declares (".at -> Sprite:").
    QMap<QString, QString> types;
    // Member name to the arguments its line declares (".add (table):").
    QMap<QString, QString> arguments;
    QString example;
};

class QScriptReference
{
public:
    // Reads folder's tables. False with a message naming the file and line
    // when one cannot be read or holds a line of no known form.
    bool load(const QString &folder, QString *error);

    const QMap<QString, QScriptReferenceTable> &classes() const { return m_classes; }
    const QScriptReferenceTable &globals() const { return m_globals; }

    // Where the tables and what is registered disagree, one line each naming
    // the class and member: "Sprite.flag: registered, but no entry",
    // "Sprite.group: entry, but nothing registered", "Sprite: no table",
    // "Gone: table, but no such class". Empty when they agree.
    QStringList problems(const QScriptReflection &registered) const;
    // The entries written ahead whose members are still not registered
    // ("FormLayout.insertRow"), and those registered by now, whose "?" can go.
    QStringList aheadOfRegistration(const QScriptReflection &registered) const;
    QStringList aheadButRegistered(const QScriptReflection &registered) const;

    // What registered holds, with the types the tables declare (".at ->
    // Sprite:") in place of "any", and "Sprite or nil" in place of "Sprite"
    // where a table declares so; declared arguments in place of the forms
    // they fit.
    QScriptReflection typed(const QScriptReflection &registered) const;

    // Writes the reference's pages into folder (made when missing): index.html
    // (the classes by group), one page per class, members.html (every member
    // and constant A to Z), globals.html and conventions.html. The pages link
    // to "../style.css". False with a message when a file cannot be written.
    bool writePages(const QScriptReflection &registered, const QString &folder, QString *error) const;

private:
    QMap<QString, QScriptReferenceTable> m_classes;
    QScriptReferenceTable m_globals;
    QString m_conventions;
};

#endif // QSCRIPTREFERENCE_H
