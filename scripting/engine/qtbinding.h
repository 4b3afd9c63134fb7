#ifndef QTBINDING_H
#define QTBINDING_H

struct lua_State;

// Registers the Qt binding into the global table of L, which must have
// luabind open: "Object", the event classes, the Qt value classes ("Point",
// "Line", "Rect", "Size", "Margins"), "Timer", "Util", "Variant_wrapper" and
// the globals (connect, emit_signal, the colour, bit and byte helpers). Each
// class is registered after its base. What Qt keeps of the state (slots,
// filters, single shots) goes quiet when the state closes.
void openQtBinding(lua_State *L);

#endif // QTBINDING_H
