-- A system screen to start from: the title screen's menu and background.

local def = [[
; The screen pack's definition
[Info]
name = "New screen pack"
author = ""
localcoord = 320,240

[Files]
spr = system.sff
; The pack has only its sprites yet. The engine looks for each file beside
; this DEF, then in its data folder: the engine's own select.def and fight.def
; serve until the pack has its own. Name its other files here as you make them:
; snd = system.snd
; font1 = f-4x6.fnt
logo.storyboard =
intro.storyboard =
select = select.def
fight = fight.def

[Title Info]
fadein.time = 10
fadeout.time = 10
menu.pos = 159,158
; The menu's font: its number in [Files] (font1 above), bank, alignment.
; menu.item.font = 1,0,0
; menu.item.active.font = 1,5,0
menu.item.spacing = 0,13
menu.itemname.arcade = "ARCADE"
menu.itemname.versus = "VS MODE"
menu.itemname.training = "TRAINING"
menu.itemname.options = "OPTIONS"
menu.itemname.exit = "EXIT"

[TitleBGdef]
bgclearcolor = 0,0,0

[TitleBG Backdrop]
type = normal
spriteno = 0,0
start = 0,0
tile = 1,1
velocity = -.5,0
]]

function template(p)
    p.type = Project.SystemScreen
    local d = p.definitions
    d:select(TextDocument.Document)
    d:removeSelectedText()
    d:insertText(def)

    local sp = p.sprites
    local img = Image(64, 64, 4)
    local pen = Painter(img)
    pen:fillRect(0, 0, 64, 64, Color(24, 24, 64))
    pen:setPen(Color(64, 64, 128))
    pen:drawLine(0, 0, 63, 63)
    pen:drawLine(0, 63, 63, 0)
    pen:done()
    local s = sp:add()
    s:setImage(img, Sprite.NoShare, false, Sprite.Ignore, 0, 0)
    return true
end
