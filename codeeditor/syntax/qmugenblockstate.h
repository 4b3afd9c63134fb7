#ifndef QMUGENBLOCKSTATE_H
#define QMUGENBLOCKSTATE_H

// The section a line of engine-language text belongs to, carried from line to
// line as the block state. The kind of section and the position of the chosen
// controller in its table are kept in separate bit fields, so that a table of
// any size maps onto its own numbers:
//   bits 0-7   the kind (below);
//   bits 8-28  the controller's position, for the four controller kinds;
//   bit 29     set while the line belongs to a state definition: its [Statedef]
//              header, its parameters and the [State] sections after it, up to
//              the next header of another kind;
//   bit 30     flipped whenever what the section has met changes, so that the
//              next line, which carries it on, is highlighted again.
// -1 is the state before the first line.
namespace QMugenBlockState {

enum Kind : int {
    None = 0,
    Remap = 1,
    Defaults = 2,
    Command = 3,
    StateDef = 4,
    Data = 5,
    Size = 6,
    Velocity = 7,
    Movement = 8,
    Quotes = 9,
    Action = 10,
    Info = 11,
    Files = 12,
    PaletteKeymap = 13,
    Arcade = 14,
    State = 15,
    Camera = 16,
    PlayerInfo = 17,
    Bound = 18,
    Scaling = 19,
    StageInfo = 20,
    Shadow = 21,
    Reflection = 22,
    Music = 23,
    BgDef = 24,
    Bg = 25,
    BgCtrlDef = 26,
    BgCtrl = 27,
    FntV2 = 28,
    FontDef = 29,
    SceneDef = 30,
    Scene = 31,
    InvalidController = 32,
    // A controller chosen by a "type" line; the position is in the index field.
    StateController = 33,
    BgElement = 34,
    BgControl = 35,
    FontDefinition = 36,
    // A section of a system screen or fight screen: free key = value lines.
    Screen = 37,
    // The lists of a select screen: one entry of comma-separated fields a line.
    SelectList = 38,
    // The group of a header that names no known section: its lines are not
    // checked.
    UnknownGroup = 39
};

constexpr int KindMask = 0xff;
constexpr int IndexShift = 8;
constexpr int IndexMask = 0x1fffff;
constexpr int InStateDefBit = 1 << 29;
constexpr int FoldBit = 1 << 30;

constexpr int make(Kind kind, int index = 0)
{
    return int(kind) | ((index & IndexMask) << IndexShift);
}

// -1 for the state before the first line.
constexpr int kind(int state)
{
    return state < 0 ? -1 : (state & KindMask);
}

constexpr int index(int state)
{
    return state < 0 ? 0 : ((state >> IndexShift) & IndexMask);
}

constexpr bool inStateDef(int state)
{
    return state >= 0 && (state & InStateDefBit);
}

// The state without its change bit.
constexpr int section(int state)
{
    return state < 0 ? -1 : (state & ~FoldBit);
}

} // namespace QMugenBlockState

#endif // QMUGENBLOCKSTATE_H
