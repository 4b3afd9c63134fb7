#ifndef PAINTER_H
#define PAINTER_H

#include "qtobjects/qluaobjects.h"
#include "values/qluamemory.h"

#include <QImage>
#include <QPainter>

#include <luabind/scope.hpp>

class ScriptImage;

// What a script's "Painter" is: QPainter that knows the Image it paints, so
// that each can end the other. An indexed image (which QPainter cannot paint)
// is painted through a 32-bit copy written back on end, every pixel taking
// the nearest colour of the image's colour table. A widget is painted only
// inside its paint event: the painter ends when the call of Qt's into Lua it
// began in returns, as Qt takes back the device it lent for the event.
class ScriptPainter : public QPainter, private QLuaCallFromQt::Tie
{
public:
    ScriptPainter() = default;
    ~ScriptPainter();
    ScriptPainter(const ScriptPainter &) = delete;
    ScriptPainter &operator=(const ScriptPainter &) = delete;

    // Begins painting on image; false when it cannot be painted (a null
    // image, an indexed image without colours) or this painter already
    // paints. Ends any other painter of the image first. The 32-bit copy an
    // indexed image is painted through is charged to L's state while the
    // painting lasts: "not enough memory" is raised, before anything else
    // happens, when it does not fit.
    bool beginImage(ScriptImage &image, lua_State *L);
    // Begins painting on widget; false when it is null, this painter already
    // paints, no call of Qt's into Lua runs or Qt refuses (a widget outside
    // its paint event).
    bool beginWidget(QWidget *widget);
    // Ends painting, writing an indexed image's pixels back; false when not
    // painting.
    bool finish();
    // The image is going: ends painting without touching it.
    void targetGone();

private:
    void callEnded() override;

    ScriptImage *m_target = nullptr;
    QImage m_shadow;
    QLuaMemoryCharge m_shadowCharge;
};

// The Lua class "Painter": painting on an Image or on a widget in its paint
// event. Settings read from it (pen, brush, font, background) are copies.
luabind::scope bindPainter();

#endif // PAINTER_H
