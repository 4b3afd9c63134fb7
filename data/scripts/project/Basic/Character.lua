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
; The engine's common states show sprites the character must have: getting
; hit, falling and lying down (groups 5000 to 5072). Until the SFF has them,
; the check (F7) lists each as "Required sprite ..., ... is missing!".
sprite = newcomer.sff
anim = newcomer.air
; sound = newcomer.snd  ; name the sound archive here once the character has sounds
pal1 = newcomer.act
]]

-- The character's constants; its states start with the engine's common ones.
local cns = [[
; The character's constants and states
[Data]
life = 1000
power = 3000
attack = 100
defence = 100
fall.defence_up = 50
liedown.time = 60
airjuggle = 15
sparkno = 2
guard.sparkno = 40
ko.echo = 0
volume = 0
intpersistindex = 60
floatpersistindex = 40

[Size]
xscale = 1
yscale = 1
ground.back = 10
ground.front = 10
air.back = 10
air.front = 10
height = 46
attack.dist = 160
proj.attack.dist = 90
proj.doscale = 0
head.pos = 0,-42
mid.pos = 0,-26
shadowoffset = 0
draw.offset = 0,0

[Velocity]
walk.fwd = 2.4
walk.back = -2.2
run.fwd = 4.6,0
run.back = -4.5,-3.8
jump.neu = 0,-8.4
jump.back = -2.55
jump.fwd = 2.5
runjump.back = -2.55,-8.1
runjump.fwd = 4,-8.1
airjump.neu = 0,-8.1
airjump.back = -2.55
airjump.fwd = 2.5

[Movement]
airjump.num = 1
airjump.height = 35
yaccel = .44
stand.friction = .85
crouch.friction = .82

; The character's own states follow here.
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

    -- The file the DEF names as "cns" and "st".
    local st = p:addState("newcomer.cns")
    st:insertText(cns)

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
    -- Its corners, as the engine's boxes give them: from the head to the
    -- feet on the axis (y 0), 20 pixels wide.
    f:insertBox(HitBoxes.Collision, Rect(Point(-10, -46), Point(10, 0)))
    return true
end
