#include "project/graphicclasses.h"

#include "project/graphicrefs.h"

#include "enginetext/qanimation.h"
#include "enginetext/qanimationframe.h"
#include "enginetext/qanimations.h"
#include "enginetext/qcollisionbox.h"
#include "enginetext/qcollisionboxes.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "qproject.h"

#include <QTextDocument>

#include <luabind/luabind.hpp>

#include "values/qluamembers.h"
#include "values/qluavalues.h"
#include "sandbox/qscriptpathacts.h"

#include "core/fileutils.h"
#include "core/quserprompt.h"

namespace {

// Positions from Lua are numbers; the model counts unsigned, where a negative
// one would wrap around to a huge index.
bool inRange(int i, int count)
{
    return i >= 0 && i < count;
}

// The index of an element that left its list, as the model's unsigned
// positions give it.
constexpr double noIndex = 4294967295.0;

template <class Ref, class T>
luabind::object refOrNil(lua_State *L, T *element)
{
    return element ? luabind::object(L, Ref(element)) : nilObject(L);
}

// The text an animation edit goes to, opened as the run's one step.
QSyntaxTextEditor *editText(lua_State *L, QAnimations *animations)
{
    QSyntaxTextEditor *text = animations->source();
    if (!text)
        raiseError(L, "the project has no animation text");
    beginScriptEdit(L, text);
    return text;
}

void editElement(lua_State *L, QTextElement *element)
{
    beginScriptEdit(L, element->owner);
}

namespace animationsMembers {

int currentIndex(const AnimationsRef &self, lua_State *L) { return self.get(L)->currentAnimation; }
void setCurrentIndex(const AnimationsRef &self, int i, lua_State *L)
{
    QAnimations *a = self.get(L);
    if (inRange(i, a->count()))
        a->currentAnimation = i;
}
bool isModified(const AnimationsRef &self, lua_State *L) { return self.get(L)->isModified(); }
int count(const AnimationsRef &self, lua_State *L) { return self.get(L)->count(); }

bool fromFile(const AnimationsRef &self, const QString &path, int codePage, bool adopt, lua_State *L)
{
    QAnimations *a = self.get(L);
    if (!scriptMayReadFile(path))
        return false;
    if (a->source())
        endScriptEdit(L, a->source());
    // The readers judge what they open, not only the name looked at above.
    const OpenedFileCheckScope judged(scriptMayUseDescriptor);
    QQuietPrompt quiet;
    return a->fromFile(path, uint(qMax(0, codePage)), !adopt);
}

bool toFile(const AnimationsRef &self, const QString &path, bool utf8, bool copy, lua_State *L)
{
    QAnimations *a = self.get(L);
    if (!scriptMayUsePath(path, ScriptPathUse::File))
        return false;
    QQuietPrompt quiet;
    const ScriptSaveScope judged;
    return a->toFile(path, utf8, copy);
}

luabind::object at(const AnimationsRef &self, int i, lua_State *L)
{
    QAnimations *a = self.get(L);
    return refOrNil<AnimationRef>(L, inRange(i, a->count()) ? a->at(uint(i)) : nullptr);
}

luabind::object add(const AnimationsRef &self, int number, lua_State *L)
{
    QAnimations *a = self.get(L);
    editText(L, a);
    return refOrNil<AnimationRef>(L, a->add(number));
}

luabind::object insert(const AnimationsRef &self, int i, int number, lua_State *L)
{
    QAnimations *a = self.get(L);
    editText(L, a);
    return refOrNil<AnimationRef>(L, a->insert(i < 0 ? uint(a->count()) : uint(i), number));
}

// One edit of the text, so that Undo brings the animations back; the text's
// own clear() would start a new, unnamed file and forget its history.
void clear(const AnimationsRef &self, lua_State *L)
{
    QAnimations *a = self.get(L);
    QSyntaxTextEditor *text = editText(L, a);
    QElementCursor c(text);
    c.cursor.select(QTextCursor::Document);
    if (c.cursor.hasSelection())
        text->removeText(c);
}

void remove(const AnimationsRef &self, int i, lua_State *L)
{
    QAnimations *a = self.get(L);
    if (!inRange(i, a->count()))
        return;
    editText(L, a);
    a->remove(uint(i));
}

void duplicate(const AnimationsRef &self, int i, int number, lua_State *L)
{
    QAnimations *a = self.get(L);
    if (!inRange(i, a->count()))
        return;
    editText(L, a);
    a->duplicate(uint(i), number);
}

void move(const AnimationsRef &self, int i, int j, lua_State *L)
{
    QAnimations *a = self.get(L);
    if (!inRange(i, a->count()) || j < 0)
        return;
    editText(L, a);
    a->move(uint(i), uint(qMin(j, a->count() - 1)));
}

int findByNumber(const AnimationsRef &self, int from, int number, lua_State *L)
{
    return self.get(L)->findByNumber(from, number);
}

int findByName(const AnimationsRef &self, int from, const QString &text, lua_State *L)
{
    return self.get(L)->findByName(from, text);
}

void autoOrganize(const AnimationsRef &self, lua_State *L)
{
    QAnimations *a = self.get(L);
    editText(L, a);
    a->autoOrganize();
}

} // namespace animationsMembers

namespace animationMembers {

int number(const AnimationRef &self, lua_State *L) { return self.animation(L)->number(); }
void setNumber(const AnimationRef &self, int n, lua_State *L)
{
    QAnimation *a = self.animation(L);
    editElement(L, a);
    a->setNumber(n);
}
QString name(const AnimationRef &self, lua_State *L) { return self.animation(L)->name(); }
void setName(const AnimationRef &self, const QString &n, lua_State *L)
{
    QAnimation *a = self.animation(L);
    editElement(L, a);
    a->setName(n);
}
int currentFrameIndex(const AnimationRef &self, lua_State *L) { return self.animation(L)->currentFrame; }
void setCurrentFrameIndex(const AnimationRef &self, int i, lua_State *L)
{
    QAnimation *a = self.animation(L);
    if (inRange(i, a->frameCount()))
        a->currentFrame = i;
}
int frameCount(const AnimationRef &self, lua_State *L) { return self.animation(L)->frameCount(); }
luabind::object frameAdd(const AnimationRef &self, lua_State *L)
{
    QAnimation *a = self.animation(L);
    editElement(L, a);
    return refOrNil<FrameRef>(L, a->frameAdd());
}
luabind::object frameInsert(const AnimationRef &self, int i, lua_State *L)
{
    QAnimation *a = self.animation(L);
    editElement(L, a);
    return refOrNil<FrameRef>(L, a->frameInsert(i < 0 ? uint(a->frameCount()) : uint(i)));
}
luabind::object frameAt(const AnimationRef &self, int i, lua_State *L)
{
    QAnimation *a = self.animation(L);
    return refOrNil<FrameRef>(L, inRange(i, a->frameCount()) ? a->frameAt(uint(i)) : nullptr);
}

} // namespace animationMembers

namespace frameMembers {

QAnimationFrame *edited(const FrameRef &self, lua_State *L)
{
    QAnimationFrame *f = self.frame(L);
    editElement(L, f);
    return f;
}

luabind::object parent(const FrameRef &self, lua_State *L)
{
    return refOrNil<AnimationRef>(L, self.frame(L)->animation);
}
// Read on a removed frame too: it then gives the model's "no position".
double index(const FrameRef &self)
{
    auto *f = static_cast<QAnimationFrame *>(self.ref.get());
    const int i = f ? f->index() : -1;
    return i < 0 ? noIndex : double(i);
}
int spriteGroup(const FrameRef &self, lua_State *L) { return self.frame(L)->spriteGroup(); }
void setSpriteGroup(const FrameRef &self, int v, lua_State *L) { edited(self, L)->setSpriteGroup(v); }
int spriteIndex(const FrameRef &self, lua_State *L) { return self.frame(L)->spriteIndex(); }
void setSpriteIndex(const FrameRef &self, int v, lua_State *L) { edited(self, L)->setSpriteIndex(v); }
int offsetX(const FrameRef &self, lua_State *L) { return self.frame(L)->offsetX(); }
void setOffsetX(const FrameRef &self, int v, lua_State *L) { edited(self, L)->setOffsetX(v); }
int offsetY(const FrameRef &self, lua_State *L) { return self.frame(L)->offsetY(); }
void setOffsetY(const FrameRef &self, int v, lua_State *L) { edited(self, L)->setOffsetY(v); }
int time(const FrameRef &self, lua_State *L) { return self.frame(L)->time(); }
void setTime(const FrameRef &self, int v, lua_State *L) { edited(self, L)->setTime(v); }
int flip(const FrameRef &self, lua_State *L) { return self.frame(L)->flip(); }
void setFlip(const FrameRef &self, int v, lua_State *L) { edited(self, L)->setFlip(v & 3); }
double scaleX(const FrameRef &self, lua_State *L) { return self.frame(L)->scaleX(); }
void setScaleX(const FrameRef &self, double v, lua_State *L) { edited(self, L)->setScaleX(v); }
double scaleY(const FrameRef &self, lua_State *L) { return self.frame(L)->scaleY(); }
void setScaleY(const FrameRef &self, double v, lua_State *L) { edited(self, L)->setScaleY(v); }
double angle(const FrameRef &self, lua_State *L) { return self.frame(L)->angle(); }
void setAngle(const FrameRef &self, double v, lua_State *L) { edited(self, L)->setAngle(v); }
int blend(const FrameRef &self, lua_State *L) { return self.frame(L)->blendMode(); }
void setBlendMode(const FrameRef &self, int mode, lua_State *L)
{
    if (mode < 0 || mode > 2)
        raiseError(L, "unknown blend mode");
    edited(self, L)->setBlendMode(mode);
}
QBlendTarget blendTarget(const FrameRef &self, lua_State *L) { return self.frame(L)->blendTarget(); }
void setBlend(const FrameRef &self, int mode, const QBlendTarget &target, lua_State *L)
{
    if (mode < 0 || mode > 2)
        raiseError(L, "unknown blend mode");
    edited(self, L)->setBlend(mode, target);
}
bool checkInterFrame(const FrameRef &self, int kind, lua_State *L)
{
    return kind >= 0 && kind <= 4 && self.frame(L)->checkInterFrame(kind);
}
void setInterFrame(const FrameRef &self, int kind, bool on, lua_State *L)
{
    if (kind < 0 || kind > 4)
        raiseError(L, "unknown inter-frame kind");
    edited(self, L)->setInterFrame(kind, on);
}
// The model reads its four declaration slots unchecked: other kinds have none.
luabind::object hitBoxes(const FrameRef &self, int kind, lua_State *L)
{
    QAnimationFrame *f = self.frame(L);
    return refOrNil<HitBoxesRef>(L, kind >= 0 && kind <= 3 ? f->boxes(kind) : nullptr);
}
luabind::object insertBox(const FrameRef &self, int kind, const QRect &r, lua_State *L)
{
    if (kind < 0 || kind > 3)
        raiseError(L, "unknown collision box kind");
    return refOrNil<HitBoxRef>(L, edited(self, L)->insertBox(kind, r));
}

} // namespace frameMembers

namespace boxesMembers {

luabind::object parent(const HitBoxesRef &self, lua_State *L) { return refOrNil<FrameRef>(L, self.boxes(L)->frame); }
int type(const HitBoxesRef &self, lua_State *L) { return int(self.boxes(L)->kind()); }
int count(const HitBoxesRef &self, lua_State *L) { return self.boxes(L)->count(); }
luabind::object at(const HitBoxesRef &self, int i, lua_State *L)
{
    QCollisionBoxes *b = self.boxes(L);
    return refOrNil<HitBoxRef>(L, inRange(i, b->count()) ? b->at(uint(i)) : nullptr);
}
luabind::object insert(const HitBoxesRef &self, const QRect &r, lua_State *L)
{
    QCollisionBoxes *b = self.boxes(L);
    editElement(L, b);
    return refOrNil<HitBoxRef>(L, b->insert(r));
}
void clear(const HitBoxesRef &self, lua_State *L)
{
    QCollisionBoxes *b = self.boxes(L);
    editElement(L, b);
    b->clear();
}

} // namespace boxesMembers

namespace boxMembers {

luabind::object parent(const HitBoxRef &self, lua_State *L)
{
    return refOrNil<HitBoxesRef>(L, self.box(L)->declaration);
}
double index(const HitBoxRef &self)
{
    auto *b = static_cast<QCollisionBox *>(self.ref.get());
    const int i = b ? b->index() : -1;
    return i < 0 ? noIndex : double(i);
}
QRect rect(const HitBoxRef &self, lua_State *L) { return self.box(L)->rect(); }
void setRect(const HitBoxRef &self, const QRect &r, lua_State *L)
{
    QCollisionBox *b = self.box(L);
    editElement(L, b);
    b->setRect(r);
}
void remove(const HitBoxRef &self, bool flag, lua_State *L)
{
    QCollisionBox *b = self.box(L);
    editElement(L, b);
    b->remove(flag);
}
void removeDefault(const HitBoxRef &self, lua_State *L) { remove(self, true, L); }

} // namespace boxMembers

namespace blendMembers {

void construct(const luabind::argument &self, int source, int destination)
{
    auto target = std::make_unique<QBlendTarget>();
    target->source = quint16(source);
    target->destination = quint16(destination);
    adoptLuaInstance(self, std::move(target));
}
int source(const QBlendTarget &t) { return qint16(t.source); }
void setSource(QBlendTarget &t, int v) { t.source = quint16(v); }
int destination(const QBlendTarget &t) { return qint16(t.destination); }
void setDestination(QBlendTarget &t, int v) { t.destination = quint16(v); }

} // namespace blendMembers

} // namespace

const std::vector<ClassConstant> &animationFrameConstants()
{
    static const std::vector<ClassConstant> constants = {
        {"None", 0}, {"Addition", 1}, {"Subtraction", 2},
        {"Vertically", 1}, {"Horizontally", 2}, {"Both", 3},
        {"LoopStart", 0}, {"InterpolateBlend", 1}, {"InterpolateOffset", 2},
        {"InterpolateScale", 3}, {"InterpolateAngle", 4}};
    return constants;
}

const std::vector<ClassConstant> &hitBoxesConstants()
{
    static const std::vector<ClassConstant> constants = {
        {"Attack", 0}, {"Collision", 1}, {"AttackDefault", 2}, {"CollisionDefault", 3}};
    return constants;
}

luabind::object projectAnimations(lua_State *L, QProject *project)
{
    if (!project->animations)
        return nilObject(L);
    return luabind::object(L, AnimationsRef(project->animations));
}

luabind::scope animationsClass()
{
    return luabind::class_<AnimationsRef>("Animations")
        .property("currentIndex", &animationsMembers::currentIndex, &animationsMembers::setCurrentIndex)
        .property("isModified", &animationsMembers::isModified)
        .property("count", &animationsMembers::count)
        .def("fromFile", &animationsMembers::fromFile)
        .def("toFile", &animationsMembers::toFile)
        .def("at", &animationsMembers::at)
        .def("add", &animationsMembers::add)
        .def("insert", &animationsMembers::insert)
        .def("clear", &animationsMembers::clear)
        .def("remove", &animationsMembers::remove)
        .def("duplicate", &animationsMembers::duplicate)
        .def("move", &animationsMembers::move)
        .def("findByNumber", &animationsMembers::findByNumber)
        .def("findByName", &animationsMembers::findByName)
        .def("autoOrganize", &animationsMembers::autoOrganize);
}

luabind::scope animationClass()
{
    return luabind::class_<AnimationRef, ElementRef>("Animation")
        .property("number", &animationMembers::number, &animationMembers::setNumber)
        .property("name", &animationMembers::name, &animationMembers::setName)
        .property("currentFrameIndex", &animationMembers::currentFrameIndex, &animationMembers::setCurrentFrameIndex)
        .property("frameCount", &animationMembers::frameCount)
        .def("frameAdd", &animationMembers::frameAdd)
        .def("frameInsert", &animationMembers::frameInsert)
        .def("frameAt", &animationMembers::frameAt);
}

luabind::scope animationFrameClass()
{
    return luabind::class_<FrameRef, ElementRef>("AnimationFrame")
        .property("parent", &frameMembers::parent)
        .property("index", &frameMembers::index)
        .property("spriteGroup", &frameMembers::spriteGroup, &frameMembers::setSpriteGroup)
        .property("spriteIndex", &frameMembers::spriteIndex, &frameMembers::setSpriteIndex)
        .property("offsetX", &frameMembers::offsetX, &frameMembers::setOffsetX)
        .property("offsetY", &frameMembers::offsetY, &frameMembers::setOffsetY)
        .property("time", &frameMembers::time, &frameMembers::setTime)
        .property("flip", &frameMembers::flip, &frameMembers::setFlip)
        .property("scaleX", &frameMembers::scaleX, &frameMembers::setScaleX)
        .property("scaleY", &frameMembers::scaleY, &frameMembers::setScaleY)
        .property("angle", &frameMembers::angle, &frameMembers::setAngle)
        .property("blend", &frameMembers::blend, &frameMembers::setBlendMode)
        .property("blendTarget", &frameMembers::blendTarget)
        .def("setBlend", &frameMembers::setBlend)
        .def("checkInterFrame", &frameMembers::checkInterFrame)
        .def("setInterFrame", &frameMembers::setInterFrame)
        .def("hitBoxes", &frameMembers::hitBoxes)
        .def("insertBox", &frameMembers::insertBox)
        .enum_("constants")[constantValues(animationFrameConstants())];
}

luabind::scope hitBoxesClass()
{
    return luabind::class_<HitBoxesRef, ElementRef>("HitBoxes")
        .property("parent", &boxesMembers::parent)
        .property("type", &boxesMembers::type)
        .property("count", &boxesMembers::count)
        .def("at", &boxesMembers::at)
        .def("insert", &boxesMembers::insert)
        .def("clear", &boxesMembers::clear)
        .enum_("kinds")[constantValues(hitBoxesConstants())];
}

luabind::scope hitBoxClass()
{
    return luabind::class_<HitBoxRef, ElementRef>("HitBox")
        .property("parent", &boxMembers::parent)
        .property("index", &boxMembers::index)
        .property("rect", &boxMembers::rect, &boxMembers::setRect)
        .def("remove", &boxMembers::remove)
        .def("remove", &boxMembers::removeDefault);
}

luabind::scope blendTargetClass()
{
    return luabind::class_<QBlendTarget>("BlendTarget")
        .def(luabind::constructor<>())
        .def("__init", &blendMembers::construct)
        .def(luabind::constructor<const QBlendTarget &>())
        .property("source", &blendMembers::source, &blendMembers::setSource)
        .property("destination", &blendMembers::destination, &blendMembers::setDestination);
}
