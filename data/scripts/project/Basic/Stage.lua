-- A stage to start from: the camera, the players' places and one background
-- layer of sky over a floor.

local def = [[
; The stage's definition
[Info]
name = "New stage"
displayname = "New stage"
versiondate = 01,01,2024
mugenversion = 1.1
author = ""

[Camera]
startx = 0
starty = 0
boundleft = -95
boundright = 95
boundhigh = -25
boundlow = 0
verticalfollow = .2
floortension = 0
tension = 50

[PlayerInfo]
p1startx = -70
p1starty = 0
p1facing = 1
p2startx = 70
p2starty = 0
p2facing = -1
leftbound = -1000
rightbound = 1000

[Bound]
screenleft = 15
screenright = 15

[StageInfo]
zoffset = 200
autoturn = 1
resetBG = 1
localcoord = 320,240

[Shadow]
intensity = 96
color = 0,0,0
yscale = .4

[Reflection]
intensity = 0

[Music]
bgmusic =
bgvolume = 0

[BGdef]
spr = newstage.sff
debugbg = 0

[BG Sky]
type = normal
spriteno = 0,0
start = -240,0
delta = .5,.5
tile = 0,0
]]

function template(p)
    p.type = Project.Stage
    local d = p.definitions
    d:select(TextDocument.Document)
    d:removeSelectedText()
    d:insertText(def)

    local sp = p.sprites
    local img = Image(480, 240, 4)
    local pen = Painter(img)
    pen:fillRect(0, 0, 480, 200, Color(96, 160, 224))
    pen:fillRect(0, 200, 480, 40, Color(112, 88, 64))
    pen:done()
    local s = sp:add()
    s:setImage(img, Sprite.NoShare, false, Sprite.Ignore, 0, 0)
    return true
end
