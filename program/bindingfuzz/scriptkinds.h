#ifndef SCRIPTKINDS_H
#define SCRIPTKINDS_H

// Kinds of statements where Qt itself reads, waits or runs an event loop for
// a script:
// - texts naming files: rich texts and style sheets whose images, style
//   sheets and backgrounds name devices, the child's FIFO, huge and sparse
//   files the script made in its own folder, and images inside and outside
//   what a script may read, given through every member that takes a text Qt
//   may read as rich text or as a style sheet (labels, documents, tips,
//   item texts and tips, properties set by name such as "whatsThis"), then
//   shown, measured or rendered; and the script's own error message naming
//   them, which the program shows in its box;
// - handlers of objects being deleted: `destroyed` handlers and event filters
//   of an object (or of its parent) that goes while they run long, loop, open
//   and wait in a dialog, spin the event loop or fill the memory budget;
// - chains of signals and slots: objects whose value signal is wired to the
//   next one's value slot, by Qt-to-Qt connections and by Lua handlers, deep
//   enough to reach the binding's bound on nesting, with a handler along the
//   chain that waits in a dialog its own single shot accepts, or makes a
//   single shot.
// - growths after show (scriptkindslimits.cpp): a widget in a shown dialog
//   grown past what a window may show by what Qt lays out later (a style
//   sheet's font or padding, a font, minimum sizes, a layout's margins of
//   2^53), then rendered or grabbed, with a dialog whose single shot has work
//   of its own to do meanwhile;
// - handlers ended where no event loop may run (a paint, a deletion, an
//   item's compare while Qt sorts) whose loop runs inside xpcall with a
//   message handler that loops too (scriptkindslimits.cpp).
// Single shots these kinds make are counted (SHOT in the prelude); the child
// asks PENDING() after a run that ended normally: a single shot made and
// never called is a finding.

#include "fuzzdraw.h"

#include <QList>
#include <QString>
#include <QStringList>

// A member that takes a text Qt may read as rich text or as a style sheet.
struct ScriptTextRoute
{
    QString cls;
    QString member;
    bool property = false;
    // Argument types of a method's form ("number", "string"); the text goes
    // to the first string.
    QStringList arguments;
    // The class is a widget (shown itself), else an item (shown in a view).
    bool widget = true;
};

class ScriptKinds
{
public:
    // routes: the members taking texts of classes a script makes with no
    // arguments; chainClasses: classes with an int value, its signal and its
    // slot; widgetClasses: widget classes made with no arguments.
    ScriptKinds(const QList<ScriptTextRoute> &routes, const QStringList &chainClasses,
                const QStringList &widgetClasses);
    ScriptKinds() = default;

    // Helpers the kinds' statements use (SHOT, PENDING, BIG, DENSE).
    static QString prelude();

    // A Lua expression: a rich text or a style sheet naming a file Qt would
    // read.
    QString fileText(FuzzDraw &d, bool styleSheet) const;
    // A statement making a huge or sparse file in the child's folder.
    QString fileMaking(FuzzDraw &d) const;
    // A statement giving a text naming a file through a route, then making Qt
    // lay it out, show it or its tip. inner: a statement run meanwhile.
    QString textRoute(FuzzDraw &d) const;
    // A statement that leaves the script with an error naming a file: the
    // program shows it in its box.
    QString failingWithText(FuzzDraw &d) const;
    // A statement deleting an object (object: a slot's expression, or empty
    // for a fresh one) whose `destroyed` handler or event filter runs body.
    QString deletionHandler(FuzzDraw &d, const QString &object, const QString &inner) const;
    // A statement making a chain of signals and slots with a handler deep in
    // it, then moving its first link.
    QString deepChain(FuzzDraw &d, const QString &inner) const;

    // Kinds reaching what Qt reads past the text a script gives it, the
    // names nested where a look at the text alone misses them: one of
    // nestedRoute, svgPicture and manyPictures.
    QString nestedKind(FuzzDraw &d) const;
    // A Lua expression: a rich text whose file name sits inside a data:
    // style sheet (nested up to three deep, in every spelling of a data:
    // URL), or inside an SVG picture given as a data: URL.
    QString nestedText(FuzzDraw &d) const;
    // A statement giving nestedText through a route, then showing it.
    QString nestedRoute(FuzzDraw &d) const;
    // A statement giving an SVG picture that names a file (an image
    // reference, an xml-stylesheet instruction, inside another SVG) to an
    // Image loader: bytes, a file of the child's folder.
    QString svgPicture(FuzzDraw &d) const;
    // A statement showing many labels with large data: pictures in one
    // window.
    QString manyPictures(FuzzDraw &d) const;

    // A statement growing a widget of a shown dialog past what a window may
    // show, then drawing it whole, then waiting in a dialog whose single
    // shot counts as called only once its work is done.
    QString growthAfterShow(FuzzDraw &d) const;
    // A statement whose handler, run where no event loop may run, loops in
    // xpcall with a message handler that loops.
    QString loopingMessageHandler(FuzzDraw &d) const;

private:
    QString nestedFileName(FuzzDraw &d) const;
    QString svgNaming(FuzzDraw &d, int depth) const;
    QString waitingBody(FuzzDraw &d, const QString &inner) const;
    QString widgetClass(FuzzDraw &d) const;

    QList<ScriptTextRoute> m_routes;
    QStringList m_chainClasses;
    QStringList m_widgetClasses;
};

#endif // SCRIPTKINDS_H
