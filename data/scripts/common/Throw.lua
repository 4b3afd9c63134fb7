-- The throw creator's script: turns the throw set up in the Throw Creator into
-- three states.
--
-- The start state hits with a throw. On a hit the thrower goes to its
-- throwing state and the opponent to the thrown state, which it runs from the
-- thrower's states (with the thrower's animations). The opponent is then a
-- player, not a helper: nothing of its own binds it to the thrower. The
-- thrower holds it, as throws in the engine do, with a TargetBind for each
-- frame of the thrown animation: while the opponent shows frame i, it is
-- placed where frame i was placed in the creator (in front of the thrower
-- for a positive X, below the thrower's axis for a positive Y, in the
-- thrower's units). The opponent takes the sprite priority of the frame it
-- shows.
--
-- Once the last frame has played, the opponent is released: it takes the
-- velocities set (X in the direction it faces, which is towards the thrower
-- as the hit left it) and falls (the engine's common fall state 5050). A
-- last frame with a time plays to its end (AnimTime is -1 on its last tick);
-- a last frame with time -1 never ends (AnimTime stays above 0 there), so the
-- opponent is released on its first tick. Either way nothing waits for
-- AnimTime = 0, which such an animation never reaches.
--
-- makeThrow(throw, binds): throw holds StateDef, P1AnimStart, P1Anim, P2Anim,
-- XVelocity, YVelocity and BindCount; binds[1] .. binds[BindCount] hold X, Y
-- and SprPriority for each frame of the thrown animation, frame 1 first.

local function number(value)
    if value == math.floor(value) then
        return string.format("%d", value)
    end
    local text = string.format("%.3f", value):gsub("0+$", "")
    if text == "-0" then
        return "0"
    end
    return text
end

function makeThrow(throw, binds)
    local start = throw.StateDef
    local throwing = start + 1
    local thrown = start + 2
    local count = math.max(0, math.floor(throw.BindCount or 0))
    local lines = {}
    local function add(...)
        for _, line in ipairs({...}) do lines[#lines + 1] = line end
    end
    local function bind(i)
        return binds[i] or {X = 75, Y = 0, SprPriority = 0}
    end
    -- The last placed frame; without any, the thrown animation's first.
    local last = math.max(1, count)

    add("; Throw: the start, which throws on a hit",
        "[Statedef " .. start .. "]",
        "type = S",
        "movetype = A",
        "physics = S",
        "anim = " .. throw.P1AnimStart,
        "ctrl = 0",
        "velset = 0,0",
        "",
        "[State " .. start .. ", Throw]",
        "type = HitDef",
        "trigger1 = AnimElem = 1",
        "attr = S, NT",
        "hitflag = M-",
        "priority = 1, Miss",
        "sparkno = -1",
        "p1sprpriority = 1",
        "p2sprpriority = " .. number(bind(1).SprPriority),
        "p1facing = 1",
        "p2facing = 1",
        "p1stateno = " .. throwing,
        "p2stateno = " .. thrown,
        "guard.dist = 0",
        "fall = 1",
        "",
        "[State " .. start .. ", Missed]",
        "type = ChangeState",
        "trigger1 = AnimTime = 0",
        "value = 0",
        "ctrl = 1",
        "",
        "; Throw: the thrower, which holds the opponent where each frame placed it",
        "[Statedef " .. throwing .. "]",
        "type = S",
        "movetype = A",
        "physics = N",
        "anim = " .. throw.P1Anim,
        "ctrl = 0",
        "velset = 0,0")

    for i = 1, count do
        local b = bind(i)
        add("",
            "[State " .. throwing .. ", Hold " .. i .. "]",
            "type = TargetBind",
            "trigger1 = NumTarget",
            "trigger1 = target, StateNo = " .. thrown,
            "trigger1 = target, AnimElemNo(0) = " .. i,
            "pos = " .. number(b.X) .. ", " .. number(b.Y),
            "time = 1")
    end

    -- The thrower's animation ends the throw. One whose last frame has time
    -- -1 never ends: the throw then ends once the opponent was released.
    add("",
        "[State " .. throwing .. ", End]",
        "type = ChangeState",
        "trigger1 = AnimTime = 0",
        "trigger2 = AnimTime > 0",
        "trigger2 = NumTarget = 0",
        "trigger3 = AnimTime > 0",
        "trigger3 = NumTarget",
        "trigger3 = target, StateNo != " .. thrown,
        "value = 0",
        "ctrl = 1",
        "",
        "; Throw: the opponent, held by the thrower, then released",
        "[Statedef " .. thrown .. "]",
        "type = A",
        "movetype = H",
        "physics = N",
        "velset = 0,0",
        "",
        "[State " .. thrown .. ", Animation]",
        "type = ChangeAnim2",
        "trigger1 = Time = 0",
        "value = " .. throw.P2Anim)

    for i = 1, count do
        add("",
            "[State " .. thrown .. ", Priority " .. i .. "]",
            "type = SprPriority",
            "trigger1 = AnimElemNo(0) = " .. i,
            "value = " .. number(bind(i).SprPriority))
    end

    -- Released on the last tick of the last placed frame, or on the first
    -- tick of a last frame that has time -1.
    local released = {"trigger1 = AnimElemTime(" .. last .. ") >= 0", "trigger1 = AnimTime >= -1"}
    add("",
        "[State " .. thrown .. ", Release]",
        "type = VelSet",
        released[1],
        released[2],
        "x = " .. number(throw.XVelocity),
        "y = " .. number(throw.YVelocity),
        "",
        "[State " .. thrown .. ", Fall]",
        "type = SelfState",
        released[1],
        released[2],
        "value = 5050",
        "")
    return table.concat(lines, "\n")
end
