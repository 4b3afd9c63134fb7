-- A character to start from: the DEF and the files it names, a few commands,
-- a standing animation with its collision box, and a first sprite drawn on the
-- character palette.

local def = [[
; The character's definition
[Info]
name = "Newcomer"
displayname = "Newcomer"
versiondate = 01,01,2024
mugenversion = 1.1
author = ""
localcoord = 320,240
pal.defaults = 1

[Files]
cmd = newcomer.cmd
cns = newcomer.cns
st = newcomer.cns
stcommon = common1.cns
sprite = newcomer.sff
anim = newcomer.air
sound = newcomer.snd
pal1 = newcomer.act
]]

local cmd = [[
; The character's commands
[Command]
name = "holdfwd"
command = /$F
time = 1

[Command]
name = "holdback"
command = /$B
time = 1

[Command]
name = "holdup"
command = /$U
time = 1

[Command]
name = "holddown"
command = /$D
time = 1

[Statedef -1]
]]

function template(p)
    p.type = Project.Character
    local d = p.definitions
    d:select(TextDocument.Document)
    d:removeSelectedText()
    d:insertText(def)

    local c = p.commands
    c:select(TextDocument.Document)
    c:removeSelectedText()
    c:insertText(cmd)

    -- The character palette: a ramp of greys over a transparent colour 0.
    local sp = p.sprites
    local colors = {}
    for i = 0, 255 do colors[i + 1] = 0xff000000 + i * 0x10101 end
    colors[1] = 0
    local palette = sp:addPalette(colors, 0, 1, 1)

    -- A figure standing on its axis, 40 pixels high.
    local img = Image(24, 48, 3)
    img.colorTable = colors
    local pen = Painter(img)
    pen:setPen(Color(200, 200, 200))
    pen:setBrush(Brush(Color(200, 200, 200)))
    pen:drawEllipse(8, 2, 8, 8)
    pen:drawLine(12, 10, 12, 30)
    pen:drawLine(12, 14, 4, 24)
    pen:drawLine(12, 14, 20, 24)
    pen:drawLine(12, 30, 6, 46)
    pen:drawLine(12, 30, 18, 46)
    pen:done()
    local s = sp:add()
    s.itemGroup = 0
    s.itemIndex = 0
    s:setImage(img, Sprite.NoShare, false, Sprite.Ignore, 1, 1)
    s.offsetX = 12
    s.offsetY = 47
    s.palette = palette

    local stand = p.animations:add(0)
    stand.name = "Standing"
    local f = stand:frameAdd()
    f.spriteGroup = 0
    f.spriteIndex = 0
    f.time = -1
    f:insertBox(HitBoxes.Collision, Rect(-10, -46, 20, 46))
    return true
end
